/*
 * Turns a machine position into the transforms the view draws: the tool body and tip from X, Y, Z,
 * the work part turned by the rotary angles, and the three rotary-axis parts. Each rotary's setup
 * (the machine axis it lies along and its origin) is read from the ConfigSnapshot by index 0 A, 1
 * B, 2 C. Each turn is translate to the origin, rotate, translate back. Points and the work part
 * take A, then B, then C, while the rotary parts chain C outermost so each carries the parts
 * inside it. toolMovedOnScreen compares two placements to decide whether the view needs a redraw.
 */
#include "ui_base/scene/tool_placement.h"

#include <cmath>
#include <numbers>

namespace sparvel::scene {

namespace {

struct AxisSetup {
    int along;
    Vec3 origin;
};

AxisSetup axisSetup(const ConfigSnapshot& c, int rotary) {
    switch (rotary) {
    case 0:
        // Any index other than 0 or 1 reads the C axis setup, and angleOf below does the same.
        return {c.AAxisAlong, {c.AAxisOriginX, c.AAxisOriginY, c.AAxisOriginZ}};
    case 1:
        return {c.BAxisAlong, {c.BAxisOriginX, c.BAxisOriginY, c.BAxisOriginZ}};
    default:
        return {c.CAxisAlong, {c.CAxisOriginX, c.CAxisOriginY, c.CAxisOriginZ}};
    }
}

double angleOf(RotaryAngles r, int rotary) {
    return rotary == 0 ? r.a : rotary == 1 ? r.b : r.c;
}

// Turn about an axis through `origin`.
Mat4 turnAbout(const AxisSetup& s, double angleDeg) {
    // Read right to left: the origin is moved to zero, the point is turned, then moved back, so a
    // point at the origin stays fixed.
    return Mat4::translation(s.origin) * rotaryTurn(s.along, angleDeg) *
           Mat4::translation(s.origin * -1);
}

// A part modelled along Y laid along its axis: rolled onto X, pitched onto Z.
Mat4 partOrientation(int along) {
    // Basis arguments are the images of X, Y, Z: for along 0 the model's Y axis goes to (1, 0, 0),
    // and for along 2 it goes to (0, 0, 1).
    switch (along) {
    case 0:
        return Mat4::basis({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    case 2:
        return Mat4::basis({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    default:
        return Mat4::identity();
    }
}

} // namespace

Mat4 rotaryTurn(int along, double angleDeg) {
    // The inverse of the drawing's wrap: about Y the angle is negated.
    const double theta = (along == 1 ? -angleDeg : angleDeg) * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    switch (along) {
    case 0:
        // At 90 degrees about X (c 0, s 1), the Y unit vector maps to (0, 0, -1).
        return Mat4::basis({1, 0, 0}, {0, c, -s}, {0, s, c});
    case 1:
        return Mat4::basis({c, 0, -s}, {0, 1, 0}, {s, 0, c});
    default:
        return Mat4::basis({c, -s, 0}, {s, c, 0}, {0, 0, 1});
    }
}

int rotaryAlong(const ConfigSnapshot& config, int rotary) {
    return axisSetup(config, rotary).along;
}

RotaryAngles rotaryAngles(const TNCPosition& p, const ConfigSnapshot& c) {
    RotaryAngles r;
    // A disabled axis always gives 0; otherwise the position is scaled by the configured rotation
    // factor, for example 30 times -1 gives -30 degrees.
    r.a = c.DisableRotationA ? 0 : p.a * c.AAxisRotation;
    r.b = c.DisableRotationB ? 0 : p.b * c.BAxisRotation;
    r.c = c.DisableRotationC ? 0 : p.c * c.CAxisRotation;
    return r;
}

Vec3 RotateAroundOrigin(Vec3 v, RotaryAngles angles, const ConfigSnapshot& config) {
    for (int rotary = 0; rotary < 3; ++rotary)
        v = turnAbout(axisSetup(config, rotary), angleOf(angles, rotary)).transformPoint(v);
    return v;
}

TableDirection FindTableDirection(RotaryAngles angles, const ConfigSnapshot& config) {
    TableDirection t;
    for (int rotary = 0; rotary < 3; ++rotary) {
        const Mat4 r = rotaryTurn(axisSetup(config, rotary).along, angleOf(angles, rotary));
        // transformDirection drops the translation, so only the rotations act on the two vectors.
        t.direction = r.transformDirection(t.direction);
        t.up = r.transformDirection(t.up);
    }
    // The vectors are normalized before they serve as basis columns of the work part; a zero
    // vector would come back unchanged.
    t.direction = normalized(t.direction);
    t.up = normalized(t.up);
    return t;
}

TNCPosition stepsToPosition(const TIPosition& steps, const ConfigSnapshot& config) {
    const int32_t s[6] = {steps.x, steps.y, steps.z, steps.a, steps.b, steps.c};
    double v[6];
    for (size_t k = 0; k < 6; ++k) {
        const double res = config.Axis[k].resolution;
        // An axis with resolution 0 gives 0 instead of dividing by zero; 800 steps at a resolution
        // of 200 give 4.
        v[k] = res != 0 ? s[k] / res : 0;
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

std::array<Vec3, 3> rotaryPartOrigins(const ConfigSnapshot& config) {
    return {axisSetup(config, 0).origin, axisSetup(config, 1).origin, axisSetup(config, 2).origin};
}

bool toolMovedOnScreen(const Camera& camera, Viewport vp, const ToolPlacement& drawn,
                       const ToolPlacement& now) {
    const RotaryAngles& a = drawn.angles;
    const RotaryAngles& b = now.angles;
    // The angles are compared exactly, so any change at all forces a redraw, however small on
    // screen.
    if (a.a != b.a || a.b != b.b || a.c != b.c)
        return true;
    const auto before = camera.worldToScreen(drawn.toolTip, vp);
    const auto after = camera.worldToScreen(now.toolTip, vp);
    // Behind the camera there is no pixel to measure: any move may bring the
    // tip into sight.
    if (!before || !after)
        return drawn.toolTip != now.toolTip;
    // At least one pixel forces a redraw: a move of (0.6, 0.8) pixels gives 1 and redraws, while
    // (0.5, 0.5) gives about 0.71 and does not.
    return std::hypot(after->x - before->x, after->y - before->y) >= 1;
}

ToolPlacement UpdateToolPosition(const TNCPosition& machine, double toolOffsetMm,
                                 double toolHeight, const ConfigSnapshot& config) {
    ToolPlacement t;
    // Machine z 10, offset 2 and height 30 give a tip at z 8 and a body centre at z 23.
    t.toolTip = {machine.x, machine.y, machine.z - toolOffsetMm};
    t.toolBody = t.toolTip + Vec3{0, 0, toolHeight / 2};
    t.angles = rotaryAngles(machine, config);
    const TableDirection d = FindTableDirection(t.angles, config);
    // The third basis column is the cross product of direction and up, so the work part's frame is
    // completed from the two turned axes.
    t.workPart = Mat4::translation(GetRotatedOrigin(t.angles, config)) *
                 Mat4::basis(d.direction, d.up, cross(d.direction, d.up));
    // C carries B, B carries A.
    Mat4 carried = Mat4::identity();
    // carried grows as C, then C times B, then C times B times A. Each part is placed at its own
    // origin, oriented along its axis, and then turned by every axis from C down to itself.
    for (int rotary = 2; rotary >= 0; --rotary) {
        const AxisSetup s = axisSetup(config, rotary);
        carried = carried * turnAbout(s, angleOf(t.angles, rotary));
        t.rotaryParts[static_cast<size_t>(rotary)] =
            carried * Mat4::translation(s.origin) * partOrientation(s.along);
    }
    return t;
}

} // namespace sparvel::scene
