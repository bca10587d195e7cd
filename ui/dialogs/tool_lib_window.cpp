/*
 * Drives a TToolMeasureSequence with a 300 ms timer. startMeasuring and startMacroWait reset the
 * sequence, set the label and start the timer, and the caller then runs the dialog. Each tick
 * hands over to the sequence, and the dialog accepts as soon as the sequence reports it has ended.
 * STOP stops the machine and rejects. Every way of closing passes through done, which stops the
 * timer and tells the sequence.
 */
#include "ui/dialogs/tool_lib_window.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sparvel {

ToolLibraryWindow::ToolLibraryWindow(ToolMeasureHost& host, QWidget* parent) : QDialog(parent), sequence_(host) {
    setObjectName(QStringLiteral("FToolLib"));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignCenter);
    QFont bold = label_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    label_->setFont(bold);
    stopButton_ = new QPushButton(this);
    stopButton_->setObjectName(QStringLiteral("Button1"));
    stopButton_->setMinimumHeight(40);
    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_, 1);
    layout->addWidget(stopButton_);
    connect(stopButton_, &QPushButton::clicked, this, [this] { stopClick(); });
    connect(timer_, &QTimer::timeout, this, [this] { timerTick(); });
    // Runs before any sequence has started, so only the title and button get text and the label
    // stays blank.
    retranslateUi();
    resize(320, 140);
}

ToolLibraryWindow::~ToolLibraryWindow() = default;

void ToolLibraryWindow::retranslateUi() {
    setWindowTitle(tr("Tool library"));
    stopButton_->setText(tr("STOP"));
    // The label is re-set only while a sequence runs, so a language change after the end keeps the
    // last text.
    if (sequence_.active())
        label_->setText(sequence_.MeasuringTool() ? tr("Measuring tool")
                                                  : tr("Tool macro in progress"));
}

void ToolLibraryWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void ToolLibraryWindow::startMeasuring() {
    sequence_.startMeasuring();
    label_->setText(tr("Measuring tool"));
    timer_->start();
}

void ToolLibraryWindow::startMacroWait() {
    sequence_.startMacroWait();
    label_->setText(tr("Tool macro in progress"));
    timer_->start();
}

void ToolLibraryWindow::timerTick() {
    // Accepting goes through done, which stops the timer and closes the sequence.
    if (!sequence_.timerTick())
        accept();
}

void ToolLibraryWindow::stopClick() {
    sequence_.stopClick();
    // The sequence is already inactive here; reject still reaches done, which stops the timer.
    reject();
}

void ToolLibraryWindow::done(int result) {
    // Closing by any way ends the sequence; only STOP stops the machine.
    timer_->stop();
    // Closing by Escape or by accept ends the sequence as well, without stopping the machine.
    sequence_.onClose();
    QDialog::done(result);
}

} // namespace sparvel
