/*
 * Frames the camera on the compiled work and turns pointer motion into camera moves. SetView
 * centres the target with LookAtWork, sizes the view from GetWorkRadius, places the camera at one
 * of four offsets from the target, then corrects the distance for the viewport size. MouseRules
 * keeps the last pointer position: each move is measured from it and then stores the new one, so
 * press must seed it when a drag begins. GetVectorToScreenAngle projects a world vector onto the
 * screen to get an angle for text that stays readable.
 */
#include "ui_base/scene/view_control.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sparvel::scene {

Vec3 LookAtWork(const WorkFrame& w) {
    if (!w.compiledOK || w.zeroExtent)
        return {};
    // Midpoint of the feed box: min (0,0,0) and max (100,50,10) give (50,25,5).
    return w.minExtent + (w.maxExtent - w.minExtent) * 0.5;
}

double GetWorkRadius(const WorkFrame& w) {
    if (w.zeroExtent)
        return std::hypot(w.xMax - w.xMin, w.yMax - w.yMin);
    return length(w.maxExtent - w.minExtent);
}

void SetView(Camera& camera, StandardView v, const WorkFrame& w, Viewport vp) {
    camera.target = LookAtWork(w);
    double r = GetWorkRadius(w);
    // The negated test also catches NaN, not only zero and negative radii.
    if (!(r > 0))
        r = 100;
    // The scene radius is never below 2.
    camera.sceneRadius = std::max(r, 1.0) * 2;
    Vec3 offset;
    switch (v) {
    case StandardView::Top: {
        // Tipped a hair towards -Y: up on the screen stays +Y.
        const double tilt = 0.01;
        // The tilt is 0.01 radian, so the camera stays at distance r from the target.
        offset = {0, -r * std::sin(tilt), r * std::cos(tilt)};
        break;
    }
    case StandardView::Left:
        offset = {-r, 0, 0};
        break;
    case StandardView::Front:
        offset = {0, -r, 0};
        break;
    case StandardView::Isometric:
        // The isometric offset is r√3 long, farther than the other three views.
        offset = {r, -r, r};
        break;
    }
    camera.position = camera.target + offset;
    // A short side of 800 px gives f = 1 and passes 1.5; a short side of 400 px gives f = 0.5 and
    // passes 3. A zero-sized viewport skips the step.
    const double f = std::min(vp.width, vp.height) / 800.0;
    if (f > 0)
        camera.adjustDistanceToTarget(1.5 / f);
}

MouseRules::Effect MouseRules::move(int x, int y, uint8_t buttons, uint8_t modifiers,
                                    Camera& camera, Viewport vp) {
    // A move of more than 40 px on either axis only re-seeds the position, so the camera does not
    // leap.
    if (std::abs(x - mx_) > kJumpPx || std::abs(y - my_) > kJumpPx) {
        press(x, y);
        return Effect::None;
    }
    Effect effect = Effect::None;
    // Exact equality means that any other button or modifier held with the right button keeps this
    // branch from panning.
    if (buttons == kRightButton && modifiers == 0) {
        // The point under the pointer stays under it.
        const Vec3 from = camera.screenToTargetPlane(mx_, my_, vp);
        const Vec3 to = camera.screenToTargetPlane(x, y, vp);
        camera.translate(from - to);
        effect = Effect::Moved;
    } else if (buttons & kLeftButton) {
        camera.moveAroundTarget(y - my_, mx_ - x);
        effect = Effect::Moved;
    } else if (buttons == kRightButton && modifiers == kCtrl) {
        // Only horizontal motion zooms: leftwards passes 1.03, rightwards passes 0.97 while the
        // distance exceeds 0.5; vertical motion does nothing.
        if (x < mx_) {
            camera.adjustDistanceToTarget(kZoomOut);
            effect = Effect::Zoomed;
        } else if (x > mx_ && camera.distance() > kMinDistance) {
            camera.adjustDistanceToTarget(kZoomIn);
            effect = Effect::Zoomed;
        }
    }
    // Every branch stores the new position, so the next move is measured from here.
    press(x, y);
    return effect;
}

double GetVectorToScreenAngle(const Camera& camera, Viewport vp, Vec3 at, Vec3 v) {
    const auto a = camera.worldToScreen(at, vp);
    const auto b = camera.worldToScreen(at + v, vp);
    if (!a || !b)
        return 0;
    // The y difference is taken as a − b, so a vector pointing up the screen (smaller y) gives 90.
    double angle = std::atan2(a->y - b->y, b->x - a->x) * 180 / std::numbers::pi;
    // Brings atan2's −180..180 into 0..360.
    if (angle < 0)
        angle += 360;
    // Exactly 180 is turned too: a length along -X would read upside down.
    if (angle > 90 && angle < 270)
        angle = std::fmod(angle + 180, 360);
    return angle;
}

bool IsValidInteger(double v) {
    // Both bounds are exclusive, so the lowest int32 value itself and infinities fail.
    return !std::isnan(v) && v > -2147483648.0 && v < 2147483647.0;
}

} // namespace sparvel::scene
