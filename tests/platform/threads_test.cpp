/*
 * Tests a reentrant critical section and a worker thread base class. The critical-section tests
 * read its owner, recursion and lock counters through nested LockGuards, while a second thread
 * waits, and with eight threads contending. The worker tests subclass WorkerThread with a loop
 * that counts passes and hands a lambda to Synchronize. The lambda runs either on the test thread,
 * through a pumped MainThreadDispatcher, or on the worker itself when no dispatcher is given.
 * CountingThread's destructor terminates and waits, so a failing test never leaves the thread
 * running.
 */
#include "platform/critical_section.h"
#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace sparvel;

// Two nested guards on one thread must not deadlock. Each guard adds one to both counters, and
// leaving both returns the section to no owner and zero counts.
TEST(TMyCriticalSection, IsReentrantAndExposesItsCounters) {
    TMyCriticalSection cs;
    EXPECT_EQ(cs.RecursionCount(), 0);
    EXPECT_EQ(cs.LockCount(), 0);
    EXPECT_EQ(cs.OwningThread(), std::thread::id{});
    {
        LockGuard outer(cs);
        LockGuard inner(cs);
        EXPECT_EQ(cs.OwningThread(), std::this_thread::get_id());
        EXPECT_EQ(cs.RecursionCount(), 2);
        EXPECT_EQ(cs.LockCount(), 2);
    }
    EXPECT_EQ(cs.RecursionCount(), 0);
    EXPECT_EQ(cs.LockCount(), 0);
    EXPECT_EQ(cs.OwningThread(), std::thread::id{});
}

TEST(TMyCriticalSection, AWaitingThreadShowsInTheLockCountAndOwnerStaysPut) {
    TMyCriticalSection cs;
    cs.Enter();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EXPECT_FALSE(cs.TryEnter());
        LockGuard g(cs);
        entered = true;
    });
    // LockCount counts waiting threads as well as the owner's entries. Reaching 2 therefore means
    // this thread's one entry plus the other thread blocked in its guard.
    while (cs.LockCount() < 2)
        std::this_thread::yield();
    EXPECT_EQ(cs.OwningThread(), std::this_thread::get_id());
    EXPECT_FALSE(entered.load());
    cs.Leave();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(cs.LockCount(), 0);
}

TEST(TMyCriticalSection, SerialisesManyThreads) {
    TMyCriticalSection cs;
    long counter = 0; // guarded by cs
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                LockGuard g(cs);
                // The second guard sends every increment through the recursive path as well. Eight
                // threads times 10000 gives 80000 only if no increment is lost.
                LockGuard again(cs);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

namespace {

class CountingThread : public WorkerThread {
public:
    using WorkerThread::WorkerThread;
    ~CountingThread() override {
        Terminate();
        WaitFor();
    }
    std::atomic<int> passes{0};
    std::atomic<int> synchronised{0};
    std::thread::id syncThread;

protected:
    void Execute() override {
        while (!Terminated()) {
            ++passes;
            Synchronize([this] {
                ++synchronised;
                syncThread = std::this_thread::get_id();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

// Runs each handed-over call on the thread that pumps it, like the GUI's queue.
class PumpedDispatcher : public MainThreadDispatcher {
public:
    // The caller's function is published by address, which stays valid because this method returns
    // only after pump has run the call and cleared pending_.
    void invokeAndWait(const std::function<void()>& call) override {
        std::unique_lock lock(m_);
        pending_ = &call;
        cv_.notify_all();
        cv_.wait(lock, [&] { return pending_ == nullptr; });
    }
    // Runs pending calls until `until` is true.
    void pump(const std::function<bool()>& until) {
        std::unique_lock lock(m_);
        while (!until()) {
            // Waiting at most 1 ms at a time makes `until` get rechecked even when no call
            // arrives, for example when the worker ends without another Synchronize.
            if (cv_.wait_for(lock, std::chrono::milliseconds(1), [&] { return pending_ != nullptr; })) {
                (*pending_)();
                pending_ = nullptr;
                cv_.notify_all();
            }
        }
    }

private:
    std::mutex m_; // guards pending_
    std::condition_variable cv_;
    const std::function<void()>* pending_ = nullptr;
};

} // namespace

TEST(WorkerThread, RunsUntilTerminatedAndHandsCallsToTheMainThread) {
    PumpedDispatcher dispatcher;
    CountingThread thread(dispatcher);
    thread.Start();
    dispatcher.pump([&] { return thread.synchronised.load() >= 5; });
    thread.Terminate();
    // The worker may be blocked inside Synchronize when Terminate is called. Pumping must go on
    // until it finishes, or WaitFor would never return.
    dispatcher.pump([&] { return thread.Finished(); });
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_GE(thread.passes.load(), 5);
    EXPECT_EQ(thread.syncThread, std::this_thread::get_id());
}

TEST(WorkerThread, DirectDispatcherRunsOnTheWorker) {
    CountingThread thread;
    thread.Start();
    while (thread.synchronised.load() < 3)
        std::this_thread::yield();
    thread.Terminate();
    thread.WaitFor();
    EXPECT_NE(thread.syncThread, std::this_thread::get_id());
    thread.WaitFor(); // a second wait is harmless
}
