/*
 * Runs a worker's call on the thread of the context object, either waiting for it or only queueing
 * it.
 */
#include "platform/qt/qt_dispatcher.h"

#include <QMetaObject>
#include <QThread>

namespace sparvel {

void QtMainThreadDispatcher::invokeAndWait(const std::function<void()>& call) {
    if (QThread::currentThread() == context_->thread()) {
        call();
        return;
    }
    // Capturing `call` by reference holds because the blocking connection keeps the worker waiting
    // until the main thread has run it.
    QMetaObject::invokeMethod(context_, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void QtMainThreadDispatcher::post(std::function<void()> call) {
    QMetaObject::invokeMethod(context_, std::move(call), Qt::QueuedConnection);
}

} // namespace sparvel
