#include "wizards/tube/tube_cylinder.h"

#include <algorithm>
#include <cmath>

namespace sparvel::tube {

namespace {

// Rays that graze the side (a hole whose edge reaches the tube's flank) must
// still touch it: rounding can push the discriminant a hair below zero.
constexpr double kGrazeTolerance = 1e-9;
// A ray that starts on the surface (the crest of a saddle's pipe, the edge of a
// hole at the tube's top) meets it right there: a rounding error below zero
// must not send it on to the far side.
constexpr double kStartTolerance = 1e-9;

} // namespace

std::optional<double> CappedCylinder::hit(Vec3 s, Vec3 d) const {
    const double half = length / 2;
    std::optional<double> best;
    auto consider = [&](double t, bool onSide) {
        if (!(t >= -kStartTolerance))
            return;
        t = std::max(t, 0.0);
        const Vec3 p = s + t * d;
        if (onSide ? std::abs(p.x) > half : p.y * p.y + p.z * p.z > radius * radius)
            return;
        if (!best || t < *best)
            best = t;
    };

    // Side: (s.y + t d.y)^2 + (s.z + t d.z)^2 = radius^2.
    const double a = d.y * d.y + d.z * d.z;
    if (a > 0) {
        const double b = s.y * d.y + s.z * d.z;
        const double c = s.y * s.y + s.z * s.z - radius * radius;
        double disc = b * b - a * c;
        if (disc < 0 && disc > -kGrazeTolerance * radius * radius * a)
            disc = 0;
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            consider((-b - root) / a, true);
            consider((-b + root) / a, true);
        }
    }
    // Caps at x = +-half.
    if (d.x != 0) {
        consider((half - s.x) / d.x, false);
        consider((-half - s.x) / d.x, false);
    }
    return best;
}

} // namespace sparvel::tube
