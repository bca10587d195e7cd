/*
 * Shows one message at a time on a filled label and keeps its background, so a board error is
 * cleared only while still on show: showBoardError arms it, a reported disconnect marks it lost,
 * and the next reported connection clears it once.
 */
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

void MessageBar::showMessage(const QString& text, const QColor& backg) {
    background_ = backg;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backg);
    setPalette(pal);
    setText(text);
    // A long message is cut at the bar's end: the whole of it on hovering.
    setToolTip(text);
}

void MessageBar::showBoardError(const QString& text) {
    showError(text);
    boardError_ = text;
    lostSinceBoardError_ = false;
}

void MessageBar::boardConnection(bool connected) {
    if (!connected) {
        lostSinceBoardError_ = !boardError_.isEmpty();
        return;
    }
    if (!lostSinceBoardError_)
        return;
    // Text and red background must both match, so a message that replaced the error stays.
    if (text() == boardError_ && background_ == errorColour())
        showInfo(QString());
    boardError_.clear();
    lostSinceBoardError_ = false;
}

} // namespace sparvel
