/*
 * Builds a framed note in tooltip colours that watches every event of the application. On the
 * first mouse press or key press anywhere, the note stops filtering, hides and schedules its own
 * deletion. showMessageHint reuses a note of the same owner only while it is still visible.
 */
#include "ui_base/kit/message_hint.h"

#include <QApplication>
#include <QEvent>

namespace sparvel {

MessageHint::MessageHint(QWidget* owner, const QString& text)
    : QLabel(text, owner, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("ProgramHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setMargin(8);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 225));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    // Filtering the whole application, not just the note, is what lets a click or key in any
    // window end it.
    QApplication::instance()->installEventFilter(this);
}

bool MessageHint::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
        QApplication::instance()->removeEventFilter(this);
        hide();
        deleteLater();
        break;
    default:
        break;
    }
    // Nothing is consumed here, so the click or key that ends the note still reaches its target
    // and does its usual work.
    return QLabel::eventFilter(watched, event);
}

MessageHint* showMessageHint(QWidget* owner, QPoint globalPos, const QString& text) {
    MessageHint* hint = nullptr;
    // A hidden note has already ended and only awaits deletion, so it is skipped and a new one is
    // made.
    for (MessageHint* shown : owner->findChildren<MessageHint*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown->isVisible())
            hint = shown;
    if (hint == nullptr)
        hint = new MessageHint(owner, text);
    else
        hint->setText(text);
    hint->adjustSize();
    hint->move(globalPos);
    hint->show();
    hint->raise();
    return hint;
}

} // namespace sparvel
