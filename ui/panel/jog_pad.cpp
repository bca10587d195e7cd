/*
 * Paints the jog pad from JogButtons' shifted polygons and turns a left press on a key into
 * jogStarted with that key's axis and direction, and the end of the press into jogStopped.
 * pressedKey_ holds the key whose jog runs. Release, hiding and disabling all end it through
 * endPress, because a hidden or disabled pad gets no release.
 */
#include "ui/panel/jog_pad.h"

#include "ui/panel/held_control.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

namespace sparvel {

JogPad::JogPad(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JogImage"));
    setMouseTracking(true);
    setMinimumSize(kJogPadLayout, kJogPadLayout);
    // The key areas follow the width: set now, and again on every resize.
    keys_.InitJogBM(width());
    holdToJog(*this);
}

void JogPad::resizeEvent(QResizeEvent* event) {
    keys_.InitJogBM(width());
    QWidget::resizeEvent(event);
}

void JogPad::releasePad() {
    keys_.JogMouseUp();
    update();
}

void JogPad::mousePressEvent(QMouseEvent* event) {
    // No new jog while jogging_ is set or while the pad is disabled.
    if (event->button() != Qt::LeftButton || jogging_ || !isEnabled())
        return;
    const QPointF at = event->position();
    pressedKey_ = keys_.JogMouseDown(at.x(), at.y());
    update();
    // A press between the keys still repaints but starts no jog.
    if (pressedKey_ >= 0) {
        const JogMotion m = jogMotionOf(pressedKey_);
        emit jogStarted(m.axis, m.dir);
    }
}

void JogPad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        endPress();
}

void JogPad::endPress() {
    if (pressedKey_ < 0)
        return;
    const JogMotion m = jogMotionOf(pressedKey_);
    // Cleared before the signal, so a later release, hide or disable finds no key and emits
    // nothing a second time.
    pressedKey_ = -1;
    emit jogStopped(m.axis, m.dir);
}

void JogPad::hideEvent(QHideEvent* event) {
    // A hidden pad gets no release: the jog it started ends now.
    endPress();
    QWidget::hideEvent(event);
}

void JogPad::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // A held key counts as jogging here, so hover cannot replace the pressed picture.
    if (keys_.MoveOnButton(at.x(), at.y(), jogging_ || pressedKey_ >= 0))
        update();
}

void JogPad::leaveEvent(QEvent* event) {
    // Far outside every key: the hover ends.
    if (keys_.MoveOnButton(-1000, -1000, jogging_ || pressedKey_ >= 0))
        update();
    QWidget::leaveEvent(event);
}

void JogPad::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        update();
    // A disabled pad gets no release either.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        endPress();
    QWidget::changeEvent(event);
}

void JogPad::paintEvent(QPaintEvent*) {
    // Labels are translated at each paint, which is why a language change needs only update.
    const QString labels[kJogKeyCount] = {tr("Y+"), tr("Y-"), tr("X+"),
                                          tr("X-"), tr("Z+"), tr("Z-")};
    const JogPicture picture = keys_.picture();
    const bool enabled = isEnabled();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < kJogKeyCount; ++k) {
        QPolygonF polygon;
        for (const PadPoint& point : keys_.polygons()[static_cast<std::size_t>(k)])
            polygon << QPointF(point.x, point.y);
        QColor face(170, 180, 195);
        // The disabled grey overrides the pressed and hover colours.
        if (!enabled)
            face = QColor(200, 200, 200);
        else if (picture == pressedPicture(k))
            face = QColor(40, 90, 170);
        else if (picture == hoverPicture(k))
            face = QColor(120, 170, 230);
        p.setPen(QPen(face.darker(160), 1.5));
        p.setBrush(face);
        p.drawPolygon(polygon);
        p.setPen(picture == pressedPicture(k) ? Qt::white : Qt::black);
        const QRectF box = polygon.boundingRect();
        p.drawText(box, Qt::AlignCenter, labels[k]);
    }
}

} // namespace sparvel
