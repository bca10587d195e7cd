#pragma once
// Waits for what the event loop and other threads bring about, handling the
// window's events meanwhile.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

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

// Handles events until those posted before the call are handled: the queued
// calls and zero-time timers an act leaves behind (they run in the order they
// were posted), and the widgets it left to delete. False when that took longer
// than `limitMs`.
inline bool postedEventsHandled(int limitMs = 5000) {
    auto reached = std::make_shared<bool>(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [reached] { *reached = true; });
    const bool handled = eventuallyWithEvents([&] { return *reached; }, limitMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return handled;
}

// Shows `window` and handles events until the window system shows it, then
// lays out what its showing asked for: geometry read next is what the
// operator sees. False when it was not shown within `limitMs`.
inline bool showSettled(QWidget& window, int limitMs = 5000) {
    window.show();
    const bool exposed = eventuallyWithEvents(
        [&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); },
        limitMs);
    return postedEventsHandled(limitMs) && exposed;
}

// Resizes the shown `window` and handles events until the window system gave
// it that size, then lays it out. False when that took longer than `limitMs`.
inline bool resizeSettled(QWidget& window, QSize size, int limitMs = 5000) {
    window.resize(size);
    const bool resized = eventuallyWithEvents(
        [&] { return window.windowHandle() != nullptr && window.windowHandle()->size() == size; },
        limitMs);
    return postedEventsHandled(limitMs) && resized;
}

// Runs `act` once `ready` holds, looked at every few milliseconds by a timer:
// an act that has to happen inside an event loop the code under test runs
// itself (a compile the window waits for, a modal dialog), where the test's
// own code cannot. Nothing runs once this is destroyed.
class ActWhenReady {
public:
    ActWhenReady(std::function<bool()> ready, std::function<void()> act) {
        QObject::connect(&timer_, &QTimer::timeout,
                         [this, ready = std::move(ready), act = std::move(act)] {
                             if (!ready())
                                 return;
                             timer_.stop();
                             act();
                         });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

} // namespace sparvel::test_support
