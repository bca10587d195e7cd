#pragma once
// The whole window against a simulated board whose every request is traced,
// on a machine profile whose values all differ from the factory ones: what an
// operator's act sends to the board can be read back request by request.

#include "window_fixture.h"

#include "platform/numbers.h"
#include "tests/support/qt/wait.h"
#include "tests/support/simulated_board_rig.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel::test {

using test_support::fieldOf;
using test_support::TraceRecorder;

// A profile a user would make, every value off its factory setting.
inline constexpr const char* kBenchProfile =
    "[Bench]\n"
    "XResolution=800\nYResolution=640\nZResolution=1000\n"
    "XMax Velocity=6000\nYMax Velocity=4800\nZMax Velocity=1200\n"
    "XAcceleration=500\nYAcceleration=400\nZAcceleration=250\n"
    "XMin Limit=-10\nXMax Limit=600\nYMin Limit=-20\nYMax Limit=400\n"
    "ZMin Limit=-80\nZMax Limit=5\n"
    "XHome Position=-5\nYHome Position=-10\nZHome Position=2\n"
    "XHome Offset=1.5\nYHome Offset=2\nZHome Offset=0.5\n"
    "XHome velocity 1=30\nYHome velocity 1=25\nZHome velocity 1=15\n"
    "ZHome direction=-1\n"
    "Home velocity divider=4\n"
    "HomeDelay=50\n"
    "HomeFilter=40\nCtrlFilter=20\nUserFilter=60\n"
    "HomeDecelerationDist=7\n"
    "JOGSpeed1=300\nJOGSpeed2=600\nJOGSpeed3=900\nJOGSpeed4=1800\nJOGSpeed5=2400\n"
    "JOGDist1=0.2\nJOGDist2=0.4\nJOGDist3=2\nJOGDist4=5\nJOGDist5=25\n"
    "THCZMaxVel=40\nTHCAccel=70\n"
    "OutputBit0=2\nOutputBit1=3\nOutputBit2=5\nOutputBit3=6\nOutputBit4=0\nOutputBit5=1\n"
    "AccelOutputBit=4\nHomeXLim=0\nEnableModbus=1\nEnableBacklash=1\nXBacklash=0.05\n"
    "EnableKeypadStart=1\nEnableKeypadF2=1\nStartInputBit=3\nEmulateF3F5Start=1\n";

class TracedWindowTest : public WindowFixture {
protected:
    void SetUp() override { ASSERT_TRUE(rig_.plugInRunning("SIM0001", 20.0)); }

    // The window on the profile `profile` (a Machines.ini section named Bench),
    // connected and with the machine enabled.
    void openWindow(const std::string& extraSettings = "",
                    const std::string& profile = kBenchProfile) {
        std::ofstream(folder.path() / "Machines.ini") << profile;
        makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\nMachine=Bench\n" + extraSettings,
                   /*connectBoard=*/true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(test_support::eventuallyWithEvents(
            [&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        window->action("EnableMachine")->trigger();
        ASSERT_TRUE(window->action("EnableMachine")->isChecked());
        // The spindle override the window and the board agree on at start-up
        // goes out from the polling thread, on a loaded machine late enough
        // to land among a test's own requests: it has gone first.
        const OperatorSession& session = window->session();
        ASSERT_TRUE(test_support::eventuallyWithEvents([&] {
            return !session.SOverrideChanged && session.SoverrideValue == session.SpindleOverrideSet;
        }));
        ASSERT_TRUE(settle());
    }

    // Nothing left to do (idle, or stopped by the operator) and standing.
    bool boardIdle() { return rig_.standsStill(); }
    std::array<int32_t, 6> boardSteps() { return rig_.steps(); }
    // The read-out of axis 0..5 as the operator sees it.
    QString readout(int axis) const {
        static const char* const names[] = {"drux", "druy", "druz", "drua", "drub", "druc"};
        return window->findChild<QLabel*>(names[axis])->text();
    }
    // Waits until the board stands idle and the window has shown what it
    // reported: it shows a position once two polls agree on it (a moving
    // board's figures are paced), and the polling thread posts each poll's
    // showing before it makes the next, so three status reads after the
    // board came to rest, and then what was posted to the window.
    ::testing::AssertionResult settle() {
        if (!test_support::eventuallyWithEvents([&] { return boardIdle(); }))
            return ::testing::AssertionFailure() << "the board never came to rest";
        const size_t reads = trace.statusReads();
        if (!test_support::eventuallyWithEvents([&] { return trace.statusReads() >= reads + 3; }))
            return ::testing::AssertionFailure() << "the window stopped reading the board";
        if (!test_support::postedEventsHandled())
            return ::testing::AssertionFailure() << "the window never handled what it posted";
        return ::testing::AssertionSuccess();
    }

    test_support::SimulatedBoardRig rig_{"traced-boards"};
    const TraceRecorder& trace = rig_.trace;
    std::unique_ptr<board::SimulatedBoard>& board_ = rig_.board;
    std::optional<board::BoardFolderServer>& server_ = rig_.server;
    test_support::TemporaryBoardFolder& boards_ = rig_.folder;
};

} // namespace sparvel::test
