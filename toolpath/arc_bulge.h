#pragma once
// The point where an arc piece is halved: the middle of its chord pushed out
// by the sagitta, rounded to single precision as every piece end is. Inline:
// every piece of every arc passes here.

#include "platform/numbers.h"
#include "toolpath/vector3f.h"

#include <array>
#include <cmath>

namespace sparvel {

// A chord direction (unit, in the plane) turned a quarter towards the
// outside of the arc: where its bulge goes.
inline std::array<double, 2> outwardOf(double u1, double u2, bool clockwise) {
    return {clockwise ? -u2 : u2, clockwise ? u1 : -u1};
}

// Whether the piece's chord in the plane has a length that is a number above
// zero, as std::hypot would measure it.
// The chord is given by its differences, as the piece's second point less its
// first, in double precision.
inline bool chordHasLength(double chord1, double chord2) {
    if (std::isfinite(chord1) && std::isfinite(chord2))
        return chord1 != 0 || chord2 != 0;
    return std::hypot(chord1, chord2) > 0;
}
inline bool chordHasLength(const TVector3f& p0, const TVector3f& p1) {
    return chordHasLength(static_cast<double>(p1.x) - p0.x, static_cast<double>(p1.y) - p0.y);
}

// The bulge point of the piece p0 to p1 (plane order: the first two
// coordinates lie in the arc's plane, the third is halved along), with the
// chord measured by std::hypot. `sagitta` is the piece's bulge over its chord;
// the chord must have a length.
TVector3f arcBulgeByHypot(const TVector3f& p0, const TVector3f& p1, double sagitta, bool clockwise);

namespace arc_bulge_detail {

struct Bulge {
    double first, second; // before the rounding to single precision
    double pushFirst, pushSecond;
};

// The chord direction turned towards the outside of the arc, times the
// sagitta, added to the middle of the chord.
inline Bulge bulgeAlong(const TVector3f& p0, const TVector3f& p1, double sagitta, bool clockwise,
                        double u1, double u2) {
    const auto [n1, n2] = outwardOf(u1, u2, clockwise);
    const double push1 = sagitta * n1, push2 = sagitta * n2;
    return {(static_cast<double>(p0.x) + p1.x) / 2 + push1,
            (static_cast<double>(p0.y) + p1.y) / 2 + push2, push1, push2};
}

inline TVector3f rounded(const Bulge& b, const TVector3f& p0, const TVector3f& p1) {
    return {static_cast<float>(b.first), static_cast<float>(b.second), (p0.z + p1.z) / 2};
}

} // namespace arc_bulge_detail

// The same point as arcBulgeByHypot, to the bit, found the quick way.
inline TVector3f arcBulge(const TVector3f& p0, const TVector3f& p1, double sagitta,
                          bool clockwise) {
    // hypot costs as much as the rest of a piece. The plain square root of
    // the sum of squares differs from it by two units in the last place at
    // most (both ends are floats: nothing overflows or underflows), which
    // moves the bulge by a few units of the double, far below the float it is
    // rounded to. Only where the double lies that close to halfway between
    // two floats could the two round apart: there hypot decides.
    const double chord1 = static_cast<double>(p1.x) - p0.x;
    const double chord2 = static_cast<double>(p1.y) - p0.y;
    const double squares = chord1 * chord1 + chord2 * chord2;
    if (!std::isfinite(squares) || !std::isfinite(sagitta))
        return arcBulgeByHypot(p0, p1, sagitta, clockwise);
    const double inverse = 1 / std::sqrt(squares);
    const arc_bulge_detail::Bulge b = arc_bulge_detail::bulgeAlong(
        p0, p1, sagitta, clockwise, chord1 * inverse, chord2 * inverse);
    // Against hypot's route the push differs by the roundings of the square
    // root, of hypot itself, of the inverse, the divisions and the products:
    // under 10 units of 2^-53 of the push. The sums add one unit of the
    // result's last place each. 2^-49 (16 units) of both leaves room. A push
    // of exactly zero is zero either way: the chord runs along that axis.
    auto same = [](double value, double push) {
        constexpr double kUnits = 0x1p-49;
        return push == 0 || roundsToSameFloat(value, kUnits * (std::fabs(push) + std::fabs(value)));
    };
    if (same(b.first, b.pushFirst) && same(b.second, b.pushSecond))
        return arc_bulge_detail::rounded(b, p0, p1);
    return arcBulgeByHypot(p0, p1, sagitta, clockwise);
}

} // namespace sparvel
