// A program from the editor to the machine: previewed, then run in imExecute
// through the command queue and the run thread on a simulated board reached
// through the controller library and the board folder's socket. Also a stop in
// the middle, MDI lines and a start from a later line.

#include "board_session_rig.h"

#include "tests/support/eventually.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

namespace sparvel::test {
namespace {

using CS = TControllerStatus;
namespace fs = std::filesystem;

// Passed as the last argument of startBoard in SetUp, so waits in these tests finish sooner in
// real time than the board time they stand for.
constexpr double kBoardSpeed = 50.0; // board time runs fifty times faster
// Every expected board position goes through steps(), so this has to match the board's steps per
// mm, or each position check fails.
constexpr int32_t kSteps = 400;      // steps per mm
// SetUp's probe lambda returns this for any X and Y, so a G38.2 toward Z-60 touches here, and
// parameter 5063 should read it back.
constexpr double kPlateMm = -40.0;   // the work surface the probe finds
// Flood is the fourth output combo set in the constructor. The first test expects this bit cleared
// after M2.
constexpr uint8_t kFloodBit = 0x08;
// Aux 0 is the fifth output combo. The first test expects this bit still set after M2, because M90
// turned it on.
constexpr uint8_t kAux0Bit = 0x10;

// Rounds to the nearest step instead of truncating: steps(20) is 8000, and steps(-80.254) is
// -32102 rather than -32101.
int32_t steps(double mm) {
    return static_cast<int32_t>(std::lround(mm * kSteps));
}

using test_support::eventually;

// Each test starts its own board in SetUp and stops it in TearDown. The constructor has already
// edited the configuration before that.
class ProgramEndToEnd : public ::testing::Test, protected BoardSessionRig {
protected:
    using Run = BoardSessionRig::Run;

    // Limits of -200 to 500 on all six axes leave room for every move these tests make, including
    // the tool changer's X150 Y120. Mode 2 makes T2 M6 run the tool 2 load macro saved below.
    ProgramEndToEnd() : BoardSessionRig("frontend-run") {
        config_.edit([](ConfigSnapshot& s) {
            for (int i = 0; i < 6; ++i) {
                s.Axis[static_cast<size_t>(i)].MinLim = -200;
                s.Axis[static_cast<size_t>(i)].MaxLim = 500;
            }
            for (int i = 0; i < 5; ++i)
                s.OutBitsCombo[static_cast<size_t>(i)] = i + 1; // CW, CCW, mist, flood, aux 0
            s.toolChangeMode = 2;
        });
        config_.macros().SaveToolChangeLoad(2, {"G53 G0 Z0", "G53 G0 X150 Y120"});
    }
    void SetUp() override {
        startBoard(
            "FRONT01", [](double, double) { return kPlateMm; }, kBoardSpeed);
    }
    // gtest calls TearDown even after a failed ASSERT in the body, so the board is stopped in
    // every case.
    void TearDown() override { stopBoard(); }

    template <class F> auto onBoard(F&& f) { return board_.withMachine(std::forward<F>(f)); }
    // Copies the six axis positions out of the board's status inside withMachine rather than
    // keeping a reference to them.
    std::array<int32_t, 6> boardSteps() {
        return onBoard([](board::BoardMachine& m) {
            const auto p = m.status().position;
            return std::array<int32_t, 6>{p[0], p[1], p[2], p[3], p[4], p[5]};
        });
    }
    uint8_t boardOutputs() {
        return onBoard([](board::BoardMachine& m) { return m.status().outputs; });
    }

    // The main window's compile: the toolpath from scratch, the records counted.
    int32_t preview(const std::vector<std::string>& program) {
        // Cleared so that TotalCmdCount counts only the records of this compile. Init must come
        // before interpretation and EndInterpreter after it, the same as for the window's compile.
        state_.TotalCmdCount = 0;
        session_.model().Init();
        const int32_t result = frontEnd().rs274interpretFile(program);
        session_.model().EndInterpreter();
        return result;
    }

    // An ASSERT failure here returns from finish only, and the test body goes on to its checks.
    void finish(Run& run) {
        ASSERT_TRUE(eventually([&] { return run.host->ended.load(); })) << "the run never ended";
        endRun(run);
    }
};

TEST_F(ProgramEndToEnd, APreviewedProgramRunsOnTheBoardAndEndsWhereItShould) {
    const std::vector<std::string> program{
        "G21 G90 G94 F3000",   // 1
        "G0 X10 Y10 Z5",       // 2
        "S1200 M3 M8 M90",     // 3
        "G1 Z-2",              // 4
        "G1 X30 Y10",          // 5
        "G2 X50 Y10 I10 J0",   // 6
        "G3 X30 Y10 I-10 J0",  // 7
        "M98 P100 L2",         // 8
        "T2 M6",               // 9
        "G0 X40 Y40",          // 10
        "G38.2 Z-60 F1200",    // 11
        "G0 Z#5063",           // 12 up to the touch point and no further
        "G1 X20 Y25 Z0 F3000", // 13
        "M2",                  // 14
        "O100",                // 15
        "G91 G1 X5 Y-2",       // 16
        "G90",                 // 17
        "M99",                 // 18
    };
    ASSERT_EQ(preview(program), interp::RS274NGC_OK) << host_.messages.front();
    EXPECT_GT(session_.model().BlockCount(), 8);
    EXPECT_GT(session_.model().TotalTime(), 0.0);
    EXPECT_GT(session_.model().TotalDistance(), 100.0);
    EXPECT_GT(state_.TotalCmdCount.load(), 10);

    Run run = start(program);
    finish(run);
    EXPECT_FALSE(run.host->probeError);
    EXPECT_EQ(static_cast<TInterpreterThread&>(*run.interpreter).FailedCode(), 0);
    EXPECT_TRUE(host_.failuresSeen().empty());
    EXPECT_EQ(state_.CInfo().MStatus, CS::csIdle);
    const auto at = boardSteps();
    EXPECT_EQ(at[0], steps(20));
    EXPECT_EQ(at[1], steps(25));
    EXPECT_EQ(at[2], steps(0));
    // The tool the board reports and the tool the session has active must both be 2 after the
    // change macro.
    EXPECT_EQ(onBoard([](board::BoardMachine& m) { return m.tool(); }), 2);
    EXPECT_EQ(state_.ActiveTool.load(), 2);
    EXPECT_EQ(boardOutputs() & kFloodBit, 0) << "M2 stops the coolant";
    EXPECT_EQ(boardOutputs() & kAux0Bit, kAux0Bit) << "M90 stays on";
    // The probe found the plate: the interpreter knew where it touched.
    EXPECT_NEAR(session_.core()._setup.parameters[5063], kPlateMm, 0.1);
    EXPECT_EQ(com_.CommandsInBuffer(), 0);
}

TEST_F(ProgramEndToEnd, AStopInTheMiddleEndsBothThreads) {
    std::vector<std::string> program{"G21 G90 F3000"};
    // 2000 alternating feeds at F3000 keep the run busy long enough to be stopped partway.
    for (int i = 0; i < 2000; ++i)
        program.push_back(i % 2 ? "G1 X0 Y0" : "G1 X40 Y5");
    program.push_back("M2");
    Run run = start(program);
    // More than 50 records sent means the board is moving when the stop arrives.
    ASSERT_TRUE(eventually([&] { return state_.PrgProgress.get().CMDSent > 50; }));
    {
        BoardCall call(state_);
        com_.DoStop();
    }
    finish(run);
    EXPECT_TRUE(run.interpreter->Finished());
    EXPECT_EQ(state_.CInfo().MStatus, CS::csStop);
    EXPECT_LT(state_.PrgProgress.get().CMDSent, 2000);
    EXPECT_EQ(com_.CommandsInBuffer(), 0);
    // After the stop, the command queue no longer exists.
    EXPECT_FALSE(session_.queue().exists());
    BoardCall call(state_);
    // Resets the stopped board before TearDown, inside a BoardCall scope like the stop.
    MVReset(call.info());
}

TEST_F(ProgramEndToEnd, AHugeSubroutineRepeatIsThrottledAndEndsAtAStop) {
    const std::vector<std::string> program{
        "G21 G90 F600",         // 1
        "M98 P100 L2000000000", // 2
        "M2",                   // 3
        "O100",                 // 4
        "G91 G1 X0.05",         // 5
        "M99",                  // 6
    };
    Run run = start(program);
    // The queue near 4900 records shows the interpreter has reached the throttle, which is about
    // 5000.
    ASSERT_TRUE(eventually([&] { return session_.queue().count() >= 4900; }));
    // While the board takes a thousand more records, the interpreter only
    // tops the queue up.
    const int32_t sentBefore = state_.PrgProgress.get().CMDSent;
    // The highest queue count sampled while the board drains 1000 records. It must stay within two
    // of 5000.
    size_t most = 0;
    ASSERT_TRUE(eventually([&] {
        most = std::max<size_t>(most, session_.queue().count());
        return state_.PrgProgress.get().CMDSent >= sentBefore + 1000;
    })) << "the board stopped taking records";
    EXPECT_LE(most, 5000u + 2) << "the repeats ran past the throttle";
    {
        BoardCall call(state_);
        com_.DoStop();
    }
    // Ended by the stop alone, before the main window terminates it.
    EXPECT_TRUE(eventually([&] { return run.interpreter->Finished(); }, 10000))
        << "the interpreter ran on after the stop";
    finish(run);
    BoardCall call(state_);
    MVReset(call.info());
}

TEST_F(ProgramEndToEnd, AMoveBeyondTheStepRangeFailsItsLineBeforeAnythingMoves) {
    // 6000000 mm is 2.4e9 steps at 400 steps/mm: no step count holds it.
    const std::vector<std::string> program{"G21 G90", "G0 Z6000000", "G0 X10", "M2"};
    // The preview refuses the same move that the run refuses below.
    EXPECT_EQ(preview(program), interp::NCE_MOVE_BEYOND_STEP_RANGE);
    const auto before = boardSteps();
    Run run = start(program);
    finish(run);
    EXPECT_EQ(static_cast<TInterpreterThread&>(*run.interpreter).FailedCode(),
              interp::NCE_MOVE_BEYOND_STEP_RANGE);
    const auto failures = host_.failuresSeen();
    ASSERT_EQ(failures.size(), 1u);
    // Rows count from zero: row 1 is the program's second line, G0 Z6000000.
    EXPECT_EQ(failures[0].row, 1) << "another line was named";
    EXPECT_EQ(boardSteps(), before) << "the lines around the refused move ran";
    // Nothing reached the board, not even the modal first line.
    EXPECT_EQ(state_.PrgProgress.get().CMDSent, 0);
}

TEST_F(ProgramEndToEnd, MDILinesMoveTheBoard) {
    // The session keeps its state from one line to the next. G91 moves from X12 Y3 by X-2 Y4 to
    // reach X10 Y7, and a bare G90 leaves the board there.
    for (const auto& [line, x, y] : std::vector<std::tuple<std::string, double, double>>{
             {"G21 G90 G0 X12 Y3", 12, 3}, {"G91 G1 X-2 Y4 F2000", 10, 7}, {"G90", 10, 7}}) {
        SCOPED_TRACE(line);
        // No program; the single line runs as MDI.
        Run run = start(std::nullopt, line);
        finish(run);
        const auto at = boardSteps();
        EXPECT_EQ(at[0], steps(x));
        EXPECT_EQ(at[1], steps(y));
    }
    EXPECT_TRUE(host_.failuresSeen().empty());
}

TEST_F(ProgramEndToEnd, AStartFromALaterLineArrivesWithTheRightOriginAndOffsets) {
    const std::vector<std::string> program{
        "G21 G90 F3000",        // 1
        "G10 L2 P1 X20 Y10 Z0", // 2
        "G43.1 K-3",            // 3
        "M8",                   // 4
        "G0 X0 Y0 Z5",          // 5
        "G1 X10 Y5 Z-1",        // 6
        "G1 X15 Y5 Z-1",        // 7
        "G0 Z10",               // 8
        "M2",                   // 9
    };
    ASSERT_EQ(preview(program), interp::RS274NGC_OK);
    // The empty braces mean no MDI line, and 7 is the start row. From there, X15 Y5 plus the
    // skipped G10 origin of X20 Y10 gives machine X35 Y15, and the final G0 Z10 with K-3 gives
    // machine Z7.
    Run run = start(program, {}, 7);
    finish(run);
    EXPECT_EQ(static_cast<TInterpreterThread&>(*run.interpreter).FailedCode(), 0);
    const auto at = boardSteps();
    EXPECT_EQ(at[0], steps(35));
    EXPECT_EQ(at[1], steps(15));
    EXPECT_EQ(at[2], steps(10 - 3)) << "Z carries the tool length offset";
    // The G43.1 K-3 of a skipped line is still in force.
    EXPECT_EQ(state_.ToolOffsetValue.load(), -3.0);
    const auto origin = onBoard([](board::BoardMachine& m) { return m.origin(); });
    EXPECT_FLOAT_EQ(origin[0], 20.0f);
    EXPECT_FLOAT_EQ(origin[1], 10.0f);
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

TEST_F(ProgramEndToEnd, AUserMacroSavedBeforeARestartRunsFromMDI) {
    {
        // The macro editor of an earlier session of the program.
        ConfigurationStore earlier(programFolder_.str());
        // A separate ConfigurationStore on the same program folder writes macro 0, so the read
        // below has to come from the file.
        earlier.macros().SaveMacroToFile({"G21 G90 G0 X21 Y4", "G1 X25 F1500"}, 0);
    }
    int32_t linenum = -1;
    int32_t column = 0;
    std::vector<std::string> lines;
    // config_ loads the macro from disk; InterpretMacroLines must report no errors before it is
    // used.
    config_.macros().ReadMacroFromFile(lines, 0);
    EXPECT_TRUE(frontEnd().InterpretMacroLines(lines, linenum, column).empty());
    // M100 runs macro 0. Its first line sets Y4, and its second moves X to 25 without touching Y.
    Run run = start(std::nullopt, "M100");
    finish(run);
    EXPECT_EQ(boardSteps()[0], steps(25));
    EXPECT_EQ(boardSteps()[1], steps(4));
    EXPECT_TRUE(host_.failuresSeen().empty());
}

} // namespace
} // namespace sparvel::test
