// The measuring window: its timer drives the sequence, STOP stops the machine
// and closes it, and the last step closes it too.

#include "ui/dialogs/tool_lib_window.h"

#include "tests/support/qt/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace sparvel {
namespace {

using test_support::eventuallyWithEvents;

// Each line ends at once.
class InstantHost final : public ToolMeasureHost {
public:
    // Every line sent is kept in order, and each stopMachine call adds one to stops, so a test
    // sees both what went out and whether the machine was stopped.
    std::vector<std::string> lines;
    int stops = 0;
    // Nothing ever runs, stops or fails here, so each line counts as ended by the next tick and
    // the sequence goes through every step without waiting.
    bool Running() const override { return false; }
    bool boardStopped() const override { return false; }
    bool lineFailed() const override { return false; }
    bool boardTakesCommands() const override { return true; }
    // Default inputs leave the carriage off, so no macro line comes before or after the measuring
    // lines.
    ToolMeasureInputs measureInputs() const override { return {}; }
    bool sendMDILine(const std::string& line) override {
        lines.push_back(line);
        return true;
    }
    void stopMachine() override { ++stops; }
};

TEST(ToolLibWindow, TheTimerRunsTheMeasurementAndTheLastStepClosesTheWindow) {
    InstantHost host;
    ToolLibraryWindow w(host);
    // Five milliseconds per tick lets every step finish well inside the 5000 ms wait below.
    w.timer()->setInterval(5);
    w.startMeasuring();
    w.show();
    EXPECT_EQ(w.label()->text(), "Measuring tool");
    EXPECT_EQ(w.stopButton()->text(), "STOP");
    const QString dir = QStringLiteral(SPARVEL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + "/tool_library_measuring.png"));
    // Waiting handles events, so the timer fires and the window hides itself after its last step.
    ASSERT_TRUE(eventuallyWithEvents([&] { return !w.isVisible(); }, 5000));
    EXPECT_EQ(host.lines.size(), 6u);
    EXPECT_TRUE(w.sequence().completed());
    EXPECT_FALSE(w.timer()->isActive());
    EXPECT_EQ(host.stops, 0);
}

TEST(ToolLibWindow, StopStopsTheMachineAndClosesTheWindow) {
    InstantHost host;
    ToolLibraryWindow w(host);
    w.startMeasuring();
    w.show();
    // The click comes before any tick, so not one line has gone out yet.
    w.stopButton()->click();
    EXPECT_EQ(host.stops, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.timer()->isActive());
    EXPECT_TRUE(host.lines.empty());
}

} // namespace
} // namespace sparvel
