#pragma once
// Lengths arrive in the program's units; everything downstream of the toolpath
// model (the command generator, the board, SD program files) takes millimetres.
// Angles are never converted.

#include "toolpath/command_record.h"

#include <cstdint>

namespace sparvel {

// The canonical length-unit codes.
inline constexpr int32_t kUnitsInches = 1;
inline constexpr int32_t kUnitsMillimetres = 2;

inline double GetMMValue(double value, int32_t units) {
    return units == kUnitsInches ? value * 25.4 : value;
}

// X, Y and Z in millimetres; A, B and C as they are.
inline TNCPosition toMillimetres(TNCPosition p, int32_t units) {
    p.x = GetMMValue(p.x, units);
    p.y = GetMMValue(p.y, units);
    p.z = GetMMValue(p.z, units);
    return p;
}

} // namespace sparvel
