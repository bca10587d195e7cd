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
    return (position >= 1 && position <= line.length) ? line.text[position - 1] : '\0';
}

} // namespace sparvel::interp
