#include "ui_base/kit/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace sparvel {

namespace {

// A control whose value the wheel would change. A scroll bar only scrolls.
bool turnsByWheel(const QObject* object) {
    if (qobject_cast<const QScrollBar*>(object) != nullptr)
        return false;
    return qobject_cast<const QComboBox*>(object) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(object) != nullptr ||
           qobject_cast<const QAbstractSlider*>(object) != nullptr;
}

// The toolkit hands the focus to a control of "wheel focus" before the wheel
// itself arrives, which would let the very turn that should only scroll take
// it: such a control takes the focus from a click or Tab only.
void noFocusByWheel(QWidget& control) {
    if (control.focusPolicy() == Qt::WheelFocus)
        control.setFocusPolicy(Qt::StrongFocus);
}

constexpr const char* kGuardName = "wheelGuard";

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Every event of the program passes here: the cheap test first.
        if ((type != QEvent::Polish && type != QEvent::Wheel) || !turnsByWheel(watched))
            return false;
        auto* control = static_cast<QWidget*>(watched);
        if (type == QEvent::Polish)
            noFocusByWheel(*control);
        if (type == QEvent::Wheel && !control->hasFocus()) {
            // Refused here, the wheel goes on to the control's parents.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void installWheelGuard(QApplication& app) {
    if (app.findChild<QObject*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* guard = new WheelGuard(&app);
    guard->setObjectName(QLatin1String(kGuardName));
    app.installEventFilter(guard);
    // The controls made and polished before.
    for (QWidget* widget : QApplication::allWidgets())
        if (turnsByWheel(widget))
            noFocusByWheel(*widget);
}

} // namespace sparvel
