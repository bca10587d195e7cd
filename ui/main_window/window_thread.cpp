/*
 * Runs a call on the thread that owns a QObject.
 */
#include "ui/main_window/window_thread.h"

#include <QMetaObject>
#include <QThread>

namespace sparvel {

bool onThreadOf(const QObject& context) {
    return QThread::currentThread() == context.thread();
}

void postTo(QObject& context, std::function<void()> call) {
    if (onThreadOf(context)) {
        call();
        return;
    }
    // Queued, so the caller returns at once without waiting for the call to run.
    QMetaObject::invokeMethod(&context, std::move(call), Qt::QueuedConnection);
}

} // namespace sparvel
