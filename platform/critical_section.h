#pragma once
// Locks shared between threads. Both are re-entrant on the owning thread, as the
// Windows critical sections the design relies on are: a routine holding coCCom may
// call another that takes it again.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace sparvel {

// A re-entrant lock that keeps its counters readable by any thread, so that the
// log line written at a bad exit can say who held the board lock and how deeply.
class TMyCriticalSection {
public:
    void Enter();
    bool TryEnter();
    void Leave();

    // Thread that owns the lock, or a default id when it is free.
    std::thread::id OwningThread() const { return owner_.load(); }
    // Nesting depth of the owner's Enter calls (0 when free).
    int32_t RecursionCount() const { return recursion_.load(); }
    // Enter calls that have not been matched by Leave, by all threads: a waiting
    // thread counts as well, which is what makes a deadlock visible in the log.
    int32_t LockCount() const { return lockCount_.load(); }

private:
    std::recursive_mutex mutex_; // the lock itself; the counters below describe it
    std::atomic<std::thread::id> owner_{};
    std::atomic<int32_t> recursion_{0};
    std::atomic<int32_t> lockCount_{0};
};

// The plain lock of the command queue. Re-entrant like its Windows counterpart.
class TCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// RAII holder for either lock.
template <class Lock> class LockGuard {
public:
    explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Enter(); }
    ~LockGuard() { lock_.Leave(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};

} // namespace sparvel
