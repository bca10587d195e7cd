#pragma once
// The operator's acts that set the machine running, without widgets: the
// checks and start of a program run, an MDI line and the macro buttons,
// homing, pause and stop, the two threads of a run and the end of a run with
// what the operator and the event log are told. The window binds its actions
// here and answers, as RunWindow, for what touches its widgets; every board
// call and board lock of a run is made here.

#include "controller_library/MorvaneController.h"
#include "interpreter/program_text.h"
#include "machine/controller_com.h"
#include "machine/run_thread.h"
#include "ui_base/session/operator_session.h"
#include "ui_base/session/run_end_reports.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QString;

namespace sparvel {

class ConnectionActs;
class DialogService;
class OperatorRuntime;
class OriginActs;
class WorkerThread;
class ExecuteThreadRunSide;

// What a run asks of the window, each on the window's thread unless said.
class RunWindow {
public:
    virtual ~RunWindow() = default;
    // The run thread's calls that wait for the window's thread.
    virtual MainThreadDispatcher& dispatcher() = 0;
    // Queues a call to the window's thread; the call is dropped when the
    // window has gone first. Called on any thread.
    virtual void post(std::function<void()> call) = 0;
    // Lets the window repaint while a thread is waited for; no operator input.
    virtual void waitStep() = 0;
    virtual void updateActions() = 0;
    virtual void showMessage(const QString& text, bool error) = 0;
    // The program as last compiled, held unchangeable until released; none
    // when the editor's text changed since (it must be compiled again).
    virtual std::shared_ptr<const interp::ProgramText> holdCompiledProgram() = 0;
    virtual void releaseProgram() = 0;
    // The start line's text (the editor's line StartBlockRow), trimmed.
    virtual std::string startLine() = 0;
    // The editor, the 3D view and the spindle override as a run starts and ends.
    virtual void fileRunStarting() = 0;
    // `lastRow` is the program line of the last record for a run the board
    // carried out to its end, nothing for one that was cut short.
    virtual void fileRunEnded(std::optional<int32_t> lastRow) = 0;
    // The MDI box as its line starts (`added`: the line is new to its history)
    // and ends.
    virtual void mdiRunStarting(const std::string& line, bool added) = 0;
    virtual void mdiRunEnded() = 0;
    // The MDI box shows `line`, as the macro buttons put it there.
    virtual void setMdiLine(const std::string& line) = 0;
    // The active codes after a run.
    virtual void showCodes() = 0;
    // The feed override slider while a homing holds the board.
    virtual void homingShown(bool homing) = 0;
    // The program compiled again as last compiled, its text unchanged: whether
    // its toolpath leaves the soft limits; none when the text changed since
    // or the compile failed.
    virtual std::optional<bool> compileAgain() = 0;
};

// A program run's inputs that the window keeps.
struct RunRequest {
    bool fileOutOfLimits = false; // the compiled toolpath leaves the soft limits
    bool cycleStarted = false;    // a working cycle runs this program again
    // The tool length offset the machine held at the compile, which the
    // program's moves before its own carried in the soft-limit check.
    double checkedToolOffsetMm = 0;
};

class RunActs final : private RunThreadHost {
public:
    // `origin` takes up the work origin a run's lines leave; `connection`
    // drops a board that stopped answering during a run or a homing.
    RunActs(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
            RunWindow& window, OriginActs& origin, ConnectionActs& connection);
    // Ends a run still going, the interpreter thread first.
    ~RunActs() override;
    RunActs(const RunActs&) = delete;
    RunActs& operator=(const RunActs&) = delete;

    // Run: the checks, the homing the configuration asks for, and the start.
    // True when the run started.
    bool run(const RunRequest& request);
    // The MDI line of the session: checked, then run. True when it started.
    bool runMdiLine();
    // A macro button: its line, asked for when configured, run as an MDI line.
    void macro(int32_t number);
    // Homes axis 0..5, or every axis for -1, holding the board throughout.
    HomingEnd home(int axis);
    void pause();
    void stop();
    // The board works on something a Stop must end: a run, a card run, a
    // homing, a jog, or a state of motion whoever started it.
    bool boardAtWork() const;
    // The overrides to the board, where no run thread sends them (a scan, a
    // program the board runs from its card).
    void sendOverrides();
    // The share of the program the board has run, in percent up to 100,
    // while a run goes and the board is not stopped.
    std::optional<int32_t> progress();
    // The program line the board runs, as the last progress read found it.
    int32_t currentRow() const;

    // Ends a run still going, the interpreter thread first; what the window
    // asks afterwards is still answered.
    void endThreads();
    // Both threads of the last run have ended and the queue is cleared.
    bool idle() const { return threadsRunning_ == 0; }

private:
    // The run thread's view of the window.
    bool MDIPageShown() override;
    AxisValues ControllerPosition() override;
    void ProbeEnd() override;
    void setProbeError() override;
    void setToolChangeErrFlag() override;
    void showToolMessage(const std::string& text) override;
    void runEnded() override;
    void boardSilent() override;

    // Queues `call` to the window's thread, dropped when these acts have gone first.
    void post(std::function<void()> call);
    // Checks the MDI line without moving (the interpreter and the soft limits).
    bool checkMdiLine();
    // After a tool change cut short, asks the operator which tool is in the
    // spindle; false when the operator gave none (nothing may start).
    bool confirmToolInSpindle();
    void startThreads(bool mdi);
    void endFileRun();
    void endMdiRun();
    void interpreterEnded(int generation);
    void waitForInterpreter();
    void threadEnded();
    RunEndFacts endFacts() const;
    // After the running flag is cleared: a notice never waits for an OK.
    void report(const RunEndFacts& facts);
    void toolChangeError();
    // Tells the operator why a homing the board refused did not start.
    void homingRefused();

    OperatorRuntime& runtime_;
    OperatorSession& session_;
    DialogService& dialogs_;
    RunWindow& window_;
    OriginActs& origin_;
    ConnectionActs& connection_;
    // The program the run reads, as compiled.
    std::shared_ptr<const interp::ProgramText> program_;
    bool mdi_ = false;
    // 2 while both threads run; the queue is cleared when it reaches 0.
    int threadsRunning_ = 0;
    // Counts runs, so that a late end notice of an earlier run is ignored.
    int generation_ = 0;
    std::unique_ptr<TExecuteThread> runThread_;
    std::unique_ptr<ExecuteThreadRunSide> runSide_;
    std::unique_ptr<WorkerThread> interpreterThread_;
    // Expires with these acts; the calls they queued check it. Read by the
    // threads above, which have ended before it goes.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace sparvel
