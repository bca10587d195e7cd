/*
 * Serves the smaller windows through the operator session, the runtime and the widgets and
 * callbacks handed to each adapter. The job folder opens a file only when idle, the update check
 * switches its command, and the user variables reach the interpreter. The scanner and the
 * simulation drive the editor, the 3D view, the control pages and the message bar. A scanner
 * status change, and each simulation start and end, re-check the window's commands after changing
 * the session.
 */
#include "ui/main_window/tool_window_adapters.h"

#include "ui/editor/gcode_editor.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/session/run_checks.h"
#include "ui/main_window/view_adapter.h"
#include "ui/panel/message_bar.h"
#include "ui_base/scene/main_view_3d.h"
#include "ui_base/scene/sim_panel.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTimer>

namespace sparvel {

// --- the CAM job folder ---------------------------------------------------------------

bool JobFolderAdapter::programIdle() {
    const OperatorSession& s = session_;
    // Idle means no run of any kind, no homing, no simulation, the scanner idle and no modal box
    // open; any one of these keeps the job folder from replacing the program.
    return !s.Running && !s.Homing && !s.RunningSD && !s.RunningMDI && !s.SimON &&
           s.ScannerStatus == TScannerStatus::scsIdle && QApplication::activeModalWidget() == nullptr;
}

bool JobFolderAdapter::openJobFile(const std::string& path) {
    return openProgram_(path);
}

// --- the update check ------------------------------------------------------------------

void UpdatesAdapter::setCheckForUpdatesEnabled(bool enabled) {
    // running_ is the inverse of the flag, so checkRunning reports a check in progress even before
    // a command is bound.
    running_ = !enabled;
    if (command_ != nullptr)
        command_->setEnabled(enabled);
}

void UpdatesAdapter::closeProgram() {
    // A zero-delay single shot: the close runs from the window's event loop after this call has
    // returned, not inside it.
    QTimer::singleShot(0, &window_, close_);
}

// --- the user variables ------------------------------------------------------------------

void UserVariablesAdapter::rs274InitInterpreter() {
    rt_.frontEnd().rs274InitInterpreter();
}

void UserVariablesAdapter::compileIfEnabled() {
    compileIfEnabled_();
}

// --- the probe scanner ---------------------------------------------------------------------

TScannerStatus ScannerAdapter::scannerStatus() const {
    return session_.ScannerStatus;
}

void ScannerAdapter::setScannerStatus(TScannerStatus status) {
    session_.ScannerStatus = status;
    updateActions_();
}

bool ScannerAdapter::scanAllowed() const {
    const auto config = rt_.config().snapshot();
    // A scan needs an enabled machine with an idle controller, no simulation, homing done for the
    // configured axis count, and an empty editor: at most one line, blank once trimmed.
    return session_.MachineEnabled &&
           rt_.state().CInfo().MStatus == TControllerStatus::csIdle && !session_.SimON &&
           CheckHomeDone(session_.HomeStatus.get().axes, config->AxisNumber) &&
           w_.editor->lineCount() <= 1 && w_.editor->text().trimmed().isEmpty();
}

TNCPosition ScannerAdapter::currentOffset() const {
    return session_.CurrentOffset.get();
}

void ScannerAdapter::setScanVolume(std::optional<std::pair<TVector3f, TVector3f>> box) {
    w_.view->setScanVolume(box);
}

void ScannerAdapter::setCameraTarget(TVector3f centre) {
    // The camera target is set directly, so a new frame is requested to show it.
    w_.view->camera().target = {centre.x, centre.y, centre.z};
    w_.view->requestFrame();
}

void ScannerAdapter::ClearScanObjects() {
    w_.view->ClearScanObjects();
}

void ScannerAdapter::drawScanPoints(std::span<const TScanDataPoint> block) {
    w_.view->AddPointsToScan(block);
}

void ScannerAdapter::setScanPointSize(int) {
    // The view draws scan points at one size of its own.
}

void ScannerAdapter::showScanMesh(const TMeshObject& mesh) {
    // The scan's objects are cleared first, so the mesh replaces what was drawn.
    w_.view->ClearScanObjects();
    w_.view->setScanMesh(mesh);
}

void ScannerAdapter::setShowScannerInfo(bool show) {
    viewAdapter_.setShowScannerInfo(show);
}

void ScannerAdapter::showWorkPage() {
    w_.controlPages->setCurrentWidget(w_.workPage);
}

void ScannerAdapter::showMessage(const QString& text) {
    w_.messages->showInfo(text);
}

// --- the tube cutting wizard ------------------------------------------------------------------

TPipeCutSettings& TubeCutAdapter::pipeCutSettings() {
    return rt_.registry().pipeCut;
}

int TubeCutAdapter::AAxisAlong() const {
    return rt_.config().snapshot()->AAxisAlong;
}

void TubeCutAdapter::appendToEditor(const QString& text) {
    QString program = text;
    // Only one trailing newline is chopped; text that ends in two keeps one.
    if (program.endsWith('\n'))
        program.chop(1);
    append_(program);
}

// --- the simulation ------------------------------------------------------------------------------

TGCodeLines* SimPanelAdapter::model() {
    // The compile's thread fills the model meanwhile.
    if (acts_.compiling())
        return nullptr;
    return &rt_.session().model();
}

void SimPanelAdapter::simulationStarted(const QString& message) {
    // SimON is set first, so programIdle, toolMoving and scanAllowed already see the simulation
    // when the commands are re-checked at the end.
    session_.SimON = true;
    w_.editor->setReadOnly(true);
    w_.editor->setEditGuard(true);
    w_.controlPages->setCurrentIndex(0);
    w_.messages->showInfo(message);
    w_.simulate->setChecked(true);
    w_.view->Followtool();
    panel_->show();
    acts_.updateActions();
}

void SimPanelAdapter::simulationEnded() {
    session_.SimON = false;
    w_.editor->setReadOnly(false);
    w_.editor->setEditGuard(false);
    w_.editor->selectAll(false);
    w_.editor->clearMarks();
    w_.messages->showInfo(QString());
    w_.simulate->setChecked(false);
    w_.view->StopFollowTool();
    // The work origin goes back to the session's current offset, replacing what placeOrigin set
    // during the replay.
    w_.view->setWorkOrigin(session_.CurrentOffset.get());
    panel_->hide();
    // Position and commands are refreshed last, after SimON is cleared, so they follow the machine
    // again rather than the replay.
    acts_.updatePosition();
    acts_.updateActions();
}

int32_t SimPanelAdapter::editorCursorRow() {
    int line = 0;
    int index = 0;
    w_.editor->getCursorPosition(&line, &index);
    return line;
}

bool SimPanelAdapter::OverrideWheel() {
    return rt_.config().snapshot()->OverrideWheel;
}

void SimPanelAdapter::showRow(int32_t row) {
    w_.editor->selectAll(false);
    // The cursor row counts from 0 and ShowCurrentRow counts from 1: row 4 puts the cursor on the
    // fifth line and shows row 5.
    w_.editor->setCursorPosition(row, 0);
    w_.editor->ShowCurrentRow(row + 1);
}

void SimPanelAdapter::placeTool(const TNCPosition& machine) {
    w_.view->UpdateToolPosition(machine, 0);
}

void SimPanelAdapter::placeOrigin(const TNCPosition&, TVector3f centre, double) {
    // Only the centre is used: the offsets and the pitch are ignored, and the origin's rotary axes
    // are zero.
    w_.view->setWorkOrigin({centre.x, centre.y, centre.z, 0, 0, 0});
}

void SimPanelAdapter::pathColoursChanged() {
    w_.view->refreshPathColours();
}

} // namespace sparvel
