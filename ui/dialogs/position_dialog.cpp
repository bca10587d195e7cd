/*
 * Lays out six numeric fields, one per axis from X to C, each with its letter as buddy label and a
 * unit label, above OK and Cancel. Every field takes three decimals within plus or minus
 * kLargestTypedNumber. setValues and values copy the six numbers in and out by index, so callers
 * keep the X, Y, Z, A, B, C order. OK goes through the overridden accept, which closes only when
 * commitNumberFields accepts what is typed. On show, the field named by CurrentAxis takes the
 * focus with its text selected.
 */
#include "ui/dialogs/position_dialog.h"

#include "ui_base/kit/num_edit.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sparvel {
namespace {

constexpr const char* kFieldNames[6] = {"EPosX", "EPosY", "EposZ", "EPosa", "EPosB", "EPosC"};
constexpr const char* kAxisLetters[6] = {"X", "Y", "Z", "A", "B", "C"};
// Positions within the largest number a field takes, a kilometre either way.
constexpr NumberField kPosition{3, -kLargestTypedNumber, kLargestTypedNumber};

} // namespace

PositionDialog::PositionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FPositions"));
    auto* grid = new QGridLayout;
    for (int k = 0; k < 6; ++k) {
        auto* spin = new TPBNumEdit(kPosition, this);
        spin->setObjectName(QString::fromLatin1(kFieldNames[k]));
        spin->setMinimumWidth(120);
        auto* letter = new QLabel(QString::fromLatin1(kAxisLetters[k]), this);
        letter->setBuddy(spin);
        grid->addWidget(letter, k, 0);
        grid->addWidget(spin, k, 1);
        units_[static_cast<std::size_t>(k)] = new QLabel(this);
        grid->addWidget(units_[static_cast<std::size_t>(k)], k, 2);
        fields_[static_cast<std::size_t>(k)] = spin;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // As the default button, OK takes Enter and so routes it through accept below.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    retranslate();
}

void PositionDialog::retranslate() {
    setWindowTitle(tr("Position"));
    for (int k = 0; k < 6; ++k)
        units_[static_cast<std::size_t>(k)]->setText(k < 3 ? tr("mm") : tr("gradi"));
    // The button box is looked up rather than kept as a member; the constructor always creates it
    // before this runs.
    if (auto* box = findChild<QDialogButtonBox*>()) {
        box->button(QDialogButtonBox::Ok)->setText(tr("OK"));
        box->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    }
}

void PositionDialog::setValues(const std::array<double, 6>& values) {
    for (std::size_t k = 0; k < 6; ++k)
        fields_[k]->setValue(values[k]);
}

std::array<double, 6> PositionDialog::values() const {
    std::array<double, 6> out{};
    for (std::size_t k = 0; k < 6; ++k)
        out[k] = fields_[k]->value();
    return out;
}

void PositionDialog::accept() {
    // A value typed but not yet confirmed in its field counts, as the operator
    // sees it; a refused one keeps the dialog open on its field.
    if (commitNumberFields(this))
        QDialog::accept();
}

void PositionDialog::showEvent(QShowEvent* event) {
    // The base show runs first, so the focus goes to a field that is already visible.
    QDialog::showEvent(event);
    // A CurrentAxis outside 0..5, for example 7 or -1, falls back to the X field instead of
    // indexing past the array.
    const int axis = CurrentAxis >= 0 && CurrentAxis < 6 ? CurrentAxis : 0;
    TPBNumEdit* spin = fields_[static_cast<std::size_t>(axis)];
    spin->setFocus(Qt::OtherFocusReason);
    spin->selectAll();
}

void PositionDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace sparvel
