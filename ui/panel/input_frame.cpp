/*
 * Draws the LEDs that inputLeds lays out, each with its translated label to its left. It keeps the
 * last list and repaints only when a picture or the language changes.
 */
#include "ui/panel/input_frame.h"

#include "platform/translation.h"
#include "ui/panel/panel_pictures.h"

#include <QEvent>
#include <QPainter>

namespace sparvel {

namespace {

constexpr int kLedSize = 16;

} // namespace

InputFrame::InputFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame11"));
    // Starts with the disconnected pictures, so the first setInputs compares against a full list
    // of 18.
    leds_ = inputLeds({}, 0, 0, false);
}

void InputFrame::setInputs(const InputBits& bits, uint8_t HomeOpt, uint8_t CtrlInOpt,
                           bool connected) {
    std::vector<InputLed> next = inputLeds(bits, HomeOpt, CtrlInOpt, connected);
    // Only the pictures are compared, since labels and positions come from the same fixed table on
    // each call; identical lists skip the repaint.
    const bool same =
        std::equal(next.begin(), next.end(), leds_.begin(), leds_.end(),
                   [](const InputLed& a, const InputLed& b) { return a.image == b.image; });
    leds_ = std::move(next);
    if (!same)
        update();
}

QSize InputFrame::sizeHint() const {
    return {230, 205};
}

void InputFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int textHeight = fontMetrics().height();
    for (const InputLed& led : leds_) {
        p.drawPixmap(led.x, led.y, smallLedPicture(led.image, kLedSize));
        // The labels stand to the left of their LEDs.
        const QString label = QString::fromStdString(translate(led.label));
        const int w = fontMetrics().horizontalAdvance(label);
        // The text box ends 4 pixels left of the LED and is centred on its 16-pixel height.
        p.drawText(QRect(led.x - w - 4, led.y + (kLedSize - textHeight) / 2, w, textHeight),
                   Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

void InputFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace sparvel
