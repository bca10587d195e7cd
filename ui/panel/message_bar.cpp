#include "ui/panel/message_bar.h"

namespace sparvel {

MessageBar::MessageBar(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("MsgBar"));
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    background_ = buttonFaceColour();
}

QColor MessageBar::buttonFaceColour() const {
    return palette().color(QPalette::Button);
}

void MessageBar::SetMsgBar(const QString& text, const QColor& backg) {
    background_ = backg;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backg);
    setPalette(pal);
    setText(text);
}

} // namespace sparvel
