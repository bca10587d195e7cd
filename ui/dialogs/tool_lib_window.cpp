#include "ui/dialogs/tool_lib_window.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sparvel {

TFToolLib::TFToolLib(ToolMeasureHost& host, QWidget* parent) : QDialog(parent), sequence_(host) {
    setObjectName(QStringLiteral("FToolLib"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Label1->setFont(bold);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumHeight(40);
    Timer1 = new QTimer(this);
    Timer1->setInterval(kTickMs);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 1);
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    retranslateUi();
    resize(320, 140);
}

TFToolLib::~TFToolLib() = default;

void TFToolLib::retranslateUi() {
    setWindowTitle(tr("Tool library"));
    Button1->setText(tr("STOP"));
    if (sequence_.active())
        Label1->setText(sequence_.MeasuringTool() ? tr("Measuring tool")
                                                  : tr("Tool macro in progress"));
}

void TFToolLib::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TFToolLib::startMeasuring() {
    sequence_.startMeasuring();
    Label1->setText(tr("Measuring tool"));
    Timer1->start();
}

void TFToolLib::startMacroWait() {
    sequence_.startMacroWait();
    Label1->setText(tr("Tool macro in progress"));
    Timer1->start();
}

void TFToolLib::Timer1Timer() {
    if (!sequence_.Timer1Timer())
        accept();
}

void TFToolLib::Button1Click() {
    sequence_.Button1Click();
    reject();
}

void TFToolLib::done(int result) {
    // Closing by any way ends the sequence; only STOP stops the machine.
    Timer1->stop();
    sequence_.FormClose();
    QDialog::done(result);
}

} // namespace sparvel
