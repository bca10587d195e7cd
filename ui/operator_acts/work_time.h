#pragma once
// How long a program run has worked: the time since its start, without the
// time the board stood paused. The time left to the end is the estimate less
// this, so it does not run down while the operator holds the run in a pause.

#include "controller_library/MorvaneController.h"

#include <chrono>
#include <optional>

namespace sparvel {

class WorkTime {
public:
    using Clock = std::chrono::steady_clock;

    // A program run starts (StartWorkTime).
    void start(Clock::time_point now);
    // Each poll of the board during the run, with the state it reported.
    void poll(Clock::time_point now, TControllerStatus boardState);
    // Seconds worked until `now`.
    double seconds(Clock::time_point now) const;

private:
    Clock::time_point start_{};
    Clock::duration paused_{};
    std::optional<Clock::time_point> pausedSince_;
};

} // namespace sparvel
