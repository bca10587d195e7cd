#pragma once
// Executing a parsed block: its parts are converted in a fixed order, which is
// the order of their canonical calls.

#include <cstddef>
#include <cstdint>

#include "interpreter/setup.h"

namespace sparvel::interp {

class Rs274ngc;

// 0, RS274NGC_EXIT, RS274NGC_EXECUTE_FINISH or an error code. `core` runs the
// further lines of subroutine calls and macros.
int32_t execute_block(TBlock_struct& block, TSetup_struct& settings, Rs274ngc& core);

// Whether the block holds a G code of a group other than motion. Most lines of
// a long program hold none: one test of the whole table spares them the test
// of each group. An unset group holds -1, all bits set.
inline bool hasNonMotionGCode(const TBlock_struct& block) {
    const auto& g = block.g_modes;
    int32_t all = g[0];
    for (size_t i = 2; i < g.size(); ++i)
        all &= g[i];
    return all != -1;
}

// Whether executing the block changes none of the modes that the active codes
// report: a move (straight or arc), a feed, a speed or a tool selection, with no
// other G code and no M code. Most lines of a long program are such blocks.
inline bool leavesModesAlone(const TBlock_struct& block) {
    const int32_t motion = block.motion_to_be;
    return block.m_count == 0 && !hasNonMotionGCode(block) &&
           (motion == -1 || motion == G_0 || motion == G_1 || motion == G_2 || motion == G_3);
}

} // namespace sparvel::interp
