#pragma once
// While the window's thread serves its events from inside a long act of its
// own (a large program being read behind its box, then put into the editor),
// the operator may do one thing in the window: stop the machine. A modal box
// would swallow that click with every other; this filter drops the operator's
// input to the window instead, but lets through what reaches the Stop
// button, the Stop command's shortcut, and the act's box, if it shows one.

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace sparvel {

class StopOnlyInput final : public QObject {
public:
    // Filters the application's events for as long as it lives.
    StopOnlyInput(QWidget& window, QWidget* box, QWidget* stopButton, QAction* stopAction);
    ~StopOnlyInput() override;
    StopOnlyInput(const StopOnlyInput&) = delete;
    StopOnlyInput& operator=(const StopOnlyInput&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(QObject* target) const;

    QWidget& window_;
    QPointer<QWidget> box_;
    QPointer<QWidget> stopButton_;
    QPointer<QAction> stopAction_;
};

} // namespace sparvel
