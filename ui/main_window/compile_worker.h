#pragma once
// Runs a compile on a thread of its own, so that the window goes on painting
// and hears the operator's Stop or Escape while a long program is read. The
// window waits for the result with its events handled (`wait`), so callers
// still get the compile's result where they asked for it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace sparvel {

class CompileWorker {
public:
    CompileWorker() = default;
    ~CompileWorker();
    CompileWorker(const CompileWorker&) = delete;
    CompileWorker& operator=(const CompileWorker&) = delete;

    // Runs `job` on the worker's thread and returns its result once it has
    // ended, calling `pump` (the window's events) between short waits. Not
    // re-entrant: a `pump` that starts another compile is a fault.
    int32_t run(const std::function<int32_t()>& job, const std::function<void()>& pump);

    // A compile is under way (the window's own thread asks).
    bool running() const { return running_; }

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    bool running_ = false;
};

} // namespace sparvel
