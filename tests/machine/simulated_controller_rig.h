#pragma once
// The controller object on a simulated board served in-process in a board
// folder of its own, reached through the controller library: the bytes a real
// board would see. Its host records what the controller tells the window, and
// its clock moves only when the controller waits. Tests of every layer above
// the controller object share it.

#include "controller_test_support.h"

#include "platform/clock.h"
#include "tests/support/controller_board_rig.h"

namespace sparvel::test {

using SimulatedControllerRig = test_support::ControllerBoardRig<FakeHost, VirtualClock>;

} // namespace sparvel::test
