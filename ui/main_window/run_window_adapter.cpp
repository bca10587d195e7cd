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
    return *window_.dispatcher_;
}

void RunWindowAdapter::post(std::function<void()> call) {
    QMetaObject::invokeMethod(&window_, std::move(call), Qt::QueuedConnection);
}

void RunWindowAdapter::waitStep() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void RunWindowAdapter::updateActions() {
    window_.updateActions();
}

void RunWindowAdapter::showMessage(const QString& text, bool error) {
    window_.showMessage(text, error);
}

std::shared_ptr<const interp::ProgramText> RunWindowAdapter::holdCompiledProgram() {
    ProgramRun& run = window_.run_;
    if (run.compiledVersion_ != window_.programEditor->textVersion())
        return nullptr;
    run.runHold_ = window_.programEditor->holdText();
    window_.takeProgram(run.runHold_);
    return run.IsoFile;
}

std::optional<bool> RunWindowAdapter::compileAgain() {
    // Text changed since is not the program the operator checked: Run then
    // asks for a compile as it does without this.
    if (window_.run_.compiledVersion_ != window_.programEditor->textVersion() ||
        !window_.compileEditorProgram())
        return std::nullopt;
    return window_.run_.FileOutOfLimits;
}

void RunWindowAdapter::releaseProgram() {
    window_.run_.IsoFile.reset();
    window_.run_.runHold_.release();
}

std::string RunWindowAdapter::startLine() {
    const int row = window_.st_.StartBlockRow - 1;
    if (row < 0 || row >= window_.programEditor->lineCount())
        return std::string();
    return window_.programEditor->text(row).trimmed().toStdString();
}

void RunWindowAdapter::fileRunStarting() {
    window_.workTime_.start(std::chrono::steady_clock::now());
    window_.GLScene->Followtool();
    window_.overrides_.spindleOverrideSlider->setValue(100);
    window_.programEditor->setEnabled(false);
    window_.programEditor->ShowCurrentRow(window_.st_.StartBlockRow);
}

void RunWindowAdapter::fileRunEnded(std::optional<int32_t> lastRow) {
    window_.programEditor->setEnabled(true);
    window_.GLScene->StopFollowTool();
    // Nothing is left to run. A run carried out to its end shows its last
    // line and all of its progress, which the updates paced during the run
    // may have left behind.
    window_.LTimeToEnd->clear();
    window_.runTimeLeftShown_ = false;
    if (lastRow) {
        window_.ProgProgress->setValue(100);
        if (*lastRow <= window_.programEditor->lineCount())
            window_.programEditor->ShowCurrentRow(*lastRow);
    }
}

void RunWindowAdapter::mdiRunStarting(const std::string& line, bool added) {
    window_.MDI->setEnabled(false);
    if (added)
        window_.MDI->addItem(QString::fromStdString(line));
}

void RunWindowAdapter::mdiRunEnded() {
    showCodesAndOrigin();
    window_.MDI->setEnabled(window_.st_.MachineEnabled);
    if (window_.st_.controlPage == ControlPage::Mdi) {
        window_.MDI->setFocus();
        if (window_.MDI->lineEdit() != nullptr)
            window_.MDI->lineEdit()->selectAll();
    }
}

void RunWindowAdapter::setMdiLine(const std::string& line) {
    window_.MDI->setCurrentText(QString::fromStdString(line));
}

void RunWindowAdapter::showCodesAndOrigin() {
    window_.UpdateMDI();
    window_.originActs_->update();
}

void RunWindowAdapter::homingShown(bool homing) {
    window_.overrides_.feedOverrideSlider->setEnabled(
        !homing && !window_.runtime_->config().snapshot()->UseADFOverride);
}

void RunWindowAdapter::boardSilent() {
    window_.connectionActs_->dropSilentBoard();
}

} // namespace sparvel
