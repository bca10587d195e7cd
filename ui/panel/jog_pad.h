#pragma once
// jogPad: the six-key jog pad. A left press on a key starts a jog of its
// axis and direction, the release ends it; moving over the pad highlights the
// key under the mouse. The jog itself is the main window's: the pad only says
// which key the operator pressed and released. A jog it started is always
// stopped, also when the pad is disabled or hidden before the release.

#include "ui/panel/jog_buttons.h"

#include <QWidget>

namespace sparvel {

class JogPad : public QWidget {
    Q_OBJECT
public:
    explicit JogPad(QWidget* parent = nullptr);

    const JogButtons& keys() const { return keys_; }
    QSize sizeHint() const override { return {kJogPadLayout, kJogPadLayout}; }

public slots:
    // The main window's Jogging flag: while a jog is held, presses are ignored
    // and the pad does not follow the mouse.
    void setJogging(bool jogging) { jogging_ = jogging; }
    // Back to the idle picture (JogMouseUp), when a jog start or stop is done.
    void releasePad();

signals:
    // axis 0 X, 1 Y, 2 Z; dir +1 or -1.
    void jogStarted(int axis, int dir);
    void jogStopped(int axis, int dir);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The press under way ends: its jog is stopped.
    void endPress();

    JogButtons keys_;
    bool jogging_ = false;
    int pressedKey_ = -1; // key of the press under way, -1 for none
};

} // namespace sparvel
