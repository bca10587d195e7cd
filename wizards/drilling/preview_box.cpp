/*
 * Draws into a fixed-size white box through a painting function the caller stores, and draws the
 * help sketches of the drilling fields. PreviewBox::paintEvent clears the whole widget to white
 * and then hands its painter to the stored function, so the caller decides on each repaint what
 * appears in the box. drawHelpPicture picks one sketch by its HelpPicture number and builds it
 * from three local helpers: section for the work cut through with the drill above it, dimension
 * for measure lines with arrow heads, and caption for stacked translated lines. All coordinates
 * are fixed numbers laid out for a 200 x 200 box.
 */
#include "wizards/drilling/preview_box.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include "wizards/drilling/drilling_preview.h"

namespace sparvel::drilling {

namespace {

// QT_TR_NOOP only marks the captions for extraction; text() looks each one up under this context
// at draw time, so a changed language shows on the next repaint.
constexpr char kContext[] = "DrillingHelp";

QString text(const char* source) {
    return QCoreApplication::translate(kContext, source);
}

// A dimension line with arrow heads from `a` to `b`.
void dimension(QPainter& p, QPointF a, QPointF b) {
    p.drawLine(a, b);
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Below one pixel there is no usable direction, and dividing by the length would blow up; for
    // example a == b gives length 0, so only the line is drawn.
    if (length < 1)
        return;
    // u is the unit vector along the line and n the perpendicular to it, so each head is a
    // triangle 6 px long and 6 px wide (3 px either side).
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    // Each head has its tip at one end point and its base 6 px inward, so a head points out of the
    // line at a and another at b.
    for (const auto& [tip, dir] : {std::pair{a, u}, std::pair{b, -u}}) {
        QPainterPath head;
        head.moveTo(tip);
        head.lineTo(tip + dir * 6 + n * 3);
        head.lineTo(tip + dir * 6 - n * 3);
        head.closeSubpath();
        // The heads are filled in the pen colour the caller set, so they match the line.
        p.fillPath(head, p.pen().color());
    }
}

// The work in section with one drilled hole, the drill above it.
void section(QPainter& p, double toolTipY) {
    // The grey work is 180 x 70 with its surface at y 120; the white slot from x 92 to 108 is the
    // hole, 50 deep, ending at y 170.
    p.fillRect(QRectF(10, 120, 180, 70), QColor(205, 205, 205));
    p.fillRect(QRectF(92, 120, 16, 50), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(10, 120), QPointF(190, 120));
    // The drill is 16 wide and 60 tall with its tip at toolTipY: 70 leaves it 50 above the
    // surface, 100 leaves it 20 above.
    p.fillRect(QRectF(92, toolTipY - 60, 16, 60), QColor(120, 120, 160));
}

void caption(QPainter& p, QPointF at, const QStringList& lines) {
    // The pen is reset to black here, which is why every picture draws its caption last.
    p.setPen(Qt::black);
    double y = at.y();
    for (const QString& line : lines) {
        p.drawText(QPointF(at.x(), y), line);
        // at.y() is the baseline of the first line; each further line drops by one font height.
        y += p.fontMetrics().height();
    }
}

} // namespace

PreviewBox::PreviewBox(QWidget* parent) : QWidget(parent) {
    setFixedSize(kPreviewSize, kPreviewSize);
    // The paint event fills every pixel itself, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no painter set, the box stays plain white.
    if (paint_)
        paint_(painter);
}

void drawHelpPicture(QPainter& p, int picture) {
    const QPen red(QColor(200, 0, 0), 1);
    switch (picture) {
    case HelpSafeHeight:
        section(p, 70);
        p.setPen(red);
        // Measures from the drill tip at y 70 down to the surface at 120; the next line carries
        // the tip level across to the drill.
        dimension(p, QPointF(60, 70), QPointF(60, 120));
        p.drawLine(QPointF(55, 70), QPointF(92, 70));
        caption(p, QPointF(14, 90), {text(QT_TR_NOOP("Safe")), text(QT_TR_NOOP("Height"))});
        break;
    case HelpDepth:
        section(p, 100);
        p.setPen(red);
        // From the surface at 120 to the hole bottom at 170, the full 50-deep hole.
        dimension(p, QPointF(130, 120), QPointF(130, 170));
        p.drawLine(QPointF(108, 170), QPointF(135, 170));
        caption(p, QPointF(138, 140), {text(QT_TR_NOOP("Holes")), text(QT_TR_NOOP("depth"))});
        break;
    case HelpIncrement: {
        section(p, 100);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // The dashed lines split the 50-deep hole into passes; the dimension shows the first one,
        // 120 to 137, i.e. 17 units.
        for (double y : {137.0, 154.0})
            p.drawLine(QPointF(92, y), QPointF(108, y));
        p.setPen(red);
        dimension(p, QPointF(130, 120), QPointF(130, 137));
        caption(p, QPointF(136, 133), {text(QT_TR_NOOP("Increment"))});
        break;
    }
    case HelpHoleDiameter:
    // Both diameters share one top view: the work disc has radius 70 and the tool disc radius 22,
    // so the dimensions span 140 (30 to 170) and 44 (78 to 122).
    case HelpToolDiameter: {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(205, 205, 205));
        p.drawEllipse(QPointF(100, 100), 70, 70);
        p.setBrush(QColor(120, 120, 160));
        p.drawEllipse(QPointF(100, 100), 22, 22);
        p.setBrush(Qt::NoBrush);
        p.setPen(red);
        if (picture == HelpHoleDiameter) {
            dimension(p, QPointF(30, 100), QPointF(170, 100));
            caption(p, QPointF(76, 190), {text(QT_TR_NOOP("Hole Dia."))});
        } else {
            dimension(p, QPointF(78, 100), QPointF(122, 100));
            caption(p, QPointF(76, 190), {text(QT_TR_NOOP("Tool Dia."))});
        }
        break;
    }
    case HelpOffsets: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 200));
        // Two rows of three dots 50 apart: row 0 at y 150 from x 40, row 1 at y 80 shifted 25 to
        // the right, so the three dimensions show 50, 70 and that 25 shift.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawEllipse(QPointF(40 + col * 50 + row * 25, 150 - row * 70), 6, 6);
        p.setBrush(Qt::NoBrush);
        p.setPen(red);
        dimension(p, QPointF(40, 170), QPointF(90, 170));
        dimension(p, QPointF(20, 150), QPointF(20, 80));
        dimension(p, QPointF(40, 60), QPointF(65, 60));
        caption(p, QPointF(56, 190), {text(QT_TR_NOOP("X:"))});
        caption(p, QPointF(4, 120), {text(QT_TR_NOOP("Y:"))});
        caption(p, QPointF(40, 50), {text(QT_TR_NOOP("Offset"))});
        break;
    }
    case HelpOverlap:
        p.setPen(QPen(Qt::black, 1));
        // The brush is translucent (alpha 140), so the area where the two discs overlap shows
        // darker; the centres are 40 apart with radius 40.
        p.setBrush(QColor(120, 120, 160, 140));
        p.drawEllipse(QPointF(80, 100), 40, 40);
        p.drawEllipse(QPointF(120, 100), 40, 40);
        p.setBrush(Qt::NoBrush);
        p.setPen(red);
        dimension(p, QPointF(80, 100), QPointF(120, 100));
        caption(p, QPointF(70, 170), {text(QT_TR_NOOP("Overlap %"))});
        break;
    // NoHelpPicture and any other number draw nothing, leaving the box white.
    default:
        break;
    }
}

} // namespace sparvel::drilling
