#pragma once
// The steps that the program-run and the MDI interpreter threads share: the
// waits for an idle machine and for the end of a probe move, the
// resynchronisation of the interpreter with the board, the tool-change
// sequences fed through the interpreter, and the report of an interpretation
// error that ends the run.
//
// Every wait polls with the injected clock and gives up as soon as the thread
// is told to stop or the run thread has ended (nothing would then drain the
// queue or finish a probe move).

#include "machine/controller_com.h"
#include "machine/run_thread.h"
#include "run/interpreter_session.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sparvel {

// The run side of a run or an MDI line as the interpreter thread sees it.
class RunSide {
public:
    virtual ~RunSide() = default;
    // MainFrm.RunThread.EndQueue := True: no more records will come.
    virtual void setEndQueue() = 0;
    // The run thread has ended: nothing drains the queue any more.
    virtual bool runEnded() const = 0;
    // Records sent to the board and not yet executed (TControllerCom.GetCmdInBuff).
    virtual int32_t GetCmdInBuff() const = 0;
};

// The program's run side: the run thread of this run and the controller object.
class ExecuteThreadRunSide final : public RunSide {
public:
    ExecuteThreadRunSide(TExecuteThread& run, const TControllerCom& com) : run_(run), com_(com) {}
    void setEndQueue() override { run_.setEndQueue(); }
    bool runEnded() const override { return run_.Finished(); }
    int32_t GetCmdInBuff() const override { return com_.CommandsInBuffer(); }

private:
    TExecuteThread& run_;
    const TControllerCom& com_;
};

struct InterpreterThreadContext {
    InterpreterSession& session;
    RunSide& RunThread;
};

// Sleeps of the interpreter threads, in milliseconds.
inline constexpr uint32_t kInterpIdlePollMs = 100;   // waits for an idle machine, full queue
inline constexpr uint32_t kInterpProbePollMs = 50;   // while a probe move is pending
inline constexpr uint32_t kInterpYieldEveryMs = 100; // a short pause at most this often
inline constexpr uint32_t kInterpYieldMs = 10;
// No line is read while this many records wait in the queue.
inline constexpr size_t kInterpQueueHigh = 5000;

// Also the pace of the lines a subroutine call or a macro runs inside one
// block: they wait for room in the queue and end at a stop, as the program's
// own lines do.
class InterpreterRunSteps final : public interp::NestedLinePace {
public:
    InterpreterRunSteps(InterpreterThreadContext context, std::function<bool()> terminated);

    // The thread was told to stop, or the run thread has ended.
    bool stopped() const;
    // Waits while the queue is full; false when stopped.
    bool mayRunNestedLine() override;
    // The board is idle, the queue empty and nothing sent is left in the board.
    bool IsQueueEmptyAndIdle() const;
    // Waits for IsQueueEmptyAndIdle; false when stopped meanwhile.
    bool waitQueueEmptyAndIdle();
    // Program and probe position of the canonical layer from the board's report.
    void SynchInterpreterPosition();
    // Waits until the run side has ended the probe move; false when stopped meanwhile.
    bool waitProbe();
    // The probe end: waits for the move, then, on a valid result, hands the
    // board's position to the generator and the interpreter and lets the core
    // read the probe. False when stopped or the probe found nothing.
    bool probeEnd();

    // Reads and executes one line through the core; the result code.
    int32_t executeLine(std::string_view line);
    // An interpretation error: reported once (code, row, text) to the main
    // window and the event log; the run then ends.
    void fail(int32_t code);
    bool failed() const { return failedCode_ != 0; }
    int32_t failedCode() const { return failedCode_; }

    // Automatic tool change: the unload macro of `currentTool`, then the load
    // macro of the selected tool, fed through the interpreter. `waitIdle`
    // first waits for the machine to stand still. False when the change was
    // aborted (stop, failed probe, error): the old tool then stays current.
    bool DoToolChangeAuto(int32_t& currentTool, bool waitIdle);
    // The same change to `newTool`, whichever tool is selected.
    bool DoToolChangeAuto(int32_t& currentTool, int32_t newTool, bool waitIdle);
    // Manual tool change with measurement on the tool sensor. False when it
    // was abandoned (stop, failed probe, error).
    bool DoToolChange();

    InterpreterSession& session() { return ctx_.session; }

private:
    bool runMacro(const interp::MacroLines& lines);

    InterpreterThreadContext ctx_;
    std::function<bool()> terminated_;
    int32_t failedCode_ = 0;
};

} // namespace sparvel
