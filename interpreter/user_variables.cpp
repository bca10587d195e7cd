/*
 * Stores a user variable by index alongside a copy of its name with only ASCII A–Z lowered, for
 * matching.
 */
#include "interpreter/user_variables.h"

namespace sparvel::interp {

void UserVariableTable::set(int index, InterpreterUserVariable variable) {
    // Indices outside the table are ignored.
    if (index < 0 || index >= USER_VARIABLE_COUNT)
        return;
    std::string lower = variable.name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    lower_[static_cast<size_t>(index)] = std::move(lower);
    vars_[static_cast<size_t>(index)] = std::move(variable);
}

} // namespace sparvel::interp
