#pragma once
// Where the tool and the rotating work stand for a machine position: the tool
// body and tip from X, Y, Z; the work part turned and moved by the rotary
// angles about the configured axes; the rotary-axis parts turning with them.
// The rotation is the inverse of the wrapping that draws the toolpath, so the
// drawn path turns back onto the tool.

#include "config/config_snapshot.h"
#include "toolpath/command_record.h"
#include "ui_base/scene/camera.h"
#include "ui_base/scene/vec_math.h"

#include <array>
#include <cstdint>

namespace sparvel::scene {

struct RotaryAngles {
    double a = 0, b = 0, c = 0; // degrees, sense applied, 0 when not interpolated
};

// Rotary angles of a position in degrees (A, B, C of `p`).
RotaryAngles rotaryAngles(const TNCPosition& p, const ConfigSnapshot& config);

// `v` turned about the A, then B, then C axis by the angles (RotateAroundOrigin).
Vec3 RotateAroundOrigin(Vec3 v, RotaryAngles angles, const ConfigSnapshot& config);
inline Vec3 GetRotatedOrigin(RotaryAngles angles, const ConfigSnapshot& config) {
    return RotateAroundOrigin({}, angles, config);
}

// Direction (image of X) and up (image of Y) of the work part.
struct TableDirection {
    Vec3 direction{1, 0, 0};
    Vec3 up{0, 1, 0};
};
TableDirection FindTableDirection(RotaryAngles angles, const ConfigSnapshot& config);

// Rotation of `angleDeg` about a machine axis (0 X, 1 Y, 2 Z) in the sense the
// work part turns.
Mat4 rotaryTurn(int along, double angleDeg);

struct ToolPlacement {
    Vec3 toolBody; // centre of the tool cylinder
    Vec3 toolTip;  // the follow target
    RotaryAngles angles;
    Mat4 workPart = Mat4::identity(); // transform of the toolpath
    // A, B, C parts: the transform of a part modelled along Y at its own
    // origin; each turns about its axis and carries the parts nested in it.
    std::array<Mat4, 3> rotaryParts{Mat4::identity(), Mat4::identity(), Mat4::identity()};
};

// Whether a view whose last frame showed the tool at `drawn`, seen by `camera`
// on `vp`, has to be drawn again for `now`: the tip lands at least a pixel away
// on that frame's screen, or a rotary axis turned (the work part and the rotary
// parts turn with it). A camera that follows the tip moves the whole scene by
// about as much as the tip would have moved, so the same rule holds for it.
bool toolMovedOnScreen(const Camera& camera, Viewport vp, const ToolPlacement& drawn,
                       const ToolPlacement& now);

// `machine`: X, Y, Z in mm and A, B, C in degrees (board steps over resolutions).
ToolPlacement UpdateToolPosition(const TNCPosition& machine, double toolOffsetMm,
                                 double toolHeight, const ConfigSnapshot& config);

// Board steps of the six axes to millimetres and degrees; an axis without a
// resolution stays 0.
TNCPosition stepsToPosition(const TIPosition& steps, const ConfigSnapshot& config);

// Where the rotary parts are fixed: C at its origin, B and A at theirs.
std::array<Vec3, 3> rotaryPartOrigins(const ConfigSnapshot& config);
// Axis a rotary part is parallel to (0 X, 1 Y, 2 Z), for axis 0 A, 1 B, 2 C.
int rotaryAlong(const ConfigSnapshot& config, int rotary);

} // namespace sparvel::scene
