#pragma once
// Helpers for driving a simulated machine in stepped time.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "board_sim/board_machine.h"

namespace sparvel::board::testing {

using enum TControllerStatus;

// A file of the board's folder, as the host's side of a card sees it.
inline void writeHostFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Advances in 1 ms steps until `done` holds; returns the machine time it took,
// or -1 when it did not happen within `limitMs`.
inline double runUntil(BoardMachine& m, const std::function<bool()>& done,
                       double limitMs = 600000) {
    double start = m.nowMs();
    while (!done()) {
        if (m.nowMs() - start > limitMs)
            return -1;
        m.advance(1);
    }
    return m.nowMs() - start;
}

inline double runUntilIdle(BoardMachine& m, double limitMs = 600000) {
    return runUntil(
        m, [&] { return m.state() == csIdle; }, limitMs);
}

inline MoveCommand moveTo(int32_t x, int32_t y = 0, int32_t z = 0, int32_t speed = 5000,
                          int32_t endSpeed = 0) {
    MoveCommand c;
    c.target = {x, y, z, 0, 0, 0};
    c.speed = speed;
    c.endSpeed = endSpeed;
    return c;
}

// A machine without a work surface, so that nothing touches unless a test says so.
inline BoardMachine bareMachine(BoardOptions options = {}) {
    BoardMachine m(std::move(options));
    m.setSurface(nullptr);
    return m;
}

} // namespace sparvel::board::testing
