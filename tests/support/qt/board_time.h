#pragma once
// Waits, handling the window's events, for a simulated board's own time to
// move on.

#include "tests/support/qt/wait.h"
#include "tests/support/simulated_board_rig.h"

namespace sparvel::test_support {

// True once `ms` of the board's time have passed; false when `limitMs` of
// ours passed first.
inline bool boardTimePasses(SimulatedBoardRig& rig, double ms, int limitMs = 30000) {
    const double until = rig.machineTimeMs() + ms;
    return eventuallyWithEvents([&] { return rig.machineTimeMs() >= until; }, limitMs);
}

} // namespace sparvel::test_support
