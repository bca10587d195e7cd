#include "ui/panel/held_control.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace sparvel {

namespace {

class DoubleClickGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        // The press that made the toolkit see a double-click carries its mark.
        return event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->flags().testFlag(Qt::MouseEventCreatedDoubleClick);
    }
};

} // namespace

void holdToJog(QWidget& control) {
    control.installEventFilter(new DoubleClickGuard(&control));
}

} // namespace sparvel
