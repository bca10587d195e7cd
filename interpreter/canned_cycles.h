#pragma once
// Canned cycles G81 to G89 in any plane. A cycle is written once, in the
// plane's own terms: the first two coordinates (aa, bb) locate the hole and the
// third (cc) runs along it; CyclePlane places them on X, Y and Z.

#include <cstdint>

#include "interpreter/canon.h"
#include "interpreter/setup.h"

namespace sparvel::interp {

// Which machine axes carry aa, bb and cc: XY (X, Y | Z), YZ (Y, Z | X),
// XZ (Z, X | Y).
struct CyclePlane {
    int32_t plane = CANON_PLANE_XY;
    int32_t aa = 0, bb = 1, cc = 2; // axis index 0 X, 1 Y, 2 Z

    static CyclePlane of(int32_t plane);
};

// Moves along the cycle's plane coordinates; A, B and C stay where they are.
void cycle_traverse(const CyclePlane& plane, double end1, double end2, double end3,
                    const TSetup_struct& settings, Canon& canon);
void cycle_feed(const CyclePlane& plane, double end1, double end2, double end3,
                const TSetup_struct& settings, Canon& canon);

// The cycle in one plane (all holes of the block).
int32_t convert_cycle_xy(int32_t motion, TBlock_struct& block, TSetup_struct& settings,
                         Canon& canon, double r, int32_t repeats);
int32_t convert_cycle_yz(int32_t motion, TBlock_struct& block, TSetup_struct& settings,
                         Canon& canon, double r, int32_t repeats);
int32_t convert_cycle_zx(int32_t motion, TBlock_struct& block, TSetup_struct& settings,
                         Canon& canon, double r, int32_t repeats);

} // namespace sparvel::interp
