/*
 * Works out an arc piece's bulge point with the chord measured by std::hypot, the slower route
 * that arcBulge falls back to when it cannot settle the rounding.
 */
#include "toolpath/arc_bulge.h"

namespace sparvel {

TVector3f arcBulgeByHypot(const TVector3f& p0, const TVector3f& p1, double sagitta,
                          bool clockwise) {
    const double chord1 = static_cast<double>(p1.x) - p0.x;
    const double chord2 = static_cast<double>(p1.y) - p0.y;
    const double chord = std::hypot(chord1, chord2);
    return arc_bulge_detail::rounded(
        arc_bulge_detail::bulgeAlong(p0, p1, sagitta, clockwise, chord1 / chord, chord2 / chord),
        p0, p1);
}

} // namespace sparvel
