/*
 * Adapts the main window to the host interfaces called by the interpreter front end, the
 * controller, the connection handler, the polling thread and the SD page. Calls that touch a
 * widget go through post, which runs them at once on the window's thread and otherwise queues them
 * there. Most state questions and setters read or write the window's session fields in st_
 * directly, on the caller's thread. setProgress is paced by compileProgress_, and
 * interpreterFailed stops execution before it shows the error.
 */
#include "ui/main_window/main_window_hosts.h"

#include "ui/dialogs/dialog_service.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/operator_runtime.h"

#include <QAction>
#include <QCoreApplication>
#include <QMetaObject>
#include "ui/editor/gcode_editor.h"
#include "ui/scene/tool_tree.h"
#include "wizards/scanner/scanner_window.h"

#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QThread>

namespace sparvel {
namespace {

// Converts by byte length as UTF-8, so a view with no terminating zero is read correctly and
// embedded zero bytes are kept.
QString fromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// True when the caller runs on the thread the window object lives in; post, AddTool and
// processMessages branch on it.
bool onWindowThread(const QObject& window) {
    return QThread::currentThread() == window.thread();
}

} // namespace

// On the window's thread the call runs before post returns; from another thread it runs later, so
// each lambda handed in must capture its values by copy, not by reference to the caller's data.
void MainWindowHosts::post(std::function<void()> call) {
    if (onWindowThread(w_)) {
        call();
        return;
    }
    // The window is the context: a call still queued when it is destroyed is dropped.
    QMetaObject::invokeMethod(&w_, std::move(call), Qt::QueuedConnection);
}

// --- FrontEndHost --------------------------------------------------------------

void MainWindowHosts::setProgress(int32_t executedLines) {
    // The preview runs on the compile's thread; the bar moves on the window's.
    if (w_.PB1 == nullptr || !compileProgress_.due(w_.runtime_->clock().tickCountMs()))
        return;
    post([this, executedLines] { w_.PB1->setValue(executedLines); });
}

void MainWindowHosts::SetErrorLine(int32_t row) {
    // ErrorLine is stored at once on the caller's thread, while the editor's mark follows later on
    // the window's thread.
    w_.st_.ErrorLine = row;
    post([this, row] { w_.IsoEdit->SetErrorLine(row); });
}

void MainWindowHosts::setCaretColumn(int32_t column) {
    // The line is read inside the posted call, so only the column changes and the caret stays on
    // whatever line the editor holds when the call runs.
    post([this, column] {
        int line = 0;
        int index = 0;
        w_.IsoEdit->getCursorPosition(&line, &index);
        w_.IsoEdit->setCursorPosition(line, column);
    });
}

void MainWindowHosts::showErrorMessage(std::string_view text) {
    // The text is copied into a QString at capture, because the viewed characters may be gone
    // before the queued call runs.
    post([this, t = fromView(text)] { w_.showMessage(t, true); });
}

void MainWindowHosts::setToolChangeCount(int32_t count) {
    w_.st_.ToolChangeCount = count;
}

TNCPosition MainWindowHosts::CurrentOffset() const {
    return w_.st_.CurrentOffset.get();
}

int32_t MainWindowHosts::StartBlockRow() const {
    return w_.st_.StartBlockRow;
}

void MainWindowHosts::AddTool(const TGraphicTool& tool) {
    // Off the window's thread the tool is dropped, not queued, unlike ClearTree, which is posted.
    if (onWindowThread(w_))
        w_.WrkTree->AddTool(tool);
}

void MainWindowHosts::ClearTree() {
    post([this] { w_.WrkTree->ClearTree(); });
}

void MainWindowHosts::showInformation(std::string_view text, std::string_view caption) {
    post([this, t = fromView(text), c = fromView(caption)] { w_.dialogs().information(c, t); });
}

void MainWindowHosts::interpreterFailed(int32_t, int32_t row, std::string_view text) {
    w_.st_.ErrorLine = row;
    // The records queued ahead of the faulty line must not run on: the
    // machine stops, then the operator sees why and where.
    post([this, row, t = fromView(text)] {
        w_.StopPExecute();
        w_.showMessage(t, true);
        // While an MDI line runs, the editor gets no error mark; the message is still shown.
        if (!w_.st_.RunningMDI)
            w_.IsoEdit->SetErrorLine(row);
    });
}

// --- ControllerHost and the override values of PollingHost ----------------------

int32_t MainWindowHosts::OverrideValue() {
    return w_.st_.OverrideValue;
}

bool MainWindowHosts::takeOverrideChanged() {
    // exchange reads and clears in one step, so a change raised between a read and a reset is not
    // lost and each raise is taken once.
    return w_.st_.OverrideChanged.exchange(false);
}

int32_t MainWindowHosts::SoverrideValue() {
    return w_.st_.SoverrideValue;
}

bool MainWindowHosts::takeSOverrideChanged() {
    return w_.st_.SOverrideChanged.exchange(false);
}

void MainWindowHosts::raiseSOverrideChanged() {
    w_.st_.SOverrideChanged = true;
}

void MainWindowHosts::setHomed(int axis) {
    // Only axes 0 to 5 are marked; any other number is ignored.
    if (axis < 0 || axis > 5)
        return;
    w_.st_.HomeStatus.update([axis](THomeStatus& h) { h.axes[static_cast<size_t>(axis)] = true; });
}

// Pumps pending events for at most 20 ms; from any other thread it does nothing.
void MainWindowHosts::processMessages() {
    // Only the window's own thread may pump its events.
    if (onWindowThread(w_))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void MainWindowHosts::clearLineMarkers() {
    post([this] { w_.IsoEdit->clearMarks(); });
}

void MainWindowHosts::setCurrentOrigin(const TNCPosition& origin, int32_t coSys) {
    // Offset and coordinate system are stored before the display is posted, so CurrentOffset
    // answers with the new origin at once.
    w_.st_.CurrentOffset.set(origin);
    w_.st_.CurrentCoSys = coSys;
    // The origin the board has reached, shown as the record brought it.
    post([this, origin, coSys] { w_.UpdateOriginExecute(origin, coSys); });
}

double MainWindowHosts::currentSpindleSpeed() {
    return w_.runtime().frontEnd().GetSpindleSpeed();
}

// --- ConnectionHost --------------------------------------------------------------

bool MainWindowHosts::CheckVersion() {
    return w_.CheckVersion();
}

void MainWindowHosts::CheckConfiguration() {
    w_.CheckConfiguration();
}

void MainWindowHosts::clearHomeStatus() {
    w_.st_.HomeStatus.set({});
}

// --- PollingHost -------------------------------------------------------------------

bool MainWindowHosts::Running() {
    return w_.st_.Running;
}

bool MainWindowHosts::Homing() {
    return w_.st_.Homing;
}

bool MainWindowHosts::Scanning() {
    return w_.st_.ScannerStatus != TScannerStatus::scsIdle;
}

bool MainWindowHosts::SimON() {
    return w_.st_.SimON;
}

std::string MainWindowHosts::IsoFileName() {
    return w_.st_.OpenProgramFile.get();
}

void MainWindowHosts::DrawLedAndButtons() {
    w_.DrawLedAndButtons();
}

bool MainWindowHosts::OverrideChanged() {
    return w_.st_.OverrideChanged;
}

void MainWindowHosts::setOverrideValue(int32_t value, bool moveSlider) {
    w_.st_.OverrideValue = value;
    // The operator's slider follows the board (an override knob on the board).
    if (moveSlider && w_.TBFOV != nullptr) {
        w_.st_.FeedOverrideSet = value;
        // The blocker keeps the slider's own change handlers from running for a value that came
        // from the board.
        const QSignalBlocker quiet(w_.TBFOV);
        w_.TBFOV->setValue(value);
        w_.showOverrides();
    }
}

bool MainWindowHosts::SOverrideChanged() {
    return w_.st_.SOverrideChanged;
}

void MainWindowHosts::setSoverrideValue(int32_t value) {
    w_.st_.SoverrideValue = value;
    // Unlike setOverrideValue, the spindle slider always follows and SpindleOverrideSet is always
    // updated.
    w_.st_.SpindleOverrideSet = value;
    if (w_.TBSOV != nullptr) {
        const QSignalBlocker quiet(w_.TBSOV);
        w_.TBSOV->setValue(value);
        w_.showOverrides();
    }
}

void MainWindowHosts::UpdatePosition() {
    w_.UpdatePosition();
}

void MainWindowHosts::FileChanged() {
    w_.FileChanged();
}

void MainWindowHosts::HomeExternal(int axis) {
    // Goes through setHomed, so the same 0 to 5 range check applies.
    setHomed(axis);
}

bool MainWindowHosts::RunActionEnabled() {
    QAction* run = w_.action("RunP");
    // A missing RunP action counts as disabled.
    return run != nullptr && run->isEnabled();
}

void MainWindowHosts::RunPExecute() {
    w_.RunPExecute();
}

void MainWindowHosts::ExternalZero(int axis) {
    w_.ExternalZero(axis);
}

int32_t MainWindowHosts::AddPointsToScan() {
    const auto points = w_.runtime().state().ScanDataPoints.get();
    return w_.FScansione->AddPointsToScan(points);
}

void MainWindowHosts::NewAcquiredSample(int32_t added) {
    // The scanner window is given a running total: with 10 samples acquired and 3 added, it
    // receives 13.
    w_.FScansione->NewAcquiredSample(w_.FScansione->AcquiredSamples() + added);
}

void MainWindowHosts::SaveScan() {
    w_.FScansione->SaveScan();
}

void MainWindowHosts::boardSilent() {
    w_.dropSilentBoard();
}

void MainWindowHosts::boardReturned(bool stopped) {
    w_.takeReturnedBoard(stopped);
}

// --- SdPageHost ----------------------------------------------------------------------

bool MainWindowHosts::RunningSD() {
    return w_.st_.RunningSD;
}

// Answers the same as Scanning: true whenever the scanner is not idle.
bool MainWindowHosts::ScannerStatus() {
    return w_.st_.ScannerStatus != TScannerStatus::scsIdle;
}

bool MainWindowHosts::MachineEnabled() {
    return w_.st_.MachineEnabled;
}

bool MainWindowHosts::IsoEmpty() {
    return w_.st_.IsoEmpty;
}

bool MainWindowHosts::compileProgram() {
    return w_.ProcessIsoFile1();
}

void MainWindowHosts::showSdPage() {
    w_.PageControl1->setCurrentIndex(1);
}

void MainWindowHosts::showWorkPage() {
    w_.PGControl->setCurrentWidget(w_.WorkPage);
}

void MainWindowHosts::Followtool() {
    w_.GLScene->Followtool();
}

} // namespace sparvel
