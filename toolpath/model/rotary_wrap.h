#pragma once
// Drawing on the rotating workpiece: a point in machine coordinates is turned
// about the rotary axes by their angles, so that the preview shows the part as
// it will be cut on the rotating tube or table.

#include "config/config_snapshot.h"
#include "toolpath/vector3f.h"

#include <array>
#include <cstdint>

namespace sparvel {

struct RotaryAxisWrap {
    int32_t along = 0; // parallel to 0 X, 1 Y, 2 Z
    int32_t sense = 1; // +1, or -1 when the rotation is inverted
    bool disabled = false;
    TVector3f origin; // centre of rotation
};

// A, B and C as the configuration sets them up.
struct RotaryWrap {
    std::array<RotaryAxisWrap, 3> axis;

    static RotaryWrap fromConfig(const ConfigSnapshot& config);
    // True when no angle can ever turn a point (every axis disabled).
    bool inert() const { return axis[0].disabled && axis[1].disabled && axis[2].disabled; }
    // True when these angles turn no point: wrapPoint gives every point back
    // as it is. Asked once for the many points of one move.
    bool turnsNothing(double a, double b, double c) const {
        auto still = [](const RotaryAxisWrap& w, double angleDeg) {
            return w.sense * angleDeg == 0 || w.disabled;
        };
        return still(axis[0], a) && still(axis[1], b) && still(axis[2], c);
    }
};

// A point turned about an axis by an angle that turns it.
TVector3f turnAbout(const RotaryAxisWrap& axis, TVector3f point, double angle);
// One axis (0 A, 1 B, 2 C): WrapAroundA, WrapAroundB, WrapAroundC. Inline:
// every drawn point passes here, nearly always at no angle.
inline TVector3f wrapAround(const RotaryAxisWrap& axis, TVector3f point, double angleDeg) {
    const double angle = axis.sense * angleDeg;
    if (angle == 0 || axis.disabled)
        return point;
    return turnAbout(axis, point, angle);
}
inline TVector3f WrapAroundA(const RotaryWrap& w, TVector3f p, double a) {
    return wrapAround(w.axis[0], p, a);
}
inline TVector3f WrapAroundB(const RotaryWrap& w, TVector3f p, double b) {
    return wrapAround(w.axis[1], p, b);
}
inline TVector3f WrapAroundC(const RotaryWrap& w, TVector3f p, double c) {
    return wrapAround(w.axis[2], p, c);
}
// C, then B, then A.
inline TVector3f wrapPoint(const RotaryWrap& w, TVector3f p, double a, double b, double c) {
    return WrapAroundA(w, WrapAroundB(w, WrapAroundC(w, p, c), b), a);
}
// The inverse of wrapPoint (RotateAroundOrigin): a drawn point turned back
// about A, then B, then C gives where the tool stands on the machine.
inline TVector3f unwrapPoint(const RotaryWrap& w, TVector3f p, double a, double b, double c) {
    return WrapAroundC(w, WrapAroundB(w, WrapAroundA(w, p, -a), -b), -c);
}

} // namespace sparvel
