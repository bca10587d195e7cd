// A program from the editor to the machine: previewed, then run in imExecute
// through the command queue and the run thread on a simulated board reached
// through the controller library and the board folder's socket. Also a stop in
// the middle, MDI lines and a start from a later line.

#include "frontend_fixture.h"

#include "board_sim/board_folder_server.h"
#include "board_sim/simulated_board.h"
#include "controller_library/usb_link.h"
#include "interpreter/mdi_thread.h"
#include "interpreter/program_thread.h"
#include "machine/connection_handler.h"
#include "machine/controller_com.h"
#include "machine/library_board_port.h"
#include "machine/library_run_board_port.h"
#include "machine/run_thread.h"
#include "tests/support/eventually.h"
#include "tests/support/simulated_board_fixture.h"
#include "tests/support/test_event_log.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

namespace sparvel::test {
namespace {

using CS = TControllerStatus;
namespace fs = std::filesystem;

// Board time runs fifty times faster than the wall clock, so the long moves of these tests end
// within a test's wait.
constexpr double kBoardSpeed = 50.0; // board time runs fifty times faster
constexpr int32_t kSteps = 400;      // steps per mm
// The simulated surface sits at this Z everywhere, so a probe moving down to Z-60 touches it at
// -40.
constexpr double kPlateMm = -40.0;   // the work surface the probe finds
// Flood is the fourth output in the fixture's OutBitsCombo and is read as this bit of the board's
// output byte; aux 0 is the fifth output.
constexpr uint8_t kFloodBit = 0x08;
constexpr uint8_t kAux0Bit = 0x10;

// Rounds to the nearest step: 20 mm gives 8000 steps, 0.05 mm gives 20.
int32_t steps(double mm) {
    return static_cast<int32_t>(std::lround(mm * kSteps));
}

using test_support::eventually;

// Both overrides stay at 100 and are never reported as changed, so feed and spindle speed run
// unscaled; every other callback does nothing.
class QuietControllerHost : public ControllerHost {
public:
    int32_t OverrideValue() override { return 100; }
    bool takeOverrideChanged() override { return false; }
    int32_t SoverrideValue() override { return 100; }
    bool takeSOverrideChanged() override { return false; }
    void raiseSOverrideChanged() override {}
    void setHomed(int) override {}
    void processMessages() override {}
    void clearLineMarkers() override {}
    void setCurrentOrigin(const TNCPosition&, int32_t) override {}
    double currentSpindleSpeed() override { return 0; }
};

class ConnHost : public ConnectionHost {
public:
    explicit ConnHost(TControllerCom& com) : com_(com) {}
    // The version check passes only when CheckVersion leaves status at 0; the version string it
    // finds is ignored.
    bool CheckVersion() override {
        int32_t status = 0;
        std::string found;
        com_.CheckVersion(status, found);
        return status == 0;
    }
    // The board's configuration is written only when the check finds it differs.
    void CheckConfiguration() override {
        if (!com_.CheckConfig())
            com_.StoreConfig(false);
    }
    void clearHomeStatus() override {}

private:
    TControllerCom& com_;
};

// The main window's part in a run: probe ends reach the interpreter, the tool
// message is confirmed at once, and the end of the run is noted.
class RunHost : public RunThreadHost {
public:
    explicit RunHost(InterpreterFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    // Atomic because the run thread sets these flags while the test thread polls them in finish.
    std::atomic<bool> ended{false}, probeError{false};
    bool MDIPageShown() override { return false; }
    AxisValues ControllerPosition() override { return {}; }
    void ProbeEnd() override { frontEnd_.ProbeEnd(); }
    void setProbeError() override { probeError = true; }
    void setToolChangeErrFlag() override {}
    void showToolMessage(const std::string&) override {}
    void runEnded() override { ended = true; }
    void boardSilent() override {}

private:
    InterpreterFrontEnd& frontEnd_;
};

class ProgramEndToEnd : public ::testing::Test {
protected:
    // Limits of -200 to 500 on six axes leave room for the probe down to Z-60 and for the tool
    // change move to X150 Y120.
    ProgramEndToEnd() {
        config_.edit([](ConfigSnapshot& s) {
            for (int i = 0; i < 6; ++i) {
                s.Axis[static_cast<size_t>(i)].MinLim = -200;
                s.Axis[static_cast<size_t>(i)].MaxLim = 500;
            }
            for (int i = 0; i < 5; ++i)
                s.OutBitsCombo[static_cast<size_t>(i)] = i + 1; // CW, CCW, mist, flood, aux 0
            // The fixture saves tool change macro 2 to lift Z to machine 0 and then move to X150
            // Y120.
            s.CBToolch = 2;
        });
        config_.macros().SaveToolChangeLoad(2, {"G53 G0 Z0", "G53 G0 X150 Y120"});
    }
    // The steps run in this order because each depends on the one before: the link and server come
    // before the board runs, the board runs before the USB connect, and the connection comes
    // before the status read and the interpreter init.
    void SetUp() override {
        test_support::installBoardFolderLink();
        ASSERT_TRUE(test_support::serveBoard(server_, board_, boardFolder_.path(), "FRONT01"));
        board_.withMachine(
            [](board::BoardMachine& m) { m.setSurface([](double, double) { return kPlateMm; }); });
        board_.startRunning(realClock(), kBoardSpeed);
        ASSERT_TRUE(USBConnect(connection_));
        ASSERT_EQ(state_.CommStatus, TSparvelComm::ccConnected);
        readStatus();
        frontEnd().SetLanguage(1);
        ASSERT_EQ(frontEnd().rs274InitInterpreter(), interp::RS274NGC_OK);
        // The main window's position updates retire what the board executed.
        retirer_ = std::thread([this] {
            while (!quit_) {
                com_.GetProgramProgress();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    // The retirer is joined before the link is closed, so its GetProgramProgress polls end first;
    // the board is stopped before the server is reset.
    void TearDown() override {
        quit_ = true;
        retirer_.join();
        {
            BoardCall call(state_);
            MVStop(call.info());
        }
        com_.CloseUSB();
        board_.stopRunning();
        server_.reset();
    }

    InterpreterFrontEnd& frontEnd() { return session_.frontEnd(); }
    void readStatus() {
        BoardCall call(state_);
        boardPort_.MVGetPosition(call.info());
    }
    // Runs f under the board's withMachine and returns whatever f returns.
    template <class F> auto onBoard(F&& f) { return board_.withMachine(std::forward<F>(f)); }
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
        state_.TotalCmdCount = 0;
        session_.model().Init();
        const int32_t result = frontEnd().rs274interpretFile(program);
        session_.model().EndInterpreter();
        return result;
    }

    // The main window's run: the queue afresh, the run thread and the
    // interpreter thread (a program, or an MDI line); at the end of the run
    // the interpreter thread is ended and the queue cleared.
    struct Run {
        std::unique_ptr<RunHost> host;
        std::unique_ptr<TExecuteThread> runThread;
        std::unique_ptr<ExecuteThreadRunSide> side;
        std::unique_ptr<WorkerThread> interpreter;
    };
    // An empty program makes this an MDI run of the mdi line; startRow reaches both the recording
    // host and the program thread.
    Run start(std::optional<std::vector<std::string>> program, const std::string& mdi = {},
              int32_t startRow = 1) {
        readStatus();
        host_.startBlockRow = startRow;
        session_.model().InitMDI();
        session_.queue().create();
        Run run;
        run.host = std::make_unique<RunHost>(frontEnd());
        run.runThread = std::make_unique<TExecuteThread>(
            RunThreadContext{state_, session_.queue(), boardPort_, runPort_, com_, config_,
                             *run.host, log_, clock_});
        run.side = std::make_unique<ExecuteThreadRunSide>(*run.runThread, com_);
        if (program)
            run.interpreter = std::make_unique<TInterpreterThread>(
                InterpreterThreadContext{session_, *run.side}, *program, startRow);
        else
            run.interpreter = std::make_unique<TLineInterpreterThread>(
                InterpreterThreadContext{session_, *run.side}, mdi);
        // The run thread starts before the interpreter, so the queue already has a consumer when
        // the first commands arrive.
        run.runThread->Start();
        run.interpreter->Start();
        return run;
    }
    void finish(Run& run) {
        // A failed wait returns from finish at once, so the threads are not terminated or joined
        // on that path.
        ASSERT_TRUE(eventually([&] { return run.host->ended.load(); })) << "the run never ended";
        run.interpreter->Terminate();
        run.interpreter->WaitFor();
        run.runThread->WaitFor();
        session_.queue().ClearCommands();
        readStatus();
    }

    test_support::TemporaryBoardFolder boardFolder_{"frontend-run"};
    board::SimulatedBoard board_{board::BoardOptions{64, "0049", std::nullopt}};
    std::optional<board::BoardFolderServer> server_;
    TempFolder programFolder_;
    MachineState state_;
    TFconfig config_{programFolder_.str()};
    LibraryBoardPort boardPort_;
    LibraryRunBoardPort runPort_;
    QuietControllerHost controllerHost_;
    EventLog log_ = test_support::fixedTimeEventLog(programFolder_.str());
    SteadyClock clock_;
    // Members are built in declaration order, so everything this context refers to must be
    // declared above it, and connHost_ and connection_ must come after com_.
    TControllerCom com_{
        ControllerComContext{state_, config_, boardPort_, controllerHost_, log_, clock_}};
    ConnHost connHost_{com_};
    ConnectionContext connection_{state_, com_, connHost_, log_};
    RecordingHost host_;
    InterpreterSession session_{InterpreterSessionContext{state_, config_, host_, log_, clock_}};
    std::thread retirer_;
    std::atomic<bool> quit_{false};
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
    // On failure the first message the host recorded is printed.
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
    for (int i = 0; i < 2000; ++i)
        program.push_back(i % 2 ? "G1 X0 Y0" : "G1 X40 Y5");
    program.push_back("M2");
    Run run = start(program);
    // The stop is sent only after more than 50 commands have reached the board, so it lands in the
    // middle of the 2001 moves.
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
    // finish clears the queue, and after that it must no longer exist.
    EXPECT_FALSE(session_.queue().exists());
    BoardCall call(state_);
    // The board is reset so that the stopped state does not carry into teardown.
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
    // About two billion repeats never all reach the queue; the wait holds until it is nearly 5000
    // commands deep.
    ASSERT_TRUE(eventually([&] { return session_.queue().count() >= 4900; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After a further 300 ms the queue may grow only to 5000 plus 2.
    EXPECT_LE(session_.queue().count(), 5000u + 2) << "the repeats ran past the throttle";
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
    EXPECT_EQ(preview(program), interp::NCE_MOVE_BEYOND_STEP_RANGE);
    const auto before = boardSteps();
    Run run = start(program);
    finish(run);
    EXPECT_EQ(static_cast<TInterpreterThread&>(*run.interpreter).FailedCode(),
              interp::NCE_MOVE_BEYOND_STEP_RANGE);
    const auto failures = host_.failuresSeen();
    ASSERT_EQ(failures.size(), 1u);
    // Rows count from 0, so row 1 names the G0 Z6000000 line, which is the second line of the
    // program.
    EXPECT_EQ(failures[0].row, 1) << "another line was named";
    EXPECT_EQ(boardSteps(), before) << "the lines around the refused move ran";
    // No command reached the board, not even G21 G90 before the refused line.
    EXPECT_EQ(state_.PrgProgress.get().CMDSent, 0);
}

TEST_F(ProgramEndToEnd, MDILinesMoveTheBoard) {
    // Each MDI line is its own run, and the positions carry on from run to run: from X12 Y3, G91
    // X-2 Y4 ends at X10 Y7, and the lone G90 does not move the board.
    for (const auto& [line, x, y] : std::vector<std::tuple<std::string, double, double>>{
             {"G21 G90 G0 X12 Y3", 12, 3}, {"G91 G1 X-2 Y4 F2000", 10, 7}, {"G90", 10, 7}}) {
        SCOPED_TRACE(line);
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
    Run run = start(program, {}, 7);
    finish(run);
    EXPECT_EQ(static_cast<TInterpreterThread&>(*run.interpreter).FailedCode(), 0);
    const auto at = boardSteps();
    // The end position adds the G10 origin X20 Y10 to the last X15 Y5, giving 35 and 15, even
    // though the run starts at row 7.
    EXPECT_EQ(at[0], steps(35));
    EXPECT_EQ(at[1], steps(15));
    // The Z10 of the last move plus the K-3 length offset gives machine Z 7.
    EXPECT_EQ(at[2], steps(10 - 3)) << "Z carries the tool length offset";
    EXPECT_EQ(state_.ToolOffsetValue.load(), -3.0);
    const auto origin = onBoard([](board::BoardMachine& m) { return m.origin(); });
    EXPECT_FLOAT_EQ(origin[0], 20.0f);
    EXPECT_FLOAT_EQ(origin[1], 10.0f);
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

// The macro is written by a separate TFconfig on the same folder, so config_ finds it on disk
// rather than in memory.
TEST_F(ProgramEndToEnd, AUserMacroSavedBeforeARestartRunsFromMDI) {
    {
        // The macro editor of an earlier session of the program.
        TFconfig earlier(programFolder_.str());
        earlier.macros().SaveMacroToFile({"G21 G90 G0 X21 Y4", "G1 X25 F1500"}, 0);
    }
    int32_t linenum = -1;
    int32_t column = 0;
    std::vector<std::string> lines;
    config_.macros().ReadMacroFromFile(lines, 0);
    // An empty result means the macro's lines interpreted without error.
    EXPECT_TRUE(frontEnd().InterpretMacroLines(lines, linenum, column).empty());
    // M100 runs the macro saved in slot 0, as the expected end at X25 Y4 shows.
    Run run = start(std::nullopt, "M100");
    finish(run);
    EXPECT_EQ(boardSteps()[0], steps(25));
    EXPECT_EQ(boardSteps()[1], steps(4));
    EXPECT_TRUE(host_.failuresSeen().empty());
}

} // namespace
} // namespace sparvel::test
