#include "ui/dialogs/working_cycles_dialog.h"

#include "ui/kit/num_edit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace sparvel {

TFWCycles::TFWCycles(QWidget* parent) : QDialog(parent) {
    setObjectName("FWCycles");
    auto* layout = new QVBoxLayout(this);
    prompt_ = new QLabel(this);
    layout->addWidget(prompt_);
    PBNumEdit1 = new TPBNumEdit(this);
    PBNumEdit1->setObjectName("PBNumEdit1");
    PBNumEdit1->setDecimals(0);
    PBNumEdit1->setLimits(2, 10000);
    PBNumEdit1->setValue(2);
    prompt_->setBuddy(PBNumEdit1);
    layout->addWidget(PBNumEdit1);
    auto* buttons = new QHBoxLayout();
    run_ = new QPushButton(this);
    run_->setDefault(true);
    cancel_ = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(run_, &QPushButton::clicked, this, [this] {
        if (commitNumberFields(this))
            accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
}

int32_t TFWCycles::cycles() const {
    return static_cast<int32_t>(std::lround(PBNumEdit1->value()));
}

void TFWCycles::setCycles(int32_t cycles) {
    PBNumEdit1->setValue(cycles);
}

void TFWCycles::retranslateUi() {
    setWindowTitle(tr("Working cycle"));
    prompt_->setText(tr("Insert the number of cycles"));
    run_->setText(tr("Run"));
    cancel_->setText(tr("Cancel"));
}

void TFWCycles::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

} // namespace sparvel
