#pragma once
// An interpreter session and the run thread on a simulated board reached
// through the controller library, as the main window runs them: for
// end-to-end tests of programs and MDI lines. The board is served in a board
// folder of the test's own; the main window's part is played by the hosts
// below.

#include "tests/run/frontend_fixture.h"

#include "machine/connection_handler.h"
#include "machine/library_run_board_port.h"
#include "machine/run_thread.h"
#include "run/front_end.h"
#include "run/mdi_thread.h"
#include "run/program_thread.h"
#include "tests/support/controller_board_rig.h"
#include "tests/support/quiet_controller_host.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sparvel::test {

using test_support::QuietControllerHost;

class ConnHost : public ConnectionHost {
public:
    explicit ConnHost(TControllerCom& com) : com_(com) {}
    std::optional<std::string> otherFirmwareVersion() override {
        int32_t status = 0;
        std::string found;
        com_.CheckVersion(status, found);
        return status == 0 ? std::nullopt : std::optional<std::string>(found);
    }
    bool updateFirmware(const std::string&) override { return false; }
    void CheckConfiguration() override {
        if (!com_.CheckConfig())
            com_.StoreConfig(false);
    }
    void clearHomeStatus() override {}

private:
    TControllerCom& com_;
};

// Probe ends reach the interpreter, the tool message is confirmed at once, and
// the end of the run is noted.
class RunHost : public RunThreadHost {
public:
    explicit RunHost(InterpreterFrontEnd& frontEnd, bool mdiPage = false)
        : frontEnd_(frontEnd), mdiPage_(mdiPage) {}
    std::atomic<bool> ended{false}, probeError{false};
    bool MDIPageShown() override { return mdiPage_; }
    AxisValues ControllerPosition() override { return {}; }
    void ProbeEnd() override { frontEnd_.ProbeEnd(); }
    void setProbeError() override { probeError = true; }
    void setToolChangeErrFlag() override {}
    void showToolMessage(const std::string&) override {}
    void runEnded() override { ended = true; }
    void boardSilent() override {}

private:
    InterpreterFrontEnd& frontEnd_;
    bool mdiPage_;
};

struct BoardSessionRig : test_support::ControllerBoardRig<QuietControllerHost, SteadyClock> {
    explicit BoardSessionRig(const std::string& folderName)
        : ControllerBoardRig(folderName, board::BoardOptions{64, "0049", std::nullopt}) {}

    // Serves the board as `serialNumber` with the work surface `surface`,
    // runs it `speed` times faster than real time, connects it as a newly
    // plugged board and initialises the interpreter; from then on a thread
    // retires what the board executed, as the main window's position updates
    // do. Check HasFatalFailure() after it.
    void startBoard(const std::string& serialNumber, board::SurfaceFunction surface, double speed) {
        board_.withMachine([&](board::BoardMachine& m) { m.setSurface(std::move(surface)); });
        ASSERT_TRUE(boardRig_.plugInRunning(serialNumber, speed));
        ASSERT_TRUE(USBConnect(connection_));
        ASSERT_EQ(state_.CommStatus, TSparvelComm::ccConnected);
        readStatus();
        frontEnd().SetLanguage(1);
        ASSERT_EQ(frontEnd().rs274InitInterpreter(), interp::RS274NGC_OK);
        retirer_ = std::thread([this] {
            while (!quit_) {
                com_.GetProgramProgress();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    // Stops the board and the retiring thread and unplugs the board.
    void stopBoard() {
        quit_ = true;
        if (retirer_.joinable())
            retirer_.join();
        {
            BoardCall call(state_);
            MVStop(call.info());
        }
        com_.CloseUSB();
        board_.stopRunning();
        boardRig_.unplug();
    }

    InterpreterFrontEnd& frontEnd() { return session_.frontEnd(); }
    void readStatus() {
        BoardCall call(state_);
        boardPort_.MVGetPosition(call.info());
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
    Run start(std::optional<std::vector<std::string>> program, const std::string& mdi = {},
              int32_t startRow = 1, bool mdiPage = false) {
        readStatus();
        host_.startBlockRow = startRow;
        session_.model().InitMDI();
        session_.queue().create();
        Run run;
        run.host = std::make_unique<RunHost>(frontEnd(), mdiPage);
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
        run.runThread->Start();
        run.interpreter->Start();
        return run;
    }
    // After the run host saw the end of the run.
    void endRun(Run& run) {
        run.interpreter->Terminate();
        run.interpreter->WaitFor();
        run.runThread->WaitFor();
        session_.queue().ClearCommands();
        readStatus();
    }

    LibraryRunBoardPort runPort_;
    ConnHost connHost_{com_};
    ConnectionContext connection_{state_, com_, connHost_, log_};
    RecordingHost host_;
    InterpreterSession session_{InterpreterSessionContext{state_, config_, host_, log_, clock_}};
    std::thread retirer_;
    std::atomic<bool> quit_{false};
};

} // namespace sparvel::test
