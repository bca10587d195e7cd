#pragma once
// A line of a hand-editable file that was not loaded, and the operator's
// message about it: the file and the line are named, the rest of the file
// loads as usual.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

struct RefusedFileLine {
    size_t line = 0;    // from 1
    std::string reason; // the untranslated source text
};

// "<file>, line <n>: <reason>. The line was not loaded.", one line for each,
// in the operator's language; empty when nothing was refused.
std::string refusedLinesMessage(std::string_view fileName,
                                const std::vector<RefusedFileLine>& refused);

} // namespace sparvel
