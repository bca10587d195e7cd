/*
 * Carries out the window's side of a run through the main window's public calls and the parts
 * record it is handed. It sets up the editor, the 3D view, the overrides and the displays as a
 * program run or an MDI line starts and ends. It lends the compiled program only while it still
 * matches the editor's text; holdCompiledProgram and releaseProgram bracket that hold.
 */
#include "ui/main_window/run_window_adapter.h"

#include "platform/qt/qt_dispatcher.h"
#include "ui/editor/gcode_editor.h"
#include "ui/main_window/main_window.h"
#include "ui/operator_acts/connection_acts.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/operator_acts/work_time.h"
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
    return parts_.dispatcher;
}

void RunWindowAdapter::post(std::function<void()> call) {
    // Queued, so the call runs later on the window's thread, after this returns.
    QMetaObject::invokeMethod(&window_, std::move(call), Qt::QueuedConnection);
}

void RunWindowAdapter::waitStep() {
    // Serves pending events other than the operator's input for at most 10 ms, so a wait on the
    // window's thread keeps the window painted.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void RunWindowAdapter::updateActions() {
    window_.updateActions();
}

void RunWindowAdapter::showMessage(const QString& text, bool error) {
    window_.showMessage(text, error);
}

std::shared_ptr<const interp::ProgramText> RunWindowAdapter::holdCompiledProgram() {
    ProgramRun& run = parts_.run;
    // A compile of an older text version is not lent: null tells the caller that no compiled
    // program matches the editor.
    if (run.compiledVersion_ != window_.editor()->textVersion())
        return nullptr;
    // The editor's text stays held until releaseProgram drops this hold.
    run.runHold_ = window_.editor()->holdText();
    run.takeProgram(run.runHold_);
    return run.compiledText;
}

std::optional<bool> RunWindowAdapter::compileAgain() {
    // Text changed since is not the program the operator checked: Run then
    // asks for a compile as it does without this.
    if (parts_.run.compiledVersion_ != window_.editor()->textVersion() ||
        !window_.compileEditorProgram())
        return std::nullopt;
    return parts_.run.FileOutOfLimits;
}

void RunWindowAdapter::releaseProgram() {
    parts_.run.compiledText.reset();
    parts_.run.runHold_.release();
}

std::string RunWindowAdapter::startLine() {
    // StartBlockRow counts from 1 and editor rows from 0: start row 1 gives row 0, while 0 or a
    // row past the last line gives an empty string.
    const int row = window_.session().StartBlockRow - 1;
    if (row < 0 || row >= window_.editor()->lineCount())
        return std::string();
    return window_.editor()->text(row).trimmed().toStdString();
}

void RunWindowAdapter::fileRunStarting() {
    parts_.workTime.start(std::chrono::steady_clock::now());
    window_.view()->Followtool();
    // Each file run starts with the spindle override back at 100.
    parts_.overrides.spindleOverrideSlider->setValue(100);
    window_.editor()->setEnabled(false);
    window_.editor()->ShowCurrentRow(window_.session().StartBlockRow);
}

void RunWindowAdapter::fileRunEnded(std::optional<int32_t> lastRow) {
    window_.editor()->setEnabled(true);
    window_.view()->StopFollowTool();
    // Nothing is left to run. A run carried out to its end shows its last
    // line and all of its progress, which the updates paced during the run
    // may have left behind.
    parts_.displays.timeToEnd->clear();
    parts_.displays.timeLeftShown = false;
    if (lastRow) {
        parts_.displays.programProgress->setValue(100);
        // lastRow counts from 1, as ShowCurrentRow does, so a row equal to lineCount is still
        // shown.
        if (*lastRow <= window_.editor()->lineCount())
            window_.editor()->ShowCurrentRow(*lastRow);
    }
}

void RunWindowAdapter::mdiRunStarting(const std::string& line, bool added) {
    window_.mdiBox()->setEnabled(false);
    if (added)
        window_.mdiBox()->addItem(QString::fromStdString(line));
}

void RunWindowAdapter::mdiRunEnded() {
    // The box comes back on only with the machine enabled; focus and a selected line follow only
    // on the MDI page.
    window_.mdiBox()->setEnabled(window_.session().MachineEnabled);
    if (window_.session().controlPage == ControlPage::Mdi) {
        window_.mdiBox()->setFocus();
        if (window_.mdiBox()->lineEdit() != nullptr)
            window_.mdiBox()->lineEdit()->selectAll();
    }
}

void RunWindowAdapter::setMdiLine(const std::string& line) {
    window_.mdiBox()->setCurrentText(QString::fromStdString(line));
}

void RunWindowAdapter::showCodes() {
    window_.showActiveCodes();
}

void RunWindowAdapter::homingShown(bool homing) {
    // Off while homing, and always off when the configuration sets UseADFOverride.
    parts_.overrides.feedOverrideSlider->setEnabled(
        !homing && !window_.runtime().config().snapshot()->UseADFOverride);
}

} // namespace sparvel
