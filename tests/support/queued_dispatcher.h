#pragma once
// The window's thread played by the test's: a worker's calls to it wait until
// the test pumps them, as the window's event loop serves them.

#include "platform/worker_thread.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace sparvel::test_support {

// One worker thread hands its calls over here and waits for each.
class QueuedDispatcher : public MainThreadDispatcher {
public:
    void invokeAndWait(const std::function<void()>& call) override {
        std::unique_lock lock(mutex_);
        const uint64_t ticket = ++queued_;
        pending_ = &call;
        changed_.notify_all();
        changed_.wait(lock, [&] { return done_ >= ticket; });
    }
    // Runs the call waiting, if any, on the calling thread.
    void pump() {
        std::unique_lock lock(mutex_);
        if (pending_) {
            const std::function<void()>* call = std::exchange(pending_, nullptr);
            lock.unlock();
            (*call)();
            lock.lock();
            ++done_;
            changed_.notify_all();
        }
    }

private:
    std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    const std::function<void()>* pending_ = nullptr;
    uint64_t queued_ = 0, done_ = 0;
};

} // namespace sparvel::test_support
