// Tool-length measuring on a simulated board reached through the controller
// library: each MDI line of the sequence runs through the interpreter session
// and the run thread as the main window runs it, the probe touches the
// simulated sensor, and M89 writes the length into the tool file. A board stop
// in the middle of the probing leaves the old length.

#include "tests/run/board_session_rig.h"
#include "platform/numbers.h"
#include "tests/support/eventually.h"
#include "ui/dialogs/tool_measure_sequence.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

namespace sparvel::test {
namespace {

using CS = TControllerStatus;
using test_support::eventually;

constexpr double kBoardSpeed = 50.0;
constexpr double kSensorTopMm = -60.0; // machine Z where the tool touches the sensor
constexpr double kZMinLim = -100.0;
constexpr double kSensorHeight = 0.0;
constexpr double kOldLength = 12.5;
constexpr int32_t kTool = 2;
// What M89 makes of a touch at the sensor's top.
constexpr double kMeasuredLength = (-(kSensorHeight + kZMinLim)) - (-kSensorTopMm);

class ToolMeasureEndToEnd : public ::testing::Test,
                            public ToolMeasureHost,
                            protected BoardSessionRig {
protected:
    using Run = BoardSessionRig::Run;

    ToolMeasureEndToEnd() : BoardSessionRig("tool-measure") {
        config_.edit([](ConfigSnapshot& s) {
            for (auto& axis : s.Axis) {
                axis.MinLim = -200;
                axis.MaxLim = 500;
            }
            s.Axis[2].MinLim = kZMinLim;
            s.SensorCoordX = 40;
            s.SensorCoordY = 30;
            s.SensorHeight = kSensorHeight;
            s.ToolMeasureSpeed = 1200;
            s.toolChangeMode = 2;
            s.rememberTool = true;
        });
        TToolEntry tool;
        tool.ID = 1;
        tool.Slot = kTool;
        tool.length = kOldLength;
        config_.ConfirmTools({tool});
        config_.SaveToolFile();
    }
    void SetUp() override {
        // The sensor sits under (40, 30); elsewhere nothing is in the way.
        startBoard(
            "MEAS01",
            [](double x, double y) {
                return std::abs(x - 40) < 5 && std::abs(y - 30) < 5 ? kSensorTopMm : -1000.0;
            },
            kBoardSpeed);
        if (HasFatalFailure())
            return;
        // The tool to measure is in the spindle, remembered from the last session.
        state_.LastActiveTool = kTool;
        frontEnd().SetLastToolUsed();
        ASSERT_EQ(state_.ActiveTool.load(), kTool);
    }
    void TearDown() override {
        eventually([this] { return !Running(); });
        {
            BoardCall call(state_);
            MVStop(call.info());
            MVReset(call.info());
        }
        stopBoard();
    }

    // --- the main window, as the sequence sees it ---
    bool Running() const override {
        auto& self = const_cast<ToolMeasureEndToEnd&>(*this);
        if (self.run_ && self.run_->host->ended) {
            self.lastRunProbeError_ = self.run_->host->probeError;
            self.endRun(*self.run_);
            self.run_.reset();
        }
        return run_.has_value();
    }
    bool boardStopped() const override {
        const_cast<ToolMeasureEndToEnd&>(*this).readStatus();
        return state_.CInfo().MStatus == CS::csStop;
    }
    bool lineFailed() const override {
        return !boardTakesCommands() || lastRunProbeError_;
    }
    bool boardTakesCommands() const override {
        const_cast<ToolMeasureEndToEnd&>(*this).readStatus();
        const CS status = state_.CInfo().MStatus;
        return status != CS::csStop && status != CS::csStopPause && status != CS::csLimit;
    }
    ToolMeasureInputs measureInputs() const override {
        return toolMeasureInputs(
            *config_.snapshot(), state_,
            const_cast<ToolMeasureEndToEnd&>(*this).session_.canon().GET_EXTERNAL_ORIGIN_Z());
    }
    // The main window's MDI line (the run's acts' runMdiLine).
    bool sendMDILine(const std::string& line) override {
        lines_.push_back(line);
        run_.emplace(start(std::nullopt, line, 1, true));
        return true;
    }
    void stopMachine() override {
        BoardCall call(state_);
        com_.DoStop();
    }

    double boardZMm() {
        return board_.withMachine([](board::BoardMachine& m) { return m.status().position[2]; }) /
               400.0;
    }
    // Ticks as the window's timer does (faster: the board runs faster too)
    // until the sequence ends; false when it never did.
    bool tickUntilEnd(TToolMeasureSequence& seq, const std::function<void()>& eachTick = {}) {
        return eventually([&] {
            if (eachTick)
                eachTick();
            const bool more = seq.timerTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return !more;
        });
    }
    double storedLength() {
        ConfigurationStore fresh(programFolder_.str());
        fresh.LoadTools();
        return fresh.GetToolByID(kTool).length;
    }

    std::optional<Run> run_;
    bool lastRunProbeError_ = false;
    std::vector<std::string> lines_;
};

TEST_F(ToolMeasureEndToEnd, AToolIsMeasuredAndItsLengthWrittenToTheToolFile) {
    TToolMeasureSequence seq(*this);
    seq.startMeasuring();
    ASSERT_TRUE(tickUntilEnd(seq)) << "the measurement never ended";
    EXPECT_TRUE(seq.completed());
    EXPECT_EQ(lines_, (std::vector<std::string>{"G53 G0Z0 G49", "G53 G0X40.0000 Y30.0000",
                                                "G38.2 Z-100.000000F1200.00000", "G53 G0Z0", "M89",
                                                "G43H2"}));
    ASSERT_TRUE(eventually([this] { return !Running(); }));
    EXPECT_TRUE(host_.failuresSeen().empty()) << host_.failuresSeen().front().text;
    EXPECT_NEAR(config_.GetToolByID(kTool).length, kMeasuredLength, 0.05);
    EXPECT_NEAR(storedLength(), kMeasuredLength, 0.05);
    EXPECT_EQ(state_.CInfo().MStatus, CS::csIdle);
}

// A tool file that cannot be written when M89 stores the length: the run goes
// on with the measured length, and the operator is told it was not saved.
TEST_F(ToolMeasureEndToEnd, AMeasuredLengthTheToolFileCannotTakeIsSaid) {
    // A folder in the tool file's place takes no file renamed over it, even
    // from a user who may write anywhere.
    const std::filesystem::path toolFile = config_.toolFile();
    std::filesystem::remove(toolFile);
    std::filesystem::create_directory(toolFile);
    std::ofstream(toolFile / "keep") << "";
    TToolMeasureSequence seq(*this);
    seq.startMeasuring();
    ASSERT_TRUE(tickUntilEnd(seq)) << "the measurement never ended";
    ASSERT_TRUE(eventually([this] { return !Running(); }));
    EXPECT_TRUE(seq.completed());
    EXPECT_NEAR(config_.GetToolByID(kTool).length, kMeasuredLength, 0.05);
    const std::vector<std::string> notices = host_.noticesSeen();
    ASSERT_EQ(notices.size(), 1u) << "the failed write was not said";
    EXPECT_EQ(notices[0],
              "Tool library: The measured length " + formatFixed(config_.GetToolByID(kTool).length, 3) +
                  " of tool 2 is in use, but it could not be saved in the tool file: Unable to "
                  "write to " + toolFile.string());
}

TEST_F(ToolMeasureEndToEnd, ABoardStopWhileProbingLeavesTheOldLength) {
    TToolMeasureSequence seq(*this);
    seq.startMeasuring();
    bool stopped = false;
    // The stop comes while the tool is on its way down to the sensor.
    ASSERT_TRUE(tickUntilEnd(seq, [&] {
        if (!stopped && lines_.size() == 3 && boardZMm() < -10) {
            stopMachine();
            stopped = true;
        }
    }));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(seq.completed());
    EXPECT_EQ(lines_.size(), 3u) << "nothing is sent after the stop";
    EXPECT_EQ(config_.GetToolByID(kTool).length, kOldLength);
    EXPECT_EQ(storedLength(), kOldLength);
}

} // namespace
} // namespace sparvel::test
