/*
 * Builds the three rotary axes from the configuration and turns a point about one axis: the point
 * is shifted to the axis origin, rotated in the plane across the axis, then shifted back.
 */
#include "toolpath/model/rotary_wrap.h"

#include <cmath>
#include <numbers>

namespace sparvel {

RotaryWrap RotaryWrap::fromConfig(const ConfigSnapshot& c) {
    RotaryWrap w;
    // The aggregate order is along, sense, disabled, origin, so each axis's Rotation setting
    // becomes its sense.
    w.axis[0] = {c.AAxisAlong, c.AAxisRotation, c.DisableRotationA,
                 toVector3f(c.AAxisOriginX, c.AAxisOriginY, c.AAxisOriginZ)};
    w.axis[1] = {c.BAxisAlong, c.BAxisRotation, c.DisableRotationB,
                 toVector3f(c.BAxisOriginX, c.BAxisOriginY, c.BAxisOriginZ)};
    w.axis[2] = {c.CAxisAlong, c.CAxisRotation, c.DisableRotationC,
                 toVector3f(c.CAxisOriginX, c.CAxisOriginY, c.CAxisOriginZ)};
    return w;
}

TVector3f turnAbout(const RotaryAxisWrap& axis, TVector3f point, double angle) {
    TVector3f q = point - axis.origin;
    // Only Y-parallel axes keep the angle's sign. For along 2 and 90 degrees, theta is -pi/2, c 0
    // and s -1, so (1,0,0) relative to the origin becomes (0,1,0).
    const double theta = (axis.along == 1 ? angle : -angle) * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    switch (axis.along) {
    case 0:
        q = {q.x, c * q.y + s * q.z, c * q.z - s * q.y};
        break;
    case 1:
        q = {c * q.x + s * q.z, q.y, c * q.z - s * q.x};
        break;
    default:
        q = {c * q.x + s * q.y, c * q.y - s * q.x, q.z};
        break;
    }
    return q + axis.origin;
}

} // namespace sparvel
