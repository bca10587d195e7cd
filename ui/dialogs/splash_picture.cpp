/*
 * Paints the built-in splash picture with QPainter: a gridded machine table, a pocket of inward
 * rings, a circle of drilled holes and a wave contour. Dashed rapid moves join them, an end mill
 * sits at the wave's end, and a vignette covers it all. Every coordinate is in the 600×300
 * standard space, and builtInSplashPicture scales the painter so any requested size shows the same
 * picture. drawPocket returns the point where the rapid path enters the pocket, so the pocket is
 * drawn before the rapids that use it.
 */
#include "splash_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace sparvel {

namespace {

const QColor kTableTop(0x10, 0x1c, 0x2b);
const QColor kTableBottom(0x1d, 0x35, 0x52);
const QColor kCut(0x4f, 0xc3, 0xf7);
const QColor kRapid(0xff, 0xa7, 0x26);

void drawTable(QPainter& p, const QRectF& area) {
    // Diagonal shade from top-left to bottom-right; the grid then has faint lines every 20 units
    // and stronger ones every 100, all in standard units so they scale with the picture.
    QLinearGradient shade(area.topLeft(), area.bottomRight());
    shade.setColorAt(0, kTableTop);
    shade.setColorAt(1, kTableBottom);
    p.fillRect(area, shade);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    for (double x = area.left(); x < area.right(); x += 20)
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (double y = area.top(); y < area.bottom(); y += 20)
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    for (double x = area.left(); x < area.right(); x += 100)
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (double y = area.top(); y < area.bottom(); y += 100)
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
}

// A pocket cleared by rings that step inward, as a roughing pass leaves it.
QPointF drawPocket(QPainter& p, const QRectF& outline, int rings) {
    QPointF last;
    for (int i = 0; i < rings; ++i) {
        // The inset stays below height/2.4, so no ring collapses. With 7 rings in a 150-high
        // outline the step is about 8.9; the last ring is inset about 53.6 and is still about 43
        // high.
        double inset = i * outline.height() / (2.4 * rings);
        QRectF ring = outline.adjusted(inset, inset, -inset, -inset);
        QColor colour = kCut;
        // Fades from opaque to about half. With 7 rings, ring 6 gets 255 − 900/7 = 255 − 128 =
        // 127.
        colour.setAlpha(255 - i * 150 / rings);
        p.setPen(QPen(colour, i == 0 ? 2.2 : 1.4));
        // Corners tighten as rings shrink, down to a floor of 4; from ring 3 on in the 7-ring
        // pocket the floor applies.
        double radius = std::max(4.0, 26.0 - inset * 0.6);
        p.drawRoundedRect(ring, radius, radius);
        // The innermost ring's top edge just past its corner, about (97.6, 113.6) for the pocket
        // drawn here; the rapid path enters there.
        last = ring.topLeft() + QPointF(radius, 0);
    }
    return last;
}

void drawRapids(QPainter& p, const QPolygonF& points) {
    QPen pen(kRapid, 1.3, Qt::DashLine);
    // Dash and gap lengths are in pen widths: 5 on, 4 off.
    pen.setDashPattern({5, 4});
    p.setPen(pen);
    p.drawPolyline(points);
}

void drawHoles(QPainter& p, QPointF centre, double radius, int count) {
    p.setPen(QPen(kCut, 1.6));
    for (int i = 0; i < count; ++i) {
        // Holes are evenly spaced from angle 0, to the right of the centre. For the six holes at
        // (330,135), radius 48, hole 0 lands at (378,135), where the rapid path ends.
        double angle = 2 * M_PI * i / count;
        QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        p.drawEllipse(at, 5, 5);
        p.drawLine(at - QPointF(8, 0), at + QPointF(8, 0));
        p.drawLine(at - QPointF(0, 8), at + QPointF(0, 8));
    }
    QColor faint = kCut;
    faint.setAlpha(70);
    p.setPen(QPen(faint, 1, Qt::DotLine));
    p.drawEllipse(centre, radius, radius);
}

// A wave cut as one continuous contour.
void drawContour(QPainter& p, const QRectF& band) {
    QPainterPath wave;
    const int steps = 120;
    for (int i = 0; i <= steps; ++i) {
        double t = double(i) / steps;
        double x = band.left() + t * band.width();
        // One and a half sine periods whose amplitude falls to 60% at the right end. At t = 1,
        // sin(3π) is 0, so the wave ends on the band's centre line at (500, 246).
        double y = band.center().y() + band.height() / 2 * std::sin(t * 3 * M_PI) * (1 - 0.4 * t);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(kCut, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
}

// An end mill seen from the side, its tip at `tip`.
void drawCutter(QPainter& p, QPointF tip) {
    // The pen is cleared here and stays cleared after the restore below, so the glow, spindle,
    // shank, collet and flutes are drawn as fills without outlines.
    QRadialGradient glow(tip, 34);
    glow.setColorAt(0, QColor(255, 200, 120, 170));
    glow.setColorAt(1, QColor(255, 200, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(tip, 34, 34);

    const double w = 18;
    // Parts stack upward from the tip: flutes 70 high, the shank above them, and the collet
    // overlapping the shank's top by 2. With the tip at y 246 the collet top is 56, and the
    // spindle reaches from the image top down to 6 below it.
    QRectF flutes(tip.x() - w / 2, tip.y() - 70, w, 70);
    QRectF shank(tip.x() - w / 2 - 2, tip.y() - 150, w + 4, 80);
    QRectF collet(tip.x() - w, tip.y() - 190, 2 * w, 42);
    // A horizontal gradient across the flute width reads as a round bar; the same brush fills the
    // shank and collet.
    QLinearGradient steel(QPointF(flutes.left() - 2, 0), QPointF(flutes.right() + 2, 0));
    steel.setColorAt(0, QColor(0x6b, 0x75, 0x80));
    steel.setColorAt(0.45, QColor(0xe8, 0xec, 0xf0));
    steel.setColorAt(1, QColor(0x5a, 0x63, 0x6e));
    // The spindle nose the cutter hangs from, coming down from the gantry.
    QRectF spindle(tip.x() - 1.7 * w, 0, 3.4 * w, collet.top() + 6);
    QLinearGradient housing(QPointF(spindle.left(), 0), QPointF(spindle.right(), 0));
    housing.setColorAt(0, QColor(0x24, 0x2c, 0x36));
    housing.setColorAt(0.4, QColor(0x56, 0x62, 0x70));
    housing.setColorAt(1, QColor(0x1c, 0x22, 0x2a));
    p.setBrush(housing);
    // Raised by 8 above the image top so the upper rounded corners fall outside the picture.
    p.drawRoundedRect(spindle.adjusted(0, -8, 0, 0), 6, 6);
    p.setBrush(steel);
    p.drawRect(shank);
    p.drawRoundedRect(collet, 4, 4);
    QPainterPath body;
    body.addRoundedRect(flutes, 3, 3);
    p.drawPath(body);
    // Save and restore keep the clip and the dark pen from leaking into later drawing.
    p.save();
    p.setClipPath(body);
    p.setPen(QPen(QColor(0x30, 0x38, 0x42), 2));
    // Lines rise 18 across the 18-wide body, 45° and 12 apart. They start one width above the top
    // so the first reaches the top edge, and the clip cuts them to the body.
    for (double y = flutes.top() - w; y < flutes.bottom(); y += 12)
        p.drawLine(QPointF(flutes.left(), y + w), QPointF(flutes.right(), y));
    p.restore();
}

} // namespace

QImage builtInSplashPicture(QSize size) {
    // A new QImage's pixels are not initialized; drawTable fills the whole area first.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn for the standard size and scaled to the one asked for.
    p.scale(size.width() / double(kSplashPictureSize.width()),
            size.height() / double(kSplashPictureSize.height()));
    const QRectF area(QPointF(0, 0), QSizeF(kSplashPictureSize));
    drawTable(p, area);

    // Drawn before the rapids because the first rapid path needs its entry point.
    QPointF pocketStart = drawPocket(p, QRectF(40, 60, 210, 150), 7);
    drawHoles(p, QPointF(330, 135), 48, 6);
    drawContour(p, QRectF(200, 228, 300, 36));
    // From the corner to the pocket, straight up to y 30, across to x 378, and down onto hole 0.
    drawRapids(p, QPolygonF({QPointF(20, 20), pocketStart, QPointF(pocketStart.x(), 30),
                             QPointF(378, 30), QPointF(378, 135)}));
    // From the pocket outline's bottom-right corner (250,210) to the contour band's top-left
    // corner.
    drawRapids(p, QPolygonF({QPointF(250, 210), QPointF(200, 228)}));
    // The wave's last point: 36/2 is 18, sin(3π) is about 0, and 0.6 is the wave's decay at its
    // end, so the tip lands about (500, 246).
    drawCutter(p, QPointF(500, 228 + 36 / 2 * std::sin(3 * M_PI) * 0.6));

    // A soft vignette keeps the eye in the middle.
    QRadialGradient vignette(area.center(), area.width() * 0.65);
    // Clear out to 60% of a 390 radius; the corners, about 335 from the centre, get only part of
    // the darkening.
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(vignette);
    p.drawRect(area);
    return image;
}

} // namespace sparvel
