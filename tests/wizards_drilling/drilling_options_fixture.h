#pragma once
// Options that pass every check of either wizard in `mode`: tool 3 mm, hole
// 10 mm, 5 mm deep from a 2 mm safe height.

#include "wizards/drilling/drilling_options.h"

namespace sparvel::drilling::test {

inline DrillingOptions validOptions(DrillingMode mode) {
    DrillingOptions o;
    o.mode = mode;
    o.depth = 5;
    o.safeHeight = 2;
    o.feed = 150;
    o.spindleSpeed = 1000;
    o.pause = 0.5;
    o.increment = 2;
    o.holeDiameter = 10;
    o.plungeFeed = 40;
    return o;
}

} // namespace sparvel::drilling::test
