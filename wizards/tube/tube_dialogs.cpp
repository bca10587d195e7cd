/*
 * Builds the wizard's dialogs from TubeFieldBinding rows over the NumberFields of the catalogue
 * models. When a field takes a value, the binding writes it to the model and emits valueEdited. A
 * window connects that signal to the model's change method and then calls refreshAll, which
 * redraws the value, limits and enabling of every field except the focused one. Ok accepts only
 * when commitNumberFields succeeds. Showing a dialog reloads every field from its model and then
 * focuses firstFocus_ if one is set.
 */
#include "wizards/tube/tube_dialogs.h"
#include "wizards/tube/built_in_text.h"

#include "platform/numbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sparvel::tube {

namespace {

void addOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(builtIn("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(builtIn("Annulla"), QDialogButtonBox::RejectRole);
    // A refused text keeps the dialog open on its field.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] {
        if (commitNumberFields(dialog))
            dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace

TubeFieldBinding::TubeFieldBinding(NumberField& field, QWidget* parent)
    : QObject(nullptr), field_(field), edit_(new TPBNumEdit(sparvel::NumberField{3, 0, 0}, parent)) {
    // The binding is created without a parent and then made a child of its edit, so Qt deletes it
    // together with the field.
    setParent(edit_);
    connect(edit_, &TPBNumEdit::taken, this, [this](double value) {
        // The field taking again the value it was shown (a window checking
        // all its fields) is no edit: linked fields keep what they hold.
        if (value == edit_->field().load(field_.value))
            return;
        // The model is written before valueEdited is emitted, so a window's change handler already
        // reads the new value.
        field_.value = value;
        emit valueEdited();
        // The edit may have moved this field's own limits.
        refreshLimits();
    });
    refresh();
}

void TubeFieldBinding::refreshLimits() { edit_->setLimits(field_.min, field_.max); }

void TubeFieldBinding::refresh() {
    refreshLimits();
    edit_->setValue(field_.value);
    edit_->setEnabled(field_.enabled);
}

TubeValueDialog::TubeValueDialog(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Tool) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    addOkCancel(this, layout);
}

TubeFieldBinding* TubeValueDialog::addField(const QString& label, NumberField& field) {
    auto* binding = new TubeFieldBinding(field, this);
    fields_.push_back(binding);
    form_->addRow(label, binding->edit());
    return binding;
}

void TubeValueDialog::addRow(const QString& label, QWidget* widget) {
    form_->addRow(label, widget);
}

void TubeValueDialog::setRowVisible(TubeFieldBinding* field, bool visible) {
    form_->setRowVisible(field->edit(), visible);
}

void TubeValueDialog::refreshAll() {
    for (TubeFieldBinding* field : fields_) {
        // "Being typed in" is judged by focus alone: a focused field keeps its text even if
        // nothing was typed, and it takes only the model's new limits.
        if (field->edit()->hasFocus())
            field->refreshLimits();
        else
            field->refresh();
    }
}

void TubeValueDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every field reloads on show, because prepare() or an earlier opening may have changed the
    // models while the dialog was hidden.
    for (TubeFieldBinding* field : fields_)
        field->refresh();
    if (firstFocus_)
        firstFocus_->edit()->setFocus(Qt::OtherFocusReason);
}

PositionOnlyWindow::PositionOnlyWindow(QWidget* parent) : TubeValueDialog(QString(), parent) {
    firstFocus_ = addField(builtIn("Inserire la quota X per il taglio:"), values.positionX);
}

SaddleWindow::SaddleWindow(QWidget* parent) : TubeValueDialog(QString(), parent) {
    firstFocus_ = addField(builtIn("Inserire la quota X per il taglio:"), values.positionX);
    TubeFieldBinding* base = addField(builtIn("Diametro del tubo base:"), values.baseDiameter);
    offset_ = addField(builtIn("Offset laterale:"), values.offset);
    angle_ = addField(builtIn("Angolo di taglio:"), values.angle);
    // Editing the base diameter first lets the model update whatever depends on it, and then
    // redraws every other field from the model.
    connect(base, &TubeFieldBinding::valueEdited, this, [this] {
        values.baseDiameterChanged();
        refreshAll();
    });
    // After the base diameter, the focus jumps to the offset, but only when the model has left the
    // offset enabled.
    connect(base->edit(), &QLineEdit::editingFinished, this, [this] {
        if (offset_->edit()->isEnabled())
            offset_->edit()->setFocus(Qt::TabFocusReason);
    });
}

void SaddleWindow::prepare(double tubeRadius, bool showAngle) {
    values.prepare(tubeRadius, showAngle);
    // The angle row is hidden, not removed, so its binding stays in fields_ and keeps being
    // refreshed.
    setRowVisible(angle_, showAngle);
}

HoleWindow::HoleWindow(QWidget* parent) : TubeValueDialog(QString(), parent) {
    firstFocus_ = addField(builtIn("Inserire la quota X per il taglio:"), values.positionX);
    TubeFieldBinding* upper = addField(builtIn("Diametro del tubo superiore:"), values.upperDiameter);
    TubeFieldBinding* offset = addField(builtIn("Offset Y:"), values.offset);
    angle_ = addField(builtIn("Angolo di taglio:"), values.angle);
    TubeFieldBinding* deform = addField(builtIn("Deforma Y:"), values.deform);
    // linked connects a field's edit to a member function of HoleDialog and then to a full redraw;
    // passing the member as a pointer keeps the three connections identical.
    const auto linked = [this](TubeFieldBinding* edit, void (HoleDialog::*change)()) {
        connect(edit, &TubeFieldBinding::valueEdited, this, [this, change] {
            (values.*change)();
            refreshAll();
        });
    };
    linked(upper, &HoleDialog::upperDiameterChanged);
    linked(offset, &HoleDialog::offsetChanged);
    linked(deform, &HoleDialog::deformChanged);
}

void HoleWindow::prepare(double tubeRadius, bool showAngle) {
    values.prepare(tubeRadius, showAngle);
    setRowVisible(angle_, showAngle);
}

ElbowWindow::ElbowWindow(QWidget* parent) : TubeValueDialog(QString(), parent) {
    firstFocus_ = addField(builtIn("Inserire la quota X per il taglio:"), values.positionX);
    addField(builtIn("Angolo di taglio:"), values.angle);
}

// No firstFocus_ is set here, so the focus follows Qt's default.
RectangleWindow::RectangleWindow(QWidget* parent) : TubeValueDialog(QString(), parent) {
    addField(builtIn("Inserire la quota X per il taglio:"), values.positionX);
    addField(builtIn("Dimensione rettangolo X:"), values.sizeX);
    addField(builtIn("Dimensione rettangolo Y"), values.sizeY);
}

void RectangleWindow::prepare(double tubeRadius) { values.prepare(tubeRadius); }

CutDirectionWindow::CutDirectionWindow(QWidget* parent) : QDialog(parent, Qt::Tool) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(builtIn("Direzione del taglio"), this);
    auto* groupLayout = new QVBoxLayout(group);
    right_ = new QRadioButton(builtIn("Destra"), group);
    left_ = new QRadioButton(builtIn("Sinistra"), group);
    groupLayout->addWidget(right_);
    groupLayout->addWidget(left_);
    layout->addWidget(group);
    addOkCancel(this, layout);
    // "Sinistra" is checked at the start; setRight can change it before the dialog is shown.
    left_->setChecked(true);
}

// Both radio buttons share one parent and are auto-exclusive, so checking one unchecks the other.
void CutDirectionWindow::setRight(bool right) { (right ? right_ : left_)->setChecked(true); }
bool CutDirectionWindow::left() const { return left_->isChecked(); }

PositionWindow::PositionWindow(QWidget* parent) : TubeValueDialog(builtIn("Posizione X"), parent) {
    firstFocus_ = addField(builtIn("Nuova quota X:"), values.positionX);
    relative_ = new QCheckBox(builtIn("Relativo"), this);
    addRow(QString(), relative_);
    // Toggling "Relativo" passes the position saved by prepare() to the model, so the model can
    // redo the X field; only that field is redrawn.
    connect(relative_, &QCheckBox::toggled, this, [this](bool on) {
        values.setRelative(on, pathPosition_);
        firstFocus_->refresh();
    });
}

void PositionWindow::prepare(double pathPosition) {
    pathPosition_ = pathPosition;
    // The checkbox keeps its state from the last opening, so the model takes that state before it
    // prepares its values.
    values.relative = relative_->isChecked();
    values.prepare(pathPosition);
}

CutRotationWindow::CutRotationWindow(QWidget* parent) : TubeValueDialog(builtIn("Rotazione taglio"), parent) {
    firstFocus_ = addField(builtIn("Angolo di rotazione:"), angle);
}

// Only the model is set here; showEvent later puts the value into the field.
void CutRotationWindow::prepare(double rotation) { angle.value = rotation; }

} // namespace sparvel::tube
