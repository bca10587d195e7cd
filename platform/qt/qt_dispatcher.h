#pragma once
// The hand-over of a worker thread's call to the Qt event loop: the worker
// waits until the main thread has run it, or only queues it (post). On the
// main thread itself a waited-for call runs at once, so a main-thread caller
// can never wait on its own queue.

#include "platform/worker_thread.h"

#include <QObject>

namespace sparvel {

class QtMainThreadDispatcher final : public MainThreadDispatcher {
public:
    // `context` lives on the main thread and outlives every worker that uses
    // this dispatcher.
    explicit QtMainThreadDispatcher(QObject* context) : context_(context) {}
    void invokeAndWait(const std::function<void()>& call) override;
    void post(std::function<void()> call) override;

private:
    QObject* context_;
};

} // namespace sparvel
