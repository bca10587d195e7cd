#pragma once
// The view's camera: a position looking at a target, Z up, with a perspective
// or orthographic projection. The perspective keeps a fixed number of pixels
// per unit at unit distance, so a larger window shows more of the scene (the
// views compensate through the distance). World-to-screen and the picking ray
// use the same matrices the renderer draws with.

#include "ui_base/scene/vec_math.h"

#include <optional>

namespace sparvel::scene {

struct Viewport {
    int width = 1;
    int height = 1;
};

enum class Projection { Perspective, Orthographic };

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
};

// A point on the screen: pixels from the top left; depth 0 (near) .. 1 (far).
struct ScreenPoint {
    double x = 0, y = 0, depth = 0;
};

class Camera {
public:
    static constexpr double kFocalPx = 1000; // pixels per unit at unit distance
    static constexpr double kMinElevationCos = 1e-4;

    Vec3 target;
    Vec3 position{0, -100, 100};
    Projection style = Projection::Perspective;
    // Radius around the target that must stay inside the clipping planes.
    double sceneRadius = 1000;

    double distance() const { return length(position - target); }
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(Viewport vp) const;
    Mat4 viewProjection(Viewport vp) const { return projectionMatrix(vp) * viewMatrix(); }
    // Pixels one unit spans at the target's distance.
    double pixelsPerUnit() const;

    // nullopt for a point behind the camera.
    std::optional<ScreenPoint> worldToScreen(Vec3 p, Viewport vp) const;
    // The ray through a screen point, from the near plane into the scene.
    Ray screenRay(double x, double y, Viewport vp) const;
    // The world point under a screen point on the plane through the target
    // facing the camera.
    Vec3 screenToTargetPlane(double x, double y, Viewport vp) const;

    // Turns around the target: pitch raises the camera, turn goes around Z (degrees).
    // The camera never passes over the poles, so up stays defined.
    void moveAroundTarget(double pitchDeg, double turnDeg);
    // Multiplies the distance to the target.
    void adjustDistanceToTarget(double factor);
    // Moves camera and target together.
    void translate(Vec3 delta) {
        position = position + delta;
        target = target + delta;
    }
};

} // namespace sparvel::scene
