#pragma once
// What every reading routine works on: the setup (parameters, pending settings,
// error stack) and the user-variable names.

#include <cstdint>

#include "interpreter/setup.h"
#include "interpreter/user_variables.h"

namespace sparvel::interp {

struct ReadContext {
    TSetup_struct& settings;
    const UserVariableTable& userVariables;
};

// Character at a 1-based position of the normalised line; NUL past its end.
inline char charAt(const ShortString& line, int32_t position) {
    // One comparison for both ends: a position below 1 wraps far above the length.
    const uint32_t index = static_cast<uint32_t>(position) - 1U;
    return index < line.length ? line.text[index] : '\0';
}

} // namespace sparvel::interp
