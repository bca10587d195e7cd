#pragma once
// The wizards' checks before a program is written, in the order the operator
// is told about them: overlap warnings let generation go on, the first error
// stops it. Texts come translated.

#include <string>
#include <vector>

#include "wizards/drilling/drilling_options.h"
#include "wizards/drilling/hole_patterns.h"

namespace sparvel::drilling {

struct CheckMessage {
    enum class Kind { OverlapWarning, Error };
    Kind kind = Kind::Error;
    std::string text;
    friend bool operator==(const CheckMessage&, const CheckMessage&) = default;
};

// The messages to show in order; at most one error, and it is the last.
std::vector<CheckMessage> checkLinear(const LinearGrid& grid, int64_t drilledHoles,
                                      const DrillingOptions& options);
std::vector<CheckMessage> checkCircular(const CircularPattern& pattern, int64_t drilledHoles,
                                        const DrillingOptions& options);
bool passed(const std::vector<CheckMessage>& messages);

} // namespace sparvel::drilling
