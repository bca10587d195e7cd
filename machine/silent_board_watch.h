#pragma once
// Tells a board that stopped answering from one that answered late. A board
// whose processor hangs while its USB chip stays on the bus (or whose simulator
// was killed, leaving its socket behind) never produces an unplug: the link
// stays open and every status read fails. Without this, a thread waiting for
// the board to come to rest or to leave a pause would wait for ever.
//
// One watch per thread that reads the status; not shared between threads.

#include "platform/clock.h"

#include <cstdint>
#include <optional>

namespace sparvel {

// Each status read may take the answer time-out (500 ms); a board that misses
// every read for four of them is gone, not busy.
inline constexpr uint32_t kSilentBoardMs = 2000;

class SilentBoardWatch {
public:
    // Notes one status read; true once per silence: at the first read when
    // reads have failed without a break for longer than kSilentBoardMs.
    bool statusRead(bool answered, uint32_t nowMs) {
        if (answered) {
            firstFailureMs_.reset();
            reported_ = false;
            return false;
        }
        if (!firstFailureMs_)
            firstFailureMs_ = nowMs;
        if (reported_ || elapsedMs(*firstFailureMs_, nowMs) <= kSilentBoardMs)
            return false;
        reported_ = true;
        return true;
    }

private:
    std::optional<uint32_t> firstFailureMs_; // tick of the first failed read in a row
    bool reported_ = false;                  // this silence was reported
};

} // namespace sparvel
