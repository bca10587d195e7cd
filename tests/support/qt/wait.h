#pragma once
// Waits for what the event loop and other threads bring about, handling the
// window's events meanwhile.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace sparvel::test_support {

// True once `done` holds; false when `limitMs` passed first.
inline bool eventuallyWithEvents(const std::function<bool()>& done, int limitMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Handles events for `ms` milliseconds.
inline void pumpEvents(int ms) {
    eventuallyWithEvents([] { return false; }, ms);
}

} // namespace sparvel::test_support
