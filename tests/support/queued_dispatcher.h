#pragma once
// The window's thread played by the test's: a worker's calls to it, waited
// for or only posted, run when the test pumps them, in the order they came,
// as the window's event loop serves them.

#include "platform/worker_thread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace sparvel::test_support {

// One worker thread hands its calls over here.
class QueuedDispatcher : public MainThreadDispatcher {
public:
    void invokeAndWait(const std::function<void()>& call) override {
        std::unique_lock lock(mutex_);
        const uint64_t ticket = ++queued_;
        calls_.push_back([&call] { call(); });
        changed_.wait(lock, [&] { return done_ >= ticket; });
    }
    void post(std::function<void()> call) override {
        std::lock_guard lock(mutex_);
        ++queued_;
        calls_.push_back(std::move(call));
    }
    // Runs the calls handed over so far, on the calling thread.
    void pump() {
        std::unique_lock lock(mutex_);
        for (size_t n = calls_.size(); n > 0 && !calls_.empty(); --n) {
            std::function<void()> call = std::move(calls_.front());
            calls_.pop_front();
            lock.unlock();
            call();
            lock.lock();
            ++done_;
            changed_.notify_all();
        }
    }
    // Calls handed over and not run yet.
    size_t waiting() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

private:
    std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::deque<std::function<void()>> calls_;
    uint64_t queued_ = 0, done_ = 0;
};

} // namespace sparvel::test_support
