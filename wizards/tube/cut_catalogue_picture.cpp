/*
 * Draws the twelve cut kinds of the catalogue and tracks which cell lies under the pointer.
 * paintEvent paints a hint strip, then each cell's rounded backing and drawing at the rectangle
 * catalogueFrame() gives. It then paints a thick green frame around CurrentCut. Mouse move, press
 * and leave all go through setCurrentCut, which repaints and emits currentCutChanged only when the
 * cell really changes. A press also emits cellPicked when the point lies inside the picked cell's
 * frame, so drawing and hit-testing share the one layout from catalogueCellAt() and
 * catalogueFrame().
 */
#include "wizards/tube/cut_catalogue_picture.h"
#include "wizards/tube/built_in_text.h"

#include "wizards/tube/cut_catalogue.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sparvel::tube {

namespace {

// kOtherPipe fills the pipe left whole, kCutPipe the pipe that is worked, kCutLine marks where it
// is cut, and kMoneyGreen (darkened) is the hover frame.
const QColor kOtherPipe(150, 160, 175);
const QColor kCutPipe(235, 150, 40);
const QColor kCutLine(220, 20, 20);
const QColor kMoneyGreen(192, 220, 192);

// A pipe seen from the side: a band of `width` from `from` to `to`.
void drawPipe(QPainter& p, QPointF from, QPointF to, double width, const QColor& colour) {
    const QLineF axis(from, to);
    // QLineF::normalVector turns the axis by a right angle: for an axis from (0,0) to (10,0) it
    // points to (0,-10), so with a width of 26 n becomes (0,-13), the band's upper edge on screen.
    QLineF normal = axis.normalVector();
    normal.setLength(width / 2);
    const QPointF n = normal.p2() - normal.p1();
    // The four corners are the axis shifted by +n and -n, so the band is `width` wide whatever the
    // axis direction.
    const QPolygonF band({from + n, to + n, to - n, from - n});
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    p.drawPolygon(band);
    // A highlight along the upper side gives the band its roundness.
    p.setPen(QPen(colour.lighter(130), 2));
    p.drawLine(QLineF(from + 0.5 * n, to + 0.5 * n));
}

QPointF along(QPointF from, double angleDeg, double length) {
    // Angles run counter-clockwise from +x and y is negated because screen y grows downward:
    // along(p, 90, 66) lands 66 straight above p.
    const double a = angleDeg * 3.14159265358979 / 180;
    return from + QPointF(length * std::cos(a), -length * std::sin(a));
}

// A T joint: the base pipe across the cell, the branch rising from its middle
// at `angle`; either the branch's end (a cut) or the base's hole is the work.
void drawTee(QPainter& p, QRectF cell, double angle, bool equal, bool hole) {
    // An unequal branch is drawn 16 wide on a 26 wide base; `equal` draws both 26.
    const double base = 26, branch = equal ? 26 : 16;
    const QPointF joint(cell.center().x(), cell.bottom() - 28);
    const QPointF tip = along(joint, angle, 66);
    // `hole` swaps the colours: the base is the worked pipe and the branch is left whole,
    // otherwise the branch's end is the cut.
    const QColor branchColour = hole ? kOtherPipe : kCutPipe;
    drawPipe(p, {cell.left() + 8, joint.y()}, {cell.right() - 8, joint.y()}, base,
             hole ? kCutPipe : kOtherPipe);
    // The base is drawn first and the branch starts 12 along its axis, inside the base band, so
    // the branch covers the base's edge and seems to grow out of it.
    drawPipe(p, along(joint, angle, base / 2 - 1), tip, branch, branchColour);
    p.setPen(QPen(kCutLine, 2));
    p.setBrush(Qt::NoBrush);
    // `top` is the y of the base band's upper edge, 13 above the joint, where both cut marks sit.
    const double top = joint.y() - base / 2;
    if (hole) {
        // The branch crosses that edge on a slant, so the hole is wider than the branch: 16 wide
        // at 90°, 16 / sin 45° ≈ 22.6 at 45°; the ellipse is drawn 3 high.
        const double w = branch / std::sin(angle * 3.14159265358979 / 180);
        p.drawEllipse(QPointF(joint.x() + (top - joint.y()) / std::tan(angle * 3.14159265358979 / 180), top),
                      w / 2, 3);
    } else {
        // The saddle the branch's end takes to sit on the base.
        QPainterPath saddle;
        const double half = branch / 2;
        // At 90° the tangent is very large, so this offset is nearly zero and the mark sits over
        // the joint.
        const double dx = (top - joint.y()) / std::tan(angle * 3.14159265358979 / 180);
        // The ends are raised 10 for equal pipes and 3 otherwise, and the control point lies 4
        // below `top`, so the curve dips deeper where the branch wraps more of the base.
        saddle.moveTo(joint.x() + dx - half, top - (equal ? 10 : 3));
        saddle.quadTo(joint.x() + dx, top + 4, joint.x() + dx + half, top - (equal ? 10 : 3));
        p.drawPath(saddle);
    }
}

// An elbow of two (or, doubled, three) mitred pieces.
void drawElbow(QPainter& p, QRectF cell, bool doubled) {
    const double w = 20;
    // The corner sits 30 in from the left and 26 up from the bottom; both elbows start from its
    // height.
    const QPointF corner(cell.left() + 30, cell.bottom() - 26);
    if (!doubled) {
        drawPipe(p, {cell.right() - 10, corner.y()}, corner, w, kOtherPipe);
        drawPipe(p, corner, {corner.x(), cell.top() + 10}, w, kCutPipe);
        p.setPen(QPen(kCutLine, 2));
        // The single mitre is the diagonal through the corner, bisecting the arm to the right (0°)
        // and the arm upward (90°).
        p.drawLine(corner + QPointF(-w / 2, w / 2), corner + QPointF(w / 2, -w / 2));
        return;
    }
    const QPointF a(cell.right() - 10, corner.y()), b(cell.center().x() + 5, corner.y());
    // The doubled elbow turns 45° at b, runs 40 along 135°, then turns up at c; only the middle
    // piece is the worked one.
    const QPointF c = along(b, 135, 40), d(c.x(), cell.top() + 8);
    drawPipe(p, a, b, w, kOtherPipe);
    drawPipe(p, b, c, w, kCutPipe);
    drawPipe(p, c, d, w, kOtherPipe);
    p.setPen(QPen(kCutLine, 2));
    // The mitre at b lies on the bisector of its arms (0° toward a, 135° toward c), 67.5°, and
    // reaches w/2 + 2 each way so it crosses the whole band.
    p.drawLine(along(b, 67.5, w / 2 + 2), along(b, 247.5, w / 2 + 2));
    p.drawLine(along(c, 112.5, w / 2 + 2), along(c, 292.5, w / 2 + 2));
}

// A Y joint: the upper pipe's end is cut as a V, the lower pipe's end as
// two planes where the branch meets it.
void drawWye(QPainter& p, QRectF cell, bool upper) {
    const double w = 20;
    const QPointF fork(cell.center().x(), cell.center().y() + 10);
    drawPipe(p, {fork.x(), cell.bottom() - 6}, fork, w, upper ? kOtherPipe : kCutPipe);
    // The two arms leave the fork 22.5° either side of vertical, each 55 long.
    drawPipe(p, fork, along(fork, 67.5, 55), w, upper ? kCutPipe : kOtherPipe);
    drawPipe(p, fork, along(fork, 112.5, 55), w, upper ? kCutPipe : kOtherPipe);
    p.setPen(QPen(kCutLine, 2));
    // The two strokes form a peak 6 above the fork and are the same whichever pipe is the worked
    // one.
    p.drawLine(fork + QPointF(-w / 2, 4), fork + QPointF(0, -6));
    p.drawLine(fork + QPointF(0, -6), fork + QPointF(w / 2, 4));
}

// Cells 0–7 are tees: 0, 1, 4 and 5 at 90°, 2, 3, 6 and 7 at 45°, equal from 4 resp. 6 up, the odd
// ones showing the base's hole. For example, cell 5 is an equal 90° tee with a hole and cell 6 an
// equal 45° tee cut on the branch.
void drawCell(QPainter& p, int cell, QRectF r) {
    switch (cell) {
    case 0:
    case 1:
    case 4:
    case 5:
        drawTee(p, r, 90, cell >= 4, cell % 2 == 1);
        break;
    case 2:
    case 3:
    case 6:
    case 7:
        drawTee(p, r, 45, cell >= 6, cell % 2 == 1);
        break;
    case 8:
    case 9:
        // 8 is the single elbow, 9 the doubled one.
        drawElbow(p, r, cell == 9);
        break;
    default:
        // Cells 10 and up are wyes, 10 working the upper pipe and 11 the lower one.
        drawWye(p, r, cell == 10);
        break;
    }
}

} // namespace

CataloguePicture::CataloguePicture(QWidget* parent) : QWidget(parent) {
    // Without tracking, mouseMoveEvent would only arrive while a button is held, and the frame
    // would not follow the pointer.
    setMouseTracking(true);
    setMinimumSize(600, 400);
    // paintEvent places the cells at catalogueFrame()'s coordinates unscaled, so the widget keeps
    // the 600×400 those coordinates are laid out in.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CataloguePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    // The hint strip is 56 high across the full width.
    p.fillRect(QRect(0, 0, width(), 56), QColor(235, 240, 248));
    p.setPen(Qt::black);
    QFont f = font();
    f.setPointSize(10);
    p.setFont(f);
    p.drawText(QRect(8, 0, width() - 16, 56), Qt::AlignVCenter | Qt::TextWordWrap,
               builtIn("Muovere il mouse e fare clic sul taglio da eseguire. "));
    for (int cell = 0; cell < kCatalogueCells; ++cell) {
        const CatalogueFrame frame = catalogueFrame(cell);
        const QRectF r(frame.left, frame.top, CatalogueFrame::width, CatalogueFrame::height);
        p.setPen(QPen(QColor(220, 224, 230), 1));
        p.setBrush(QColor(250, 251, 253));
        p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 6, 6);
        // The backing is inset 4 and the drawing 6, so no drawing touches the backing's border.
        drawCell(p, cell, r.adjusted(6, 6, -6, -6));
    }
    if (CurrentCut) {
        const CatalogueFrame frame = catalogueFrame(*CurrentCut);
        // A stroke is centred on its path, so insetting by half the pen width keeps the whole
        // frame inside the cell's rectangle.
        const double half = CatalogueFrame::penWidth / 2.0;
        p.setPen(QPen(kMoneyGreen.darker(130), CatalogueFrame::penWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(frame.left + half, frame.top + half,
                                 CatalogueFrame::width - 2 * half,
                                 CatalogueFrame::height - 2 * half),
                          10, 10);
    }
}

void CataloguePicture::setCurrentCut(std::optional<int> cell) {
    // Two empty optionals also compare equal, so moving within one cell or across the strip
    // neither repaints nor signals.
    if (cell == CurrentCut)
        return;
    CurrentCut = cell;
    update();
    emit currentCutChanged(cell);
}

void CataloguePicture::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    setCurrentCut(catalogueCellAt(at.x(), at.y()));
}

void CataloguePicture::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The cell is taken again from the press point, so a press counts even when no move event came
    // before it.
    setCurrentCut(catalogueCellAt(at.x(), at.y()));
    if (!CurrentCut)
        return;
    const CatalogueFrame frame = catalogueFrame(*CurrentCut);
    // The press starts a cut only on the frame, as the frame is what is clicked.
    if (QRect(frame.left, frame.top, CatalogueFrame::width, CatalogueFrame::height).contains(at))
        emit cellPicked(*CurrentCut);
}

void CataloguePicture::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Clearing here drops the frame and, through currentCutChanged, the status text once the
    // pointer leaves the widget.
    setCurrentCut(std::nullopt);
}

} // namespace sparvel::tube
