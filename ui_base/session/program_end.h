#pragma once
// Where a program ends: the first line that holds M2 or M30 outside a
// comment. Lines after it are never run, so code appended there is lost.

#include <cstddef>
#include <string_view>

namespace sparvel {

// The 1-based line of the program's first M2 or M30, 0 when it has none.
size_t programEndLine(std::string_view text);

} // namespace sparvel
