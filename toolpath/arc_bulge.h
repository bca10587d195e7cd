#pragma once
// The point where an arc piece is halved: the middle of its chord pushed out
// by the sagitta, rounded to single precision as every piece end is.

#include "toolpath/vector3f.h"

namespace sparvel {

// Whether the piece's chord in the plane has a length that is a number above
// zero, as std::hypot would measure it.
bool chordHasLength(const TVector3f& p0, const TVector3f& p1);

// The bulge point of the piece p0 to p1 (plane order: the first two
// coordinates lie in the arc's plane, the third is halved along). `sagitta` is
// the piece's bulge over its chord; the chord must not be of zero length.
TVector3f arcBulge(const TVector3f& p0, const TVector3f& p1, double sagitta, bool clockwise);

// The same, with the chord measured by std::hypot: what arcBulge must equal to
// the bit.
TVector3f arcBulgeByHypot(const TVector3f& p0, const TVector3f& p1, double sagitta, bool clockwise);

// Whether every double within `error` of `value` rounds to the same float as
// `value` does.
bool roundsToSameFloat(double value, double error);

} // namespace sparvel
