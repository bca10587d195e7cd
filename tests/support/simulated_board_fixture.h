#pragma once
// The simulated board's rig under the name it first had.

#include "tests/support/simulated_board_rig.h"
