#pragma once
// TInterpreterThread: interprets the program of a run in imExecute and feeds
// the command queue that the run thread drains into the board. It stops
// reading while 5000 or more records wait, seeks silently to a start line and
// approaches it, carries out tool changes, resynchronises after torch height
// control and probe moves, and at the end tells the run thread that no more
// records will come.
//
// An interpretation error ends the run: it is reported with its code and row
// (FrontEndHost::interpreterFailed), nothing more is queued and the queue is
// marked as ended.

#include "interpreter/program_text.h"
#include "platform/worker_thread.h"
#include "run/run_steps.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sparvel {

class TInterpreterThread : public WorkerThread {
public:
    // `program` is the program of the run, as previewed; `StartBlockRow` the
    // 1-based row to start from (1 or less: from the start).
    TInterpreterThread(InterpreterThreadContext context, interp::ProgramText program,
                       int32_t StartBlockRow);
    // A program shared with its owner (a large one's line index is not
    // copied); one that borrows its text needs it kept until this thread ends.
    TInterpreterThread(InterpreterThreadContext context,
                       std::shared_ptr<const interp::ProgramText> program, int32_t StartBlockRow);
    ~TInterpreterThread() override;

    // The code of the interpretation error that ended the run, 0 when none.
    int32_t FailedCode() const { return failedCode_; }
    // The tool in the spindle as this thread knows it.
    int32_t CurrentTool() const { return FCurrentTool; }

    void Execute() override;

private:
    void SynchInterpreterPosition() { steps_.SynchInterpreterPosition(); }
    bool SeekStartBlock();
    // False when the run ends before the approach (an aborted tool change).
    bool GotoStartBlock();
    // Carries out on the machine an automatic tool change of the skipped
    // lines; false when it was aborted.
    bool ChangeToSeekTool();
    bool DoToolChange() { return steps_.DoToolChange(); }
    bool IsQueueEmptyAndIdle() const { return steps_.IsQueueEmptyAndIdle(); }
    bool DoToolChangeAuto() {
        int32_t tool = FCurrentTool;
        const bool done = steps_.DoToolChangeAuto(tool, true);
        FCurrentTool = tool;
        return done;
    }
    // One pass of the main loop; false when the run ends.
    // Reads and executes the program's next line; false at the end of the
    // program or of the file, and after a failure (reported).
    bool runNextLine();
    bool step(size_t& waiting, uint32_t& lastYieldMs);
    bool start();
    void finish();

    InterpreterThreadContext ctx_;
    InterpreterRunSteps steps_;
    std::shared_ptr<const interp::ProgramText> program_;
    int32_t startBlockRow_;
    std::atomic<int32_t> FCurrentTool{0};
    std::atomic<int32_t> failedCode_{0};
};

} // namespace sparvel
