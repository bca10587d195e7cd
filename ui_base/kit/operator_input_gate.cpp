#include "ui_base/kit/operator_input_gate.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace sparvel {
namespace {

// What the operator does with the mouse, the keys, a touch or a pen, a drop,
// and a click on a window's close box.
bool operatorInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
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

} // namespace

void OperatorInputGate::open() {
    if (!open_)
        qApp->installEventFilter(this);
    open_ = true;
}

void OperatorInputGate::close() {
    if (open_)
        qApp->removeEventFilter(this);
    open_ = false;
}

bool OperatorInputGate::eventFilter(QObject* target, QEvent* event) {
    if (!operatorInput(event->type()))
        return false;
    // A close the program makes goes ahead; only the operator's is held.
    if (event->type() == QEvent::Close && !event->spontaneous())
        return false;
    // A widget's window hands the input on to the widget under it, which is
    // judged then (held here, a click on Stop would never reach it).
    if (const auto* window = qobject_cast<QWindow*>(target); window != nullptr && window->inherits("QWidgetWindow"))
        return false;
    if (QApplication::activeModalWidget() != nullptr || takes_(target))
        return false;
    event->ignore(); // a close refused, not done
    return true;
}

} // namespace sparvel
