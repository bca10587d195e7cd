#pragma once
// Executing a parsed block: its parts are converted in a fixed order, which is
// the order of their canonical calls.

#include <cstdint>

#include "interpreter/setup.h"

namespace sparvel::interp {

class Rs274ngc;

// 0, RS274NGC_EXIT, RS274NGC_EXECUTE_FINISH or an error code. `core` runs the
// further lines of subroutine calls and macros.
int32_t execute_block(TBlock_struct& block, TSetup_struct& settings, Rs274ngc& core);

} // namespace sparvel::interp
