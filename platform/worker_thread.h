#pragma once
// Worker threads: a base with an overridable Execute and a terminate flag, and
// the hand-over of a call to the main thread, waited for or only queued.

#include "platform/clock.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace sparvel {

// Runs a call on the main thread and returns when it has run, or queues it
// there and returns at once. The GUI provides one that queues the call to the
// Qt event loop; headless code and tests use DirectDispatcher, which runs it
// on the calling thread.
class MainThreadDispatcher {
public:
    virtual ~MainThreadDispatcher() = default;
    virtual void invokeAndWait(const std::function<void()>& call) = 0;
    // Queues `call` behind the main thread's other work and returns without
    // waiting; calls posted by one thread run in the order they were posted.
    // A dispatcher that cannot queue runs it as invokeAndWait does.
    virtual void post(std::function<void()> call) { invokeAndWait(call); }
};

class DirectDispatcher final : public MainThreadDispatcher {
public:
    void invokeAndWait(const std::function<void()>& call) override { call(); }
};

DirectDispatcher& directDispatcher();

class WorkerThread {
public:
    explicit WorkerThread(MainThreadDispatcher& dispatcher = directDispatcher())
        : dispatcher_(dispatcher) {}
    // Joins the thread. A derived class whose Execute uses its own members must
    // call Terminate() and WaitFor() in its own destructor, before they go away.
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Start();
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    // True once Execute has returned.
    bool Finished() const { return finished_.load(); }
    bool Started() const { return thread_.joinable(); }
    // Blocks until Execute has returned. Safe to call more than once.
    void WaitFor();

protected:
    virtual void Execute() = 0;
    // Sleeps `ms` in short slices and returns early once told to terminate, so
    // that a thread resting between passes ends at once when asked.
    void pauseMs(Clock& clock, uint32_t ms);
    // Runs `call` on the main thread and waits for it.
    void Synchronize(const std::function<void()>& call) { dispatcher_.invokeAndWait(call); }
    // Queues `call` to the main thread and goes on at once.
    void Post(std::function<void()> call) { dispatcher_.post(std::move(call)); }

private:
    MainThreadDispatcher& dispatcher_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
};

} // namespace sparvel
