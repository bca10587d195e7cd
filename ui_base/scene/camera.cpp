/*
 * Implements the camera's matrices, the mappings between screen and world, and orbiting.
 * viewMatrix and screenRay both build the right/up/back basis through cameraAxes, so a pick lands
 * where the renderer drew. The perspective frustum is sized at the near plane from kFocalPx, which
 * gives kFocalPx / distance pixels per unit on the target plane. That is the same value
 * pixelsPerUnit gives the orthographic projection, so switching styles keeps the target plane at
 * the same scale. The clip planes follow the distance and sceneRadius.
 */
#include "ui_base/scene/camera.h"

#include "platform/numbers.h"

#include <algorithm>
#include <numbers>

namespace sparvel::scene {

namespace {

// Right, up and backward axes of the camera; Z is up unless the camera looks
// straight along it.
void cameraAxes(const Camera& c, Vec3& right, Vec3& up, Vec3& back) {
    // back points from the target to the camera. If it has no length (the position is on the
    // target), +Z stands in.
    back = normalized(c.position - c.target);
    if (length(back) == 0)
        back = {0, 0, 1};
    Vec3 worldUp{0, 0, 1};
    // When back is within about 1e-9 of parallel to Z, crossing it with Z would give almost
    // nothing, so Y serves as world up instead.
    if (std::abs(dot(back, worldUp)) > 1 - 1e-9)
        worldUp = {0, 1, 0};
    right = normalized(cross(worldUp, back));
    // back and right are unit length and perpendicular, so their cross product is already unit
    // length.
    up = cross(back, right);
}

double nearPlane(const Camera& c) {
    const double d = c.distance();
    // The near plane sits as close as the scene sphere allows, but never below 1e-3 or d/1000. For
    // example, d = 100 and sceneRadius = 1000 give max(0.001, -1900, 0.1) = 0.1.
    return std::max({1e-3, d - 2 * c.sceneRadius, d * 1e-3});
}

double farPlane(const Camera& c) {
    // Reaches twice the scene radius past the target, plus one unit.
    return c.distance() + 2 * c.sceneRadius + 1;
}

} // namespace

Mat4 Camera::viewMatrix() const {
    Vec3 right, up, back;
    cameraAxes(*this, right, up, back);
    Mat4 r = Mat4::identity();
    for (int i = 0; i < 3; ++i) {
        r.at(0, i) = right[i];
        r.at(1, i) = up[i];
        r.at(2, i) = back[i];
    }
    // The rotation rows are the camera axes, and subtracting each axis's dot product with the
    // position maps the camera to the origin, looking down -Z.
    r.at(0, 3) = -dot(right, position);
    r.at(1, 3) = -dot(up, position);
    r.at(2, 3) = -dot(back, position);
    return r;
}

double Camera::pixelsPerUnit() const {
    // The floor keeps a camera sitting on its target from dividing by zero.
    return kFocalPx / std::max(distance(), 1e-9);
}

Mat4 Camera::projectionMatrix(Viewport vp) const {
    // Clamped to 1, so a widget of zero size divides by nothing.
    const double w = std::max(vp.width, 1), h = std::max(vp.height, 1);
    Mat4 p;
    if (style == Projection::Perspective) {
        const double n = nearPlane(*this), f = farPlane(*this);
        // These are the frustum's half extents at the near plane. For example, w = 1000 and n =
        // 0.1 give right = 0.1 * 500 / 1000 = 0.05, so p(0,0) = 2.
        const double right = n * (w / 2) / kFocalPx, top = n * (h / 2) / kFocalPx;
        p.at(0, 0) = n / right;
        p.at(1, 1) = n / top;
        p.at(2, 2) = -(f + n) / (f - n);
        p.at(2, 3) = -2 * f * n / (f - n);
        p.at(3, 2) = -1;
    } else {
        const double scale = pixelsPerUnit();
        const double right = (w / 2) / scale, top = (h / 2) / scale;
        // The orthographic depth range uses the same far distance as farPlane. View-space z from 0
        // to -depth maps to NDC z from 0 to 1, with w left at 1.
        const double depth = distance() + 2 * sceneRadius + 1;
        p = Mat4::identity();
        p.at(0, 0) = 1 / right;
        p.at(1, 1) = 1 / top;
        p.at(2, 2) = -1 / depth;
    }
    return p;
}

std::optional<ScreenPoint> Camera::worldToScreen(Vec3 p, Viewport vp) const {
    const Vec4 clip = viewProjection(vp) * Vec4{p.x, p.y, p.z, 1};
    // For the perspective projection w is minus the view-space z, so a non-positive w means the
    // point is at or behind the camera. The orthographic w stays 1, so that projection never
    // returns nullopt.
    if (clip.w <= 0)
        return std::nullopt;
    const double nx = clip.x / clip.w, ny = clip.y / clip.w, nz = clip.z / clip.w;
    return ScreenPoint{(nx + 1) / 2 * vp.width, (1 - ny) / 2 * vp.height, (nz + 1) / 2};
}

Ray Camera::screenRay(double x, double y, Viewport vp) const {
    Vec3 right, up, back;
    cameraAxes(*this, right, up, back);
    // Offsets are measured from the viewport centre, with y turned to point up.
    const double dx = x - vp.width / 2.0, dy = vp.height / 2.0 - y;
    if (style == Projection::Perspective) {
        // Direction through the pixel's spot on the plane one unit in front of the camera, where
        // kFocalPx pixels span one unit.
        const Vec3 dir = normalized(right * (dx / kFocalPx) + up * (dy / kFocalPx) - back);
        return {position, dir};
    }
    const double k = 1 / pixelsPerUnit();
    // Orthographic rays are parallel and shifted across the camera plane. At 10 pixels per unit,
    // dx = 50 starts the ray 5 units to the right.
    return {position + right * (dx * k) + up * (dy * k), back * -1};
}

Vec3 Camera::screenToTargetPlane(double x, double y, Viewport vp) const {
    const Ray r = screenRay(x, y, vp);
    const Vec3 normal = normalized(position - target);
    const double denom = dot(r.direction, normal);
    // A ray parallel to the plane never meets it, so the target is returned.
    if (denom == 0)
        return target;
    const double t = dot(target - r.origin, normal) / denom;
    return r.origin + r.direction * t;
}

void Camera::moveAroundTarget(double pitchDeg, double turnDeg) {
    Vec3 offset = position - target;
    const double d = length(offset);
    if (d == 0)
        return;
    // Spherical coordinates about the target: the azimuth comes from atan2 and the elevation from
    // asin(z / d). The distance d stays fixed.
    double azimuth = std::atan2(offset.y, offset.x) + turnDeg * kDegToRad;
    const double limit = std::acos(kMinElevationCos);
    double elevation = std::asin(std::clamp(offset.z / d, -1.0, 1.0)) + pitchDeg * kDegToRad;
    // The elevation stops just short of ±90°, at acos(1e-4), so back never lines up with Z.
    elevation = std::clamp(elevation, -limit, limit);
    offset = {d * std::cos(elevation) * std::cos(azimuth), d * std::cos(elevation) * std::sin(azimuth),
              d * std::sin(elevation)};
    position = target + offset;
}

void Camera::adjustDistanceToTarget(double factor) {
    // A factor of 0.5 halves the distance. A factor of 0 puts the camera on its target, where
    // cameraAxes falls back to +Z.
    position = target + (position - target) * factor;
}

} // namespace sparvel::scene
