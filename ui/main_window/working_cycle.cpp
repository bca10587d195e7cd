/*
 * Repeats the program run FCycles times, each started on the main thread and polled until it ends.
 */
#include "ui/main_window/working_cycle.h"

namespace sparvel {

TCycleThread::TCycleThread(CycleContext context, int32_t cycles, MainThreadDispatcher& dispatcher)
    : WorkerThread(dispatcher), ctx_(std::move(context)), FCycles(cycles) {}

TCycleThread::~TCycleThread() {
    // Flags the thread so no further run starts, then joins it.
    Terminate();
    WaitFor();
}

void TCycleThread::Execute() {
    using CS = TControllerStatus;
    ctx_.setCycleStarted(true);
    while (FCycles > 0 && !Terminated()) {
        Synchronize(ctx_.RunProcess);
        if (!ctx_.Running())
            break;
        while (ctx_.Running()) {
            ctx_.clock.sleepMs(kCyclePollMs);
            const CS state = ctx_.boardState();
            // The inner wait still lasts until this run ends; only the later runs are cancelled.
            if (state == CS::csStop || state == CS::csStopPause || state == CS::csLimit)
                Terminate();
        }
        --FCycles;
    }
    ctx_.setCycleStarted(false);
}

} // namespace sparvel
