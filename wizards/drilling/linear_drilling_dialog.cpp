/*
 * Dialog for the linear grid. It reads its fields into a LinearGrid whenever asked, and everything
 * else follows from that grid. The hole count sizes the exclusion list, linearHoles gives the
 * points, checkLinear gives the messages and linearPreview gives the marks it paints. Changes to
 * either count refill the exclusion list, while changes to the increments, offset, alternate box
 * and angle only ask for a redraw.
 */
#include "wizards/drilling/linear_drilling_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui_base/kit/num_edit.h"
#include "wizards/drilling/drilling_preview.h"
#include "wizards/drilling/preview_box.h"

namespace sparvel::drilling {

LinearDrillingDialog::LinearDrillingDialog(QWidget* parent)
    : DrillingDialog(parent, "hDepth", QT_TR_NOOP("Hole depth:")) {
    setObjectName("FormLineari");
    cx_ = number("cx", 3, 0, 0, 0);
    cy_ = number("cy", 3, 0, 0, 0);
    colIncrem_ = number("ColIncrem", 3, 0, 0, 10);
    rowIncrem_ = number("RowIncrem", 3, 0, 0, 10);
    rowOffset_ = number("RowOffset", 3, 0, 0, 0);
    alternate_ = new QCheckBox(this);
    alternate_->setObjectName("Alternate");
    colNumber_ = count("ColNumber", 1, 99999, 1);
    rowNumber_ = count("RowNumber", 1, 99999, 1);
    // A turn either way, up to a whole one: a negative angle turns the grid
    // clockwise, and a slip such as 720 is refused rather than taken as 0.
    angle_ = number("Angle", 3, -360, 360, 0);

    addGeometryRow(QT_TR_NOOP("First hole coordinates:"), pair(cx_, cy_));
    addGeometryRow(QT_TR_NOOP("Column increment (X):"), colIncrem_);
    addGeometryRow(QT_TR_NOOP("Row Increment (Y):"), rowIncrem_);
    addGeometryRow(QT_TR_NOOP("Row Offset:"), pair(rowOffset_, alternate_));
    addGeometryRow(QT_TR_NOOP("Number of Columns:"), colNumber_);
    addGeometryRow(QT_TR_NOOP("Number of Row:"), rowNumber_);
    addGeometryRow(QT_TR_NOOP("Angle:"), angle_);

    // Either count changes the number of holes, so both refill the exclusion list rather than only
    // redrawing.
    for (TPBNumEdit* counts : {colNumber_, rowNumber_})
        connect(counts, &TPBNumEdit::valueChanged, this, &LinearDrillingDialog::RowNumberChange);
    for (TPBNumEdit* steps : {colIncrem_, rowIncrem_, rowOffset_, angle_})
        connect(steps, &TPBNumEdit::valueChanged, this, &LinearDrillingDialog::redraw);
    connect(alternate_, &QCheckBox::toggled, this, &LinearDrillingDialog::redraw);
    for (QWidget* field : std::initializer_list<QWidget*>{colIncrem_, rowIncrem_, rowOffset_})
        watchHelp(field, HelpOffsets);

    finishCreation();
    // Run once by hand so that the exclusion list matches the starting counts; otherwise the slot
    // is only reached through valueChanged.
    RowNumberChange();
}

LinearGrid LinearDrillingDialog::grid() const {
    LinearGrid g;
    g.cx = cx_->value();
    g.cy = cy_->value();
    g.colIncrem = colIncrem_->value();
    g.rowIncrem = rowIncrem_->value();
    g.rowOffset = rowOffset_->value();
    g.alternate = alternate_->isChecked();
    // The counts are read as numbers and cast to int.
    g.colNumber = static_cast<int>(colNumber_->value());
    g.rowNumber = static_cast<int>(rowNumber_->value());
    g.angle = angle_->value();
    return g;
}

void LinearDrillingDialog::RowNumberChange() {
    // The product of the two counts, in 64 bits: 3 columns by 4 rows gives 12 items.
    fillHoleList(gridHoleCount(grid()));
}

std::vector<HolePoint> LinearDrillingDialog::holePoints() const {
    return linearHoles(grid());
}

std::vector<CheckMessage> LinearDrillingDialog::checks(int64_t drilled,
                                              const DrillingOptions& options) const {
    return checkLinear(grid(), drilled, options);
}

void LinearDrillingDialog::previewChanged() {
    const int64_t drilled = drilledHoleCount();
    // One hole takes the singular text; zero and more take the plural.
    const QString count = drilled == 1 ? tr("%d Hole") : tr("%d Holes");
    // The %d in the translated text is replaced by the count.
    holesLabel()->setText(QString(count).replace("%d", QString::number(drilled)));
}

void LinearDrillingDialog::paintPreview(QPainter& p) {
    const LinearGrid g = grid();
    // Past the limit nothing is drawn, which also spares linearPreview a walk over up to 99999 by
    // 99999 positions.
    if (gridHoleCount(g) > kMaxGridHoles)
        return;
    const LinearPreview layout = linearPreview(g.rowNumber, g.colNumber, checkedHoles());
    p.setPen(QPen(Qt::blue, 1));
    // Row links come first so that the marks paint over them.
    for (const PreviewLine& line : layout.rowLinks)
        p.drawLine(QPointF(line.from.x, line.from.y), QPointF(line.to.x, line.to.y));
    for (const PreviewMark& mark : layout.marks) {
        // Green for the first drilled hole, red for the last and blue for the rest.
        const QColor colour = mark.role == MarkRole::First  ? QColor(0, 160, 0)
                              : mark.role == MarkRole::Last ? QColor(220, 0, 0)
                                                            : QColor(Qt::blue);
        p.setPen(QPen(colour, 1));
        // The fill is a lighter shade of the outline colour.
        p.setBrush(colour.lighter(170));
        p.drawEllipse(QPointF(mark.at.x, mark.at.y), layout.radius, layout.radius);
    }
    // The brush is cleared so that later drawing with this painter is not filled.
    p.setBrush(Qt::NoBrush);
}

DrillingDialog::ToolDiameterTexts LinearDrillingDialog::toolDiameterTexts() const {
    return {tr("Tool diameter"), tr("Diameter: "), tr(" is not a valid number")};
}

void LinearDrillingDialog::retranslateGeometry() {
    setWindowTitle(tr("Linear grid drilling"));
    geometryGroup()->setTitle(tr("Grid"));
    alternate_->setText(tr("Altern."));
}

} // namespace sparvel::drilling
