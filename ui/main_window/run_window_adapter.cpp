#include "ui/main_window/run_window_adapter.h"

#include "platform/qt/qt_dispatcher.h"
#include "ui/editor/gcode_editor.h"
#include "ui/main_window/main_window.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/scene/main_view_3d.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QSlider>

namespace sparvel {

MainThreadDispatcher& RunWindowAdapter::dispatcher() {
    return *w_.dispatcher_;
}

void RunWindowAdapter::post(std::function<void()> call) {
    QMetaObject::invokeMethod(&w_, std::move(call), Qt::QueuedConnection);
}

void RunWindowAdapter::waitStep() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void RunWindowAdapter::updateActions() {
    w_.updateActions();
}

void RunWindowAdapter::showMessage(const QString& text, bool error) {
    w_.showMessage(text, error);
}

void RunWindowAdapter::synchronizeInterpreter() {
    w_.SynchronizeInterpreter();
}

std::shared_ptr<const interp::ProgramText> RunWindowAdapter::holdCompiledProgram() {
    ProgramRun& run = w_.run_;
    if (run.compiledVersion_ != w_.programEditor->textVersion())
        return nullptr;
    run.runHold_ = w_.programEditor->holdText();
    w_.takeProgram(run.runHold_);
    return run.IsoFile;
}

void RunWindowAdapter::releaseProgram() {
    w_.run_.IsoFile.reset();
    w_.run_.runHold_.release();
}

std::string RunWindowAdapter::startLine() {
    const int row = w_.st_.StartBlockRow - 1;
    if (row < 0 || row >= w_.programEditor->lineCount())
        return std::string();
    return w_.programEditor->text(row).trimmed().toStdString();
}

void RunWindowAdapter::fileRunStarting() {
    w_.StartWorkTime = std::chrono::steady_clock::now();
    w_.GLScene->Followtool();
    w_.overrides_.spindleOverrideSlider->setValue(100);
    w_.programEditor->setEnabled(false);
    w_.programEditor->ShowCurrentRow(w_.st_.StartBlockRow);
}

void RunWindowAdapter::fileRunEnded(std::optional<int32_t> lastRow) {
    w_.programEditor->setEnabled(true);
    w_.GLScene->StopFollowTool();
    // Nothing is left to run. A run carried out to its end shows its last
    // line and all of its progress, which the updates paced during the run
    // may have left behind.
    w_.LTimeToEnd->clear();
    w_.runTimeLeftShown_ = false;
    if (lastRow) {
        w_.ProgProgress->setValue(100);
        if (*lastRow <= w_.programEditor->lineCount())
            w_.programEditor->ShowCurrentRow(*lastRow);
    }
}

void RunWindowAdapter::mdiRunStarting(const std::string& line, bool added) {
    w_.MDI->setEnabled(false);
    if (added)
        w_.MDI->addItem(QString::fromStdString(line));
}

void RunWindowAdapter::mdiRunEnded() {
    w_.UpdateMDI();
    w_.originActs_->update();
    w_.MDI->setEnabled(w_.st_.MachineEnabled);
    if (w_.st_.controlPage == ControlPage::Mdi) {
        w_.MDI->setFocus();
        if (w_.MDI->lineEdit() != nullptr)
            w_.MDI->lineEdit()->selectAll();
    }
}

void RunWindowAdapter::setMdiLine(const std::string& line) {
    w_.MDI->setCurrentText(QString::fromStdString(line));
}

void RunWindowAdapter::showCodesAndOrigin() {
    w_.UpdateMDI();
    w_.originActs_->update();
}

void RunWindowAdapter::homingShown(bool homing) {
    w_.overrides_.feedOverrideSlider->setEnabled(!homing &&
                                                 !w_.runtime_->config().snapshot()->UseADFOverride);
}

void RunWindowAdapter::boardSilent() {
    w_.connectionActs_->dropSilentBoard();
}

} // namespace sparvel
