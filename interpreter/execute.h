#pragma once
// Executing a parsed block through the canonical layer.

#include <cstdint>

#include "interpreter/canon.h"
#include "interpreter/setup.h"

namespace sparvel::interp {

// 0, RS274NGC_EXIT, RS274NGC_EXECUTE_FINISH or an error code.
int32_t execute_block(TBlock_struct& block, TSetup_struct& settings, Canon& canon);

} // namespace sparvel::interp
