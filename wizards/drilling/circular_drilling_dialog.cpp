/*
 * Implements the circular drilling wizard on top of the shared drilling dialog. It adds fields for
 * the centre, diameter, start and end angles and hole count, and pattern() reads them into a
 * CircularPattern on each call. That pattern feeds the hole points, the checks and the preview, so
 * nothing about the circle is cached between calls. Changing the hole count refills the exclusion
 * list, and changing either angle redraws the preview. The constructor must create and connect its
 * fields before finishCreation(), which translates them and sets up the shared part.
 */
#include "wizards/drilling/circular_drilling_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

#include "ui_base/kit/num_edit.h"
#include "wizards/drilling/drilling_preview.h"
#include "wizards/drilling/preview_box.h"

namespace sparvel::drilling {

CircularDrillingDialog::CircularDrillingDialog(QWidget* parent)
    : DrillingDialog(parent, "hdepth", QT_TR_NOOP("Holes depth:")) {
    setObjectName("FormForature");
    // Both limits at 0 mean the centre coordinates are unbounded; they start at 0.
    cx_ = number("cx", 3, 0, 0, 0);
    cy_ = number("cy", 3, 0, 0, 0);
    diameter_ = number("diameter", 3, 0, 0, 50);
    startAngle_ = number("a1", 3, 0, 0, 0);
    endAngle_ = number("a2", 3, 0, 0, 0);
    // A whole number from 1 to 99999, starting at 1.
    hnumber_ = count("hnumber", 1, 99999, 1);
    addGeometryRow(QT_TR_NOOP("Circle Center (c):"), pair(cx_, cy_));
    addGeometryRow(QT_TR_NOOP("Circle Diameter (D):"), diameter_);
    addGeometryRow(QT_TR_NOOP("Start Angle (a1):"), startAngle_);
    addGeometryRow(QT_TR_NOOP("End Angle (a2):"), endAngle_);
    addGeometryRow(QT_TR_NOOP("Holes number:"), hnumber_);
    // The label exists in the shared layout but this wizard leaves it unused.
    holesLabel()->hide();

    connect(hnumber_, &TPBNumEdit::valueChanged, this, &CircularDrillingDialog::hnumberChange);
    connect(startAngle_, &TPBNumEdit::valueChanged, this, &CircularDrillingDialog::startAngleChange);
    connect(endAngle_, &TPBNumEdit::valueChanged, this, &CircularDrillingDialog::endAngleChange);

    // Runs only now, because it calls retranslateGeometry() and redraw(), which use the fields
    // above.
    finishCreation();
    // Fills the exclusion list with the initial single hole and draws the first preview.
    hnumberChange();
    // The preview starts on the pattern rather than on a help picture.
    CurrentHelpImage = NoHelpPicture;
}

CircularPattern CircularDrillingDialog::pattern() const {
    CircularPattern p;
    p.cx = cx_->value();
    p.cy = cy_->value();
    p.diameter = diameter_->value();
    p.a1 = startAngle_->value();
    p.a2 = endAngle_->value();
    // The field has no decimals and stays within 1 to 99999, so the cast keeps the operator's
    // count.
    p.holeCount = static_cast<int>(hnumber_->value());
    return p;
}

bool CircularDrillingDialog::IsFullCircle() const {
    return isFullCircle(startAngle_->value(), endAngle_->value());
}

void CircularDrillingDialog::hnumberChange() {
    fillHoleList(static_cast<int>(hnumber_->value()));
}

void CircularDrillingDialog::startAngleChange() {
    {
        // Without the blocker, setValue would fire endAngleChange and the preview would be redrawn
        // twice. For example, setting a1 to 30 makes a2 30 as well, with a single redraw.
        const QSignalBlocker quiet(endAngle_);
        endAngle_->setValue(startAngle_->value());
    }
    redraw();
}

void CircularDrillingDialog::endAngleChange() {
    redraw();
}

std::vector<HolePoint> CircularDrillingDialog::holePoints() const {
    return circularHoles(pattern());
}

std::vector<CheckMessage> CircularDrillingDialog::checks(int64_t drilled,
                                               const DrillingOptions& options) const {
    return checkCircular(pattern(), drilled, options);
}

void CircularDrillingDialog::paintPreview(QPainter& p) {
    const CircularPattern c = pattern();
    // The layout is computed in the preview box's pixel coordinates from the hole angles and the
    // exclusion flags.
    const CircularPreview layout =
        circularPreview(circularHoleAngles(c), c.a1, c.a2, IsFullCircle(), checkedHoles());
    const QPointF centre(layout.centre.x, layout.centre.y);
    const QRectF circle(centre.x() - layout.radius, centre.y() - layout.radius, 2 * layout.radius,
                        2 * layout.radius);
    // The whole circle is always drawn dashed; the arc actually drilled goes over it.
    p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
    p.drawEllipse(circle);
    if (layout.end) {
        // The arc drilled, from a1 counter-clockwise to a2.
        p.setPen(QPen(QColor(150, 150, 255), 2));
        // QPainter takes angles in sixteenths of a degree, positive counter-clockwise. For
        // example, a1 = 30 becomes 480, and a span of 90 from a1 to a2 becomes 1440.
        p.drawArc(circle, static_cast<int>(std::lround(c.a1 * 16)),
                  static_cast<int>(std::lround(angleBetween(c.a1, c.a2) * 16)));
    }
    p.setPen(QPen(Qt::blue, 1));
    // A 6-pixel cross marks the centre, labelled "c".
    p.drawLine(centre - QPointF(3, 0), centre + QPointF(3, 0));
    p.drawLine(centre - QPointF(0, 3), centre + QPointF(0, 3));
    p.drawText(centre + QPointF(4, -4), QStringLiteral("c"));
    const auto label = [&p, centre](const PreviewPoint& at, const QString& text) {
        // Inside the circle, clear of the hole's mark.
        const QPointF mark(at.x, at.y);
        // Moves the label 17% of the way toward the centre. A mark 50 pixels from the centre gets
        // its label 8.5 pixels inward.
        const QPointF towardCentre = (centre - mark) * 0.17;
        // A 20 by 12 box centred on that point, with the text centred inside it.
        const QRectF box(mark + towardCentre - QPointF(10, 6), QSizeF(20, 12));
        p.drawText(box, Qt::AlignCenter, text);
    };
    label(layout.start, QStringLiteral("a1"));
    if (layout.end)
        label(*layout.end, QStringLiteral("a2"));
    p.setPen(QPen(Qt::blue, 1));
    // Each hole is drawn as a circle of radius 4 with a cross through it.
    for (const PreviewPoint& hole : layout.holes) {
        const QPointF at(hole.x, hole.y);
        p.drawEllipse(at, 4, 4);
        p.drawLine(at - QPointF(4, 0), at + QPointF(4, 0));
        p.drawLine(at - QPointF(0, 4), at + QPointF(0, 4));
    }
}

// This wizard's own texts for the box, in Italian at the source, translated
// like every other text. The catalogue check reads its texts as ASCII, so the
// one with an accent is named here rather than written into the call.
constexpr char kNotANumber[] = " non \u00e8 un numero valido";

DrillingDialog::ToolDiameterTexts CircularDrillingDialog::toolDiameterTexts() const {
    // The caption and prompt of the input box, and the suffix appended to a refused answer.
    return {tr("Diametro utensile"), tr("Diametro: "), tr(kNotANumber)};
}

// Called from the base class's retranslation, after its own texts are set.
void CircularDrillingDialog::retranslateGeometry() {
    setWindowTitle(tr("Circular drilling"));
    geometryGroup()->setTitle(tr("Circle"));
}

} // namespace sparvel::drilling
