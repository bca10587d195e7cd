#pragma once
// How the main 3D view points its camera: the four standard views framed on
// the compiled work, the mouse rules for orbit, pan and zoom, and the scale of
// the origin markers that keeps them a constant size on screen.

#include "ui_base/scene/camera.h"

#include <cmath>
#include <cstdint>

namespace sparvel::scene {

// View numbers of the view button's menu.
enum class StandardView { Top = 0, Left = 1, Front = 2, Isometric = 3 };

// What framing reads of the compiled toolpath and the machine.
struct WorkFrame {
    bool compiledOK = false;
    bool zeroExtent = true; // the feed box is a single point or empty
    Vec3 minExtent, maxExtent;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0; // soft limits of X and Y
};

// Centre of the work, or the origin when nothing valid is compiled.
Vec3 LookAtWork(const WorkFrame& w);
// Diagonal of the work; of the X/Y soft-limit ranges when the work has no extent.
double GetWorkRadius(const WorkFrame& w);
// Puts the camera on the view, framed for the viewport.
void SetView(Camera& camera, StandardView v, const WorkFrame& w, Viewport vp);

enum MouseButton : uint8_t { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
enum KeyModifier : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4 };

// Orbit, pan and zoom by the mouse. A jump of more than 40 pixels (the pointer
// left and came back, or a press was missed) only takes the new position.
class MouseRules {
public:
    static constexpr int kJumpPx = 40;
    static constexpr double kZoomOut = 1.03, kZoomIn = 0.97, kMinDistance = 0.5;

    void press(int x, int y) {
        mx_ = x;
        my_ = y;
    }
    enum class Effect { None, Moved, Zoomed };
    // Zoomed: the origin markers must be scaled again.
    Effect move(int x, int y, uint8_t buttons, uint8_t modifiers, Camera& camera, Viewport vp);
    int mx() const { return mx_; }
    int my() const { return my_; }

private:
    int mx_ = 0, my_ = 0;
};

// The wheel over the view: the distance to the target times 1.3^(-delta / 120).
inline double wheelZoomFactor(int wheelDelta) {
    return std::pow(1.3, -wheelDelta / 120.0);
}

// Scale of an axis cross or origin marker that should keep its size on screen.
inline double originScale(const Camera& camera, Vec3 marker) {
    return length(camera.position - marker) / 300.0;
}

// Screen angle (degrees, counter-clockwise, 0..360) of the world vector `v`
// drawn from `at`, turned half a turn where text along it would read upside down.
double GetVectorToScreenAngle(const Camera& camera, Viewport vp, Vec3 at, Vec3 v);
// A screen coordinate that can be drawn: not NaN, strictly inside 32-bit integers.
bool IsValidInteger(double v);

} // namespace sparvel::scene
