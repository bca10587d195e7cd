#include "ui/operator_acts/work_time.h"

namespace sparvel {

namespace {

// The program goes no further: held in a pause, or in the stop of a pause.
bool standsPaused(TControllerStatus s) {
    return s == TControllerStatus::csPause || s == TControllerStatus::csStopPause;
}

} // namespace

void WorkTime::start(Clock::time_point now) {
    start_ = now;
    paused_ = {};
    pausedSince_.reset();
}

void WorkTime::poll(Clock::time_point now, TControllerStatus boardState) {
    if (standsPaused(boardState)) {
        if (!pausedSince_)
            pausedSince_ = now;
    } else if (pausedSince_) {
        paused_ += now - *pausedSince_;
        pausedSince_.reset();
    }
}

double WorkTime::seconds(Clock::time_point now) const {
    Clock::duration worked = now - start_ - paused_;
    if (pausedSince_)
        worked -= now - *pausedSince_;
    return std::chrono::duration<double>(worked).count();
}

} // namespace sparvel
