#pragma once
// TFrame1: the board's inputs as LEDs with their labels, for the
// configuration window's inputs and outputs page. It draws what it was last
// given; it never reads the board.

#include "ui/panel/input_leds.h"

#include <QWidget>

namespace sparvel {

class InputFrame : public QWidget {
    Q_OBJECT
public:
    explicit InputFrame(QWidget* parent = nullptr);

    // The input bytes of the status record, the normally-closed masks of the
    // configuration (HomeOpt, CtrlInOpt) and whether a board is connected.
    void setInputs(const InputBits& bits, uint8_t HomeOpt, uint8_t CtrlInOpt, bool connected);
    const std::vector<InputLed>& leds() const { return leds_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<InputLed> leds_;
};

} // namespace sparvel
