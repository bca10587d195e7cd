/*
 * Paints one status light as a shaded disc. The image number picks the colour pair and whether the
 * light is lit, and setImage repaints only when that number changes.
 */
#include "ui/main_window/status_light.h"

#include <QPainter>
#include <QRadialGradient>

namespace sparvel {

StatusLight::StatusLight(QWidget* parent) : QWidget(parent) {
    setMinimumSize(18, 18);
}

void StatusLight::setImage(int index) {
    if (index == image_)
        return;
    image_ = index;
    update();
}

void StatusLight::paintEvent(QPaintEvent*) {
    QColor colour;
    // Odd numbers are lit: 3 is orange and lit, 2 is orange and unlit, and any number outside 0 to
    // 5 is grey and never lit.
    bool lit = image_ % 2 == 1;
    switch (image_) {
    case 0:
    case 1: colour = QColor(40, 200, 60); break;
    case 2:
    case 3: colour = QColor(255, 150, 20); break;
    case 4:
    case 5: colour = QColor(230, 40, 40); break;
    default: colour = QColor(150, 150, 150); lit = false; break;
    }
    const QColor face = lit ? colour.lighter(130) : colour.darker(260);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc takes the smaller side less 2 pixels and is centred, which leaves room for the
    // 1-pixel outline.
    const int d = qMin(width(), height()) - 2;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d * 0.7);
    g.setColorAt(0, lit ? Qt::white : face.lighter(150));
    g.setColorAt(0.35, face);
    g.setColorAt(1, face.darker(150));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

} // namespace sparvel
