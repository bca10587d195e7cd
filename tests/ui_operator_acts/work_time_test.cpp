// The time a run has worked leaves out the time the board stood paused.

#include "ui/operator_acts/work_time.h"

#include <gtest/gtest.h>

namespace sparvel::test {
namespace {

using enum TControllerStatus;
using std::chrono::seconds;

TEST(WorkTime, ThePausesAreLeftOut) {
    const WorkTime::Clock::time_point t0{};
    WorkTime work;
    work.start(t0);
    struct Poll {
        int at; // seconds after the start
        TControllerStatus state;
        double worked;
    };
    const Poll polls[] = {
        {10, csExecute, 10}, {12, csPausing, 12}, {13, csPause, 13},  // the pause starts
        {40, csPause, 13},   {45, csStopPause, 13},                   // held, then stopped in it
        {50, csExecute, 13}, {60, csWaitTime, 23}, {70, csPause, 33}, // a second pause
        {75, csExecute, 33}, {80, csIdle, 38},
    };
    for (const Poll& p : polls) {
        work.poll(t0 + seconds(p.at), p.state);
        EXPECT_DOUBLE_EQ(work.seconds(t0 + seconds(p.at)), p.worked) << p.at;
    }
    // Between two polls in a pause the time stands as well.
    work.poll(t0 + seconds(90), csPause);
    EXPECT_DOUBLE_EQ(work.seconds(t0 + seconds(99)), 48);
    // A new run starts from nothing.
    work.start(t0 + seconds(100));
    EXPECT_DOUBLE_EQ(work.seconds(t0 + seconds(103)), 3);
}

} // namespace
} // namespace sparvel::test
