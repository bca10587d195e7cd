#pragma once
// Pieces of a program file for the card, as a test expects them byte for byte.

#include <cstdint>
#include <vector>

namespace sparvel::testing {

// `v` little-endian at the end of `out`.
inline void appendLe32(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// A move on the card along X alone: opcode 1, X to B in steps, speed, end
// speed, axis flags.
inline std::vector<uint8_t> cardMove(int32_t x, int32_t speed, int32_t endSpeed) {
    std::vector<uint8_t> b{1};
    appendLe32(b, x);
    for (int i = 0; i < 4; ++i)
        appendLe32(b, 0);
    appendLe32(b, speed);
    appendLe32(b, endSpeed);
    b.push_back(0);
    return b;
}

} // namespace sparvel::testing
