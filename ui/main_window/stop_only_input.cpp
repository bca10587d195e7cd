#include "ui/main_window/stop_only_input.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace sparvel {
namespace {

// What the operator does with the mouse, the keys, a touch or a pen, and
// what a drop or the window's close button sends; hovering is left alone.
bool operatorInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// `widget` or one inside it, across the windows it opened (menus, floating
// panels).
bool within(const QWidget* widget, const QWidget* outer) {
    for (; widget != nullptr; widget = widget->parentWidget())
        if (widget == outer)
            return true;
    return false;
}

} // namespace

StopOnlyInput::StopOnlyInput(QWidget& window, QWidget* box, QWidget* stopButton, QAction* stopAction)
    : window_(window), box_(box), stopButton_(stopButton), stopAction_(stopAction) {
    qApp->installEventFilter(this);
}

StopOnlyInput::~StopOnlyInput() {
    qApp->removeEventFilter(this);
}

bool StopOnlyInput::inWindow(QObject* target) const {
    if (const auto* widget = qobject_cast<QWidget*>(target))
        return within(widget, &window_);
    // A widget's window hands its input on to the widget, which is judged
    // then; the 3D view's surface is a window of its own inside the main
    // window, with no widget behind it.
    if (const auto* surface = qobject_cast<QWindow*>(target)) {
        if (surface->inherits("QWidgetWindow"))
            return false;
        for (const QWindow* w = surface; w != nullptr; w = w->parent())
            if (w == window_.windowHandle())
                return true;
        return false;
    }
    // The window's commands take their shortcuts themselves.
    for (const QObject* o = target; o != nullptr; o = o->parent())
        if (o == &window_)
            return true;
    return false;
}

bool StopOnlyInput::eventFilter(QObject* watched, QEvent* event) {
    if (!operatorInput(event->type()))
        return false;
    if (const auto* widget = qobject_cast<QWidget*>(watched)) {
        if ((box_ && within(widget, box_)) || (stopButton_ && within(widget, stopButton_)))
            return false;
    }
    if (watched == stopAction_ && event->type() == QEvent::Shortcut)
        return false;
    return inWindow(watched);
}

} // namespace sparvel
