#pragma once
// The one test of a reach against an axis's soft limits, for every check that
// asks it: a program's preview before its run, an MDI line before it is sent.
// The reach is where the machine goes, in machine coordinates: the programmed
// positions with the work and G92 offsets and, on Z, the tool length offset
// each move carries. Checked on the program's own coordinates it would pass a
// program the offset takes beyond the limits, and refuse one it brings back.

namespace sparvel {

// True when anything from `lowest` to `highest` (mm, or degrees) lies beyond
// `minLim` or `maxLim`; the limits themselves are inside. Compared in extended
// precision against the limits as configured, never rounded to steps.
inline bool leavesSoftLimits(long double lowest, long double highest, double minLim,
                             double maxLim) {
    return lowest < static_cast<long double>(minLim) || highest > static_cast<long double>(maxLim);
}

} // namespace sparvel
