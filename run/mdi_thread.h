#pragma once
// TLineInterpreterThread: runs the one line typed in the MDI box in imExecute
// on the interpreter state the last preview or line left, waits for a probe
// move and resynchronises, carries out an automatic tool change (a manual one
// is not done from MDI), and tells its run thread that no more records come.

#include "platform/worker_thread.h"
#include "run/run_steps.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace sparvel {

class TLineInterpreterThread : public WorkerThread {
public:
    TLineInterpreterThread(InterpreterThreadContext context, std::string MDI);
    ~TLineInterpreterThread() override;

    int32_t FailedCode() const { return failedCode_; }
    int32_t CurrentTool() const { return FCurrentTool; }

    void Execute() override;

private:
    InterpreterThreadContext ctx_;
    InterpreterRunSteps steps_;
    std::string MDI_;
    std::atomic<int32_t> FCurrentTool{0};
    std::atomic<int32_t> failedCode_{0};
};

} // namespace sparvel
