/*
 * Draws the tube, its end rings, every cut path in the colour of its look and one start marker per
 * cut, and turns pointer positions into rays for the Qt-free picking. A move with no button held
 * updates the list's hover, and a left release that did not move selects through it. Other drags
 * and the wheel move the camera and set cameraMoved_, which stops resizes from reframing until
 * setTube resets it. meshDirty_ starts true so the first frame uploads the cylinder mesh when
 * glInitialized has not done so.
 */
#include "wizards/tube/tube_view_3d.h"

#include "ui_base/scene/shapes.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace sparvel::tube {

namespace {

// Id under which the cylinder is uploaded and then drawn; both uses must agree.
constexpr int kTubeMesh = 1;
// Used for the uploaded mesh and for the end rings, so the outlines follow the mesh's facets.
constexpr int kTubeSides = 48;
// The tube is drawn a hair inside its radius so the paths on its surface are
// never hidden by it where they face the viewer.
constexpr double kTubeInset = 0.985;
constexpr float kPathWidth = 2;
constexpr float kMarkerSize = 5;

uint32_t colour(int r, int g, int b) {
    return scene::rgba(RGBToInt(r, g, b));
}

uint32_t lookColour(PathLook look) {
    switch (look) {
    case PathLook::Hovered:
        return colour(255, 165, 0);
    case PathLook::Selected:
        return colour(255, 255, 0);
    case PathLook::Idle:
        break;
    }
    return colour(255, 0, 0);
}

TVector3f toF(Vec3 p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// A circle of the tube's section at `x`, as segment pairs.
void addRing(std::vector<TVector3f>& nodes, double x, double radius) {
    for (int i = 0; i < kTubeSides; ++i) {
        // Consecutive corner angles: with 48 sides each segment spans 7.5 degrees, and the last
        // ends at a full turn, closing the ring.
        const double a0 = 2 * kPi * i / kTubeSides, a1 = 2 * kPi * (i + 1) / kTubeSides;
        nodes.push_back(toF({x, radius * std::cos(a0), radius * std::sin(a0)}));
        nodes.push_back(toF({x, radius * std::cos(a1), radius * std::sin(a1)}));
    }
}

} // namespace

TubeView3D::TubeView3D(TubeCutList& cuts, QWidget* parent)
    : SceneGLWidget(parent), cuts_(cuts) {
    setMouseTracking(true);
    frameTube();
}

void TubeView3D::setTube(const TubeSetup& tube) {
    tube_ = tube;
    cameraMoved_ = false;
    frameTube();
}

void TubeView3D::frameTube() {
    scene::Camera& c = camera();
    c.target = {tube_.centreX, 0, 0};
    // The larger of the length and the diameter: a tube 1000 long of radius 40 gives 1000.
    const double extent = std::max(tube_.length, 2 * tube_.radius);
    c.sceneRadius = extent;
    const scene::Viewport vp = viewport();
    // The tube fills most of the width.
    const double distance =
        scene::Camera::kFocalPx * extent / (0.8 * std::max(1, std::min(vp.width, 2 * vp.height)));
    c.position = c.target + scene::normalized(scene::Vec3{0.2, -1, 0.5}) * distance;
    requestFrame();
}

void TubeView3D::resizeGL(int, int) {
    // Once the user has moved the camera, a resize keeps their view.
    if (!cameraMoved_)
        frameTube();
}

void TubeView3D::glInitialized(scene::GLRenderer& renderer) {
    renderer.uploadMesh(kTubeMesh, scene::cylinderMesh(1, 1, kTubeSides));
    meshDirty_ = false;
}

void TubeView3D::beforeFrame(scene::GLRenderer& renderer) {
    // Covers a renderer that never called glInitialized, since meshDirty_ is cleared only there.
    if (meshDirty_)
        glInitialized(renderer);
}

void TubeView3D::buildFrame(scene::RenderFrame& f) {
    f.camera = camera();
    f.background = colour(40, 44, 52);
    const double r = tube_.radius * kTubeInset;
    // The mesh runs along Z from -0.5 to 0.5 with radius 1; the tube along X.
    const scene::Mat4 model =
        scene::Mat4::translation({tube_.centreX, 0, 0}) *
        scene::Mat4::basis({0, 1, 0}, {0, 0, 1}, {1, 0, 0}) *
        scene::Mat4::scaling({r, r, tube_.length});
    f.meshes.push_back({kTubeMesh, colour(150, 160, 175), model});

    std::vector<TVector3f> ends;
    // The rings use the full radius, not the inset one, so they sit on the surface outside the
    // mesh.
    addRing(ends, 0, tube_.radius);
    addRing(ends, tube_.length, tube_.radius);
    f.lines.push_back({std::move(ends), colour(200, 205, 215), scene::Mat4::identity(), false, 1});

    scene::PointBatch markers;
    markers.colour = colour(0, 255, 0);
    markers.size = kMarkerSize;
    markers.smooth = true;
    for (size_t i = 0; i < cuts_.CutCount(); ++i) {
        const CutPath& path = cuts_.path(i);
        scene::LineBatch line;
        line.colour = lookColour(cuts_.look(i));
        line.width = kPathWidth;
        // A path with fewer than two points gets an empty line batch but still its marker.
        for (size_t k = 0; k + 1 < path.points.size(); ++k) {
            line.nodes.push_back(toF(scenePoint(path, path.points[k])));
            line.nodes.push_back(toF(scenePoint(path, path.points[k + 1])));
        }
        f.lines.push_back(std::move(line));
        markers.points.push_back(toF(cuts_.marker(i)));
    }
    // Markers after the paths: the start of a path shows over its first segment.
    f.points.push_back(std::move(markers));
}

QPoint TubeView3D::devicePos(QPointF pos) const {
    const double dpr = devicePixelRatioF();
    // Device pixels, truncated toward zero.
    return {static_cast<int>(pos.x() * dpr), static_cast<int>(pos.y() * dpr)};
}

Ray TubeView3D::rayAt(QPointF pos) const {
    const QPoint p = devicePos(pos);
    const scene::Ray r = camera().screenRay(p.x(), p.y(), viewport());
    return {{r.origin.x, r.origin.y, r.origin.z}, {r.direction.x, r.direction.y, r.direction.z}};
}

double TubeView3D::pickTolerance() const {
    // The world size of the square's half at the tube's distance.
    return kPickHalfSquarePx / camera().pixelsPerUnit();
}

std::optional<size_t> TubeView3D::pathAt(QPointF pos) const {
    return pickVisiblePath(cuts_, rayAt(pos), pickTolerance(), tube_.radius, tube_.length);
}

std::optional<QPointF> TubeView3D::screenPoint(Vec3 p) const {
    const auto s = camera().worldToScreen({p.x, p.y, p.z}, viewport());
    if (!s)
        return std::nullopt;
    const double dpr = devicePixelRatioF();
    // Back from device to logical pixels.
    return QPointF(s->x / dpr, s->y / dpr);
}

void TubeView3D::mousePressEvent(QMouseEvent* e) {
    press_ = devicePos(e->position());
    mouse_.press(press_.x(), press_.y());
}

void TubeView3D::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = devicePos(e->position());
    // Hovering: the drag start follows the pointer so a later drag begins from here, and a frame
    // is requested only when the hovered path changes.
    if (e->buttons() == Qt::NoButton) {
        const auto before = cuts_.hovered();
        cuts_.hover(pathAt(e->position()));
        mouse_.press(p.x(), p.y());
        if (cuts_.hovered() != before)
            requestFrame();
        return;
    }
    uint8_t buttons = 0;
    if (e->buttons() & Qt::LeftButton)
        buttons |= scene::kLeftButton;
    if (e->buttons() & Qt::RightButton)
        buttons |= scene::kRightButton;
    // Ctrl is the only modifier passed on.
    const uint8_t mods = (e->modifiers() & Qt::ControlModifier) ? scene::kCtrl : 0;
    if (mouse_.move(p.x(), p.y(), buttons, mods, camera(), viewport()) !=
        scene::MouseRules::Effect::None) {
        cameraMoved_ = true;
        requestFrame();
    }
}

void TubeView3D::mouseReleaseEvent(QMouseEvent* e) {
    // Only a click that did not move picks: a drag turned or moved the view.
    if (e->button() != Qt::LeftButton || devicePos(e->position()) != press_ || !cuts_.hovered())
        return;
    cuts_.click();
    requestFrame();
    emit selectionChanged();
}

void TubeView3D::wheelEvent(QWheelEvent* e) {
    // Each 60 units of wheel delta scale the distance by 1.03; a usual 120-unit notch gives 1.03²
    // ≈ 1.061.
    camera().adjustDistanceToTarget(std::pow(1.03, e->angleDelta().y() / 60.0));
    cameraMoved_ = true;
    requestFrame();
    e->accept();
}

} // namespace sparvel::tube
