#pragma once
// A short text account of a built toolpath, for ngc-trace and for anyone
// checking a preview from outside: objects and tools, what each tool drew,
// extents, distance and estimated time.

#include <string>

namespace sparvel {

class TGCodeLines;

// Lines, each ending in '\n'; reals with four decimals:
//   TOOLPATH objects=<n> tools=<n> lines=<n> arcs=<n> rapids=<n> origins=<n>
//   TOOL <index> T<id> line=<source line> lines=<n> arcs=<n> rapids=<n>
//        nodes=<rapid>/<linear>/<arc> contour=<n> feeds=<n>       (one line per tool)
//   EXTENTS <min x> <min y> <min z> <max x> <max y> <max z>     ("EXTENTS none" when empty)
//   RAPID_EXTENTS ...                                            (same form)
//   DISTANCE <mm>
//   TIME <estimated s> FIXED <dwell s>
std::string formatToolpathSummary(const TGCodeLines& model);

} // namespace sparvel
