/*
 * Draws the panel's pictures with QPainter onto transparent pixmaps instead of loading them.
 * roundLight gives either a shaded disc or an outline-only disc, and the small LEDs use it.
 * outputButtonIcon draws a rounded face with a symbol for each output, and adds a paler disabled
 * picture when the button is lit.
 */
#include "ui/panel/panel_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace sparvel {

namespace {

// The disc is inset by one pixel so its antialiased edge is not clipped. The gradient's centre
// sits up and left of the middle by size/6 (2 px at size 12), which gives a highlight.
QPixmap roundLight(const QColor& colour, int size, bool outlineOnly = false) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, size - 2, size - 2);
    if (outlineOnly) {
        p.setPen(QPen(colour, 1.5));
        p.setBrush(Qt::NoBrush);
    } else {
        QRadialGradient g(r.center() - QPointF(size / 6.0, size / 6.0), size / 1.5);
        g.setColorAt(0, colour.lighter(150));
        g.setColorAt(1, colour.darker(130));
        p.setPen(QPen(colour.darker(200), 1));
        p.setBrush(g);
    }
    p.drawEllipse(r);
    return pixmap;
}

} // namespace

// Any image other than 0 or 1 takes the default case: a grey outline with no fill.
QPixmap smallLedPicture(int image, int size) {
    switch (image) {
    case 0:
        return roundLight(QColor(0, 70, 0), size);
    case 1:
        return roundLight(QColor(40, 240, 40), size);
    default:
        return roundLight(QColor(150, 150, 150), size, true);
    }
}

QIcon outputButtonIcon(OutputButton button, bool lit) {
    constexpr int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor face = lit ? QColor(60, 200, 60) : QColor(150, 150, 150);
    p.setPen(QPen(face.darker(180), 1.5));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), 5, 5);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    // Symbols are drawn inside a square inset 9 px from each side, 14 by 14 at size 32.
    const QRectF inner(9, 9, size - 18, size - 18);
    switch (button) {
    case OutputButton::CW:
    case OutputButton::CCW: { // a turning arrow
        const bool cw = button == OutputButton::CW;
        // Qt angles are in sixteenths of a degree, so 90*16 starts both arcs at the top. A
        // negative span sweeps clockwise, and the arrowhead sits at that start point.
        p.drawArc(inner, cw ? 90 * 16 : 90 * 16, cw ? -270 * 16 : 270 * 16);
        const QPointF tip(inner.center().x(), inner.top());
        const double d = cw ? -4 : 4;
        p.drawLine(tip, tip + QPointF(d, -3));
        p.drawLine(tip, tip + QPointF(d, 3));
        break;
    }
    case OutputButton::Flood:
    case OutputButton::Mist: { // a drop, or a spray of dots
        if (button == OutputButton::Flood) {
            QPainterPath drop;
            drop.moveTo(inner.center().x(), inner.top());
            drop.cubicTo(inner.right() + 2, inner.bottom(), inner.left() - 2, inner.bottom(),
                         inner.center().x(), inner.top());
            p.drawPath(drop);
        } else {
            p.setBrush(Qt::black);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    p.drawEllipse(QPointF(inner.left() + 2 + 5 * i, inner.top() + 2 + 5 * j), 1, 1);
        }
        break;
    }
    case OutputButton::THC: // a flame-like peak
        p.drawLine(QPointF(inner.left(), inner.bottom()), QPointF(inner.center().x(), inner.top()));
        p.drawLine(QPointF(inner.center().x(), inner.top()),
                   QPointF(inner.right(), inner.bottom()));
        break;
    default: { // auxiliary output n: n small bars
        // n counts from Aux1 by enum value (Aux3 gives 3). Bars are 4 px apart with four to a row;
        // the fifth and later bars go in a second row below the centre.
        const int n = static_cast<int>(button) - static_cast<int>(OutputButton::Aux1) + 1;
        for (int i = 0; i < n; ++i) {
            const double x = inner.left() + (i % 4) * 4;
            const double y = i < 4 ? inner.top() : inner.center().y() + 1;
            p.drawLine(QPointF(x, y), QPointF(x, y + inner.height() / 2 - 2));
        }
        break;
    }
    }
    p.end();
    QIcon icon(pixmap);
    if (lit) {
        // Buttons are disabled while a program runs, and the toolkit's greyed
        // picture of a lit button looks like the unlit one: the output the
        // board has on would not show (nor blink). A disabled lit button keeps
        // its colour, only paler.
        QPixmap pale(pixmap.size());
        pale.fill(Qt::transparent);
        QPainter fade(&pale);
        // The lit picture is drawn at 60 percent opacity. Unlit icons get no Disabled entry, so
        // they keep the toolkit's own greyed picture.
        fade.setOpacity(0.6);
        fade.drawPixmap(0, 0, pixmap);
        fade.end();
        icon.addPixmap(pale, QIcon::Disabled);
    }
    return icon;
}

} // namespace sparvel
