/*
 * Runs a derived class's Execute on its own thread; Terminate sets a flag that Execute and pauseMs
 * poll, and finished_ is set once Execute returns.
 */
#include "worker_thread.h"

#include <algorithm>

namespace sparvel {

DirectDispatcher& directDispatcher() {
    static DirectDispatcher dispatcher;
    return dispatcher;
}

WorkerThread::~WorkerThread() {
    Terminate();
    WaitFor();
}

void WorkerThread::Start() {
    // Start does nothing while the thread is still joinable, even after Execute has returned.
    if (thread_.joinable())
        return;
    terminated_.store(false);
    finished_.store(false);
    thread_ = std::thread([this] {
        Execute();
        finished_.store(true);
    });
}

void WorkerThread::pauseMs(Clock& clock, uint32_t ms) {
    constexpr uint32_t kSliceMs = 10;
    const uint32_t start = clock.tickCountMs();
    while (!Terminated()) {
        const uint32_t slept = elapsedMs(start, clock.tickCountMs());
        if (slept >= ms)
            return;
        clock.sleepMs(std::min(kSliceMs, ms - slept));
    }
}

void WorkerThread::WaitFor() {
    // Joining from the worker itself would deadlock, so a call made inside Execute returns without
    // waiting.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace sparvel
