// The operator's state without a window: the MDI line and its history, and the
// jog speed of the slider's step.

#include "ui_base/session/operator_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparvel {
namespace {

TEST(OperatorSession, ConfirmedMdiLinesJoinTheHistoryOnceAndTrimmed) {
    OperatorSession s;
    struct Step {
        std::string typed;
        std::string confirmed;
        std::vector<std::string> history;
    };
    const std::vector<Step> steps{
        {"  G0 X10\t", "G0 X10", {"G0 X10"}},
        {"M3 S1000", "M3 S1000", {"G0 X10", "M3 S1000"}},
        {"G0 X10 ", "G0 X10", {"G0 X10", "M3 S1000"}}, // already there: not again
        {"   ", "", {"G0 X10", "M3 S1000"}},
    };
    for (const Step& step : steps) {
        s.setMdiLine(step.typed);
        EXPECT_EQ(s.mdiLine(), step.typed);
        EXPECT_EQ(s.confirmMdiLine(), step.confirmed) << step.typed;
        EXPECT_EQ(s.mdiHistory(), step.history) << step.typed;
    }
}

TEST(OperatorSession, JogSpeedOfEachSliderStep) {
    ConfigSnapshot config;
    config.JS1 = 100;
    config.JS2 = 200;
    config.JS3 = 300;
    config.JS4 = 400;
    config.JS5 = 500;
    OperatorSession s;
    const std::vector<std::pair<int, double>> cases{
        {1, 100}, {2, 200}, {5, 500}, {0, 100}, {9, 500}}; // out of range: the nearest step
    for (const auto& [step, speed] : cases) {
        s.jogSpeedStep = step;
        EXPECT_EQ(s.jogSpeedMmPerMin(config), speed) << step;
    }
}

} // namespace
} // namespace sparvel
