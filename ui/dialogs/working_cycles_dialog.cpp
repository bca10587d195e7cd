/*
 * Builds the cycle-count dialog: a label bound to a whole-number field limited to 2 to 10000 that
 * starts at 2, with Run as the default button beside Cancel. cycles reads the field rounded to the
 * nearest integer, and all texts come from retranslateUi, which runs again on each language
 * change.
 */
#include "ui/dialogs/working_cycles_dialog.h"

#include "ui_base/kit/num_edit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace sparvel {

WorkingCyclesDialog::WorkingCyclesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("FWCycles");
    auto* layout = new QVBoxLayout(this);
    prompt_ = new QLabel(this);
    layout->addWidget(prompt_);
    cyclesField = new TPBNumEdit(this);
    cyclesField->setObjectName("PBNumEdit1");
    cyclesField->setDecimals(0);
    cyclesField->setLimits(2, 10000);
    cyclesField->setValue(2);
    // The label's mnemonic moves the focus to the field.
    prompt_->setBuddy(cyclesField);
    layout->addWidget(cyclesField);
    auto* buttons = new QHBoxLayout();
    run_ = new QPushButton(this);
    run_->setDefault(true);
    cancel_ = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(run_, &QPushButton::clicked, this, [this] {
        // Run accepts only once commitNumberFields succeeds; otherwise the dialog stays open.
        if (commitNumberFields(this))
            accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
}

int32_t WorkingCyclesDialog::cycles() const {
    // Rounding rather than truncating: a value read as 2.9999 gives 3, not 2.
    return static_cast<int32_t>(std::lround(cyclesField->value()));
}

void WorkingCyclesDialog::setCycles(int32_t cycles) {
    cyclesField->setValue(cycles);
}

void WorkingCyclesDialog::retranslateUi() {
    setWindowTitle(tr("Working cycle"));
    prompt_->setText(tr("Insert the number of cycles"));
    run_->setText(tr("Run"));
    cancel_->setText(tr("Cancel"));
}

void WorkingCyclesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

} // namespace sparvel
