#pragma once
// The offsets the store mirrors from the interpreter's parameter file
// "rs274ngc.var": home positions, G92 offsets and the nine work coordinate systems.

#include "config_snapshot.h"

#include <string_view>
#include <vector>

namespace sparvel {

struct ParameterValue {
    int index;
    double value;
    bool operator==(const ParameterValue&) const = default;
};

// Sets the offset field that parameter `index` mirrors; false (and nothing set)
// for any other parameter.
bool setOffsetParameter(ConfigSnapshot& s, int index, double value);

// Reads the parameter file's text, line by line as "%d %lf", into the offset
// fields; every other parameter is ignored.
void readOffsets(ConfigSnapshot& s, std::string_view parameterFileText);

// Every offset as the interpreter's parameters, in the order they are handed
// over: 5161.., 5181.., 5211.., 5220 (the active coordinate system, 1 for G54),
// then 5221 + 20 n .. for each system n.
std::vector<ParameterValue> offsetParameters(const ConfigSnapshot& s, int activeOriginIndex);

} // namespace sparvel
