#pragma once
// TCycleThread: a working cycle runs the loaded program several times in a
// row. Each run is started on the main thread exactly as the operator's Run
// would, and the thread waits for it to end. The cycle ends after the runs
// asked for, when a run does not start, or when the board stops, is stopped
// with a pause or hits a limit during a run (that run is waited for first).
// The main window owns the thread: one cycle at a time, ended with the window.

#include "controller_library/MorvaneController.h"
#include "platform/clock.h"
#include "platform/worker_thread.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace sparvel {

inline constexpr uint32_t kCyclePollMs = 100;

struct CycleContext {
    // On the main thread: the Run command; then the count of runs started grows.
    std::function<void()> RunProcess;
    // Any thread: a program run is under way; the board's state.
    std::function<bool()> Running;
    std::function<TControllerStatus()> boardState;
    // The cycle has started or ended (CycleStarted), and the first tool's
    // measurement is to be taken again.
    std::function<void(bool)> setCycleStarted;
    Clock& clock;
};

class TCycleThread final : public WorkerThread {
public:
    TCycleThread(CycleContext context, int32_t cycles,
                 MainThreadDispatcher& dispatcher = directDispatcher());
    ~TCycleThread() override;

    void Execute() override;

private:
    CycleContext ctx_;
    int32_t FCycles;
};

} // namespace sparvel
