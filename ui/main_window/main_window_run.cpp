// The window's side of turning the editor's program into machine motion: the
// compile and its progress, what Run asks of the run's acts, Stop (which also
// ends a compile or a scan), the machine-mode switch and the home menu bound to
// the run's acts.

#include "ui/main_window/main_window.h"

#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/widget_style.h"
#include "ui/main_window/window_adapters.h"
#include "wizards/scanner/scanner_window.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/operator_acts/readout_format.h"
#include "ui/operator_acts/interpreter_sync.h"
#include "ui_base/session/run_checks.h"
#include "ui/operator_acts/run_acts.h"
#include "ui_base/scene/sim_panel.h"
#include "ui_base/scene/tool_tree.h"
#include "ui/config_window/config_pages.h"

#include "interpreter/error_codes.h"
#include "platform/large_blocks.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/short_string.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include "ui/editor/gcode_editor.h"
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>
#include <utility>

namespace sparvel {


// --- the program in the editor -----------------------------------------------------

// --- compile ---------------------------------------------------------------------------

bool MainWindow::compileEditorProgram() {
    if (compiling())
        return false;
    // A new toolpath ends any replay of the old one.
    windows_.SimPanel_->StopSimulation();
    InterpreterSession& session = runtime_->session();
    session.model().Init();
    runtime_->state().TotalCmdCount = 0;
    st_.CompiledOK = false;
    synchronizeInterpreter(*runtime_, st_);
    showMessage(tr("Compiling g-code file..."), false);
    // The compile's thread reads the editor's bytes: nothing changes them
    // until it has ended.
    GCodeEditor::TextHold hold = programEditor->holdText();
    run_.takeProgram(hold);
    compileProgress->setRange(0, static_cast<int>(run_.compiledText->size()));
    compileProgress->setValue(0);
    compileProgress->show();
    run_.InterpreterResult = compileOffWindow();
    run_.compiledVersion_ = hold.version();
    run_.compiledText.reset();
    hold.release();
    if (run_.InterpreterResult == 0) {
        showMessage(tr("g-code file compiled with success"), false);
        st_.CompiledOK = true;
    }
    session.model().EndInterpreter();
    // A compile the memory budget stopped has built a toolpath as large as the
    // budget, too large to draw: it goes at once, and its memory with it.
    if (run_.InterpreterResult == interp::NCE_TOOLPATH_TOO_LARGE) {
        dropToolpath();
        returnFreeMemory();
    }
    afterCompile();
    compileProgress->hide();
    showActiveCodes();
    updateActions();
    return st_.CompiledOK;
}

int32_t MainWindow::compileOffWindow() {
    TGCodeLines& model = runtime_->session().model();
    model.budget().reset();
    // Only Stop acts while the compile runs; each action gets back its state
    // (some follow rules of their own, not updateActions).
    std::vector<std::pair<QAction*, bool>> enabled;
    for (const auto& [name, a] : actions_)
        enabled.emplace_back(a, a->isEnabled());
    const bool mdiEnabled = MDI->isEnabled();
    MDI->setEnabled(false);
    // The actions take the compile's states only once the worker counts as
    // running; taken before, they stayed as at rest (Stop off, Open on) until
    // some later refresh.
    bool statesShown = false;
    const int32_t result = run_.compiler_.run(
        [this] { return runtime_->frontEnd().rs274interpretFile(*run_.compiledText); },
        [this, &statesShown] {
            if (!std::exchange(statesShown, true))
                updateActions();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        });
    // What the compile's thread handed over (messages, error line) first.
    QCoreApplication::processEvents();
    MDI->setEnabled(mdiEnabled);
    for (const auto& [a, on] : enabled)
        a->setEnabled(on);
    // Tools met off the window's thread were not shown as they came.
    toolTree->ClearTree();
    for (int32_t i = 0; i < model.ToolCount(); ++i)
        toolTree->AddTool(*model.Tool(i));
    return result;
}

void MainWindow::cancelCompile() {
    runtime_->session().model().budget().cancel();
}

void ProgramRun::takeProgram(const GCodeEditor::TextHold& hold) {
    compiledText = std::make_shared<const interp::ProgramText>(interp::ProgramText::borrowing(hold.text()));
}

void MainWindow::showActiveCodes() {
    InterpreterFrontEnd& fe = runtime_->frontEnd();
    int32_t originIndex = 0;
    fe.GetGMS(fe.Active_G, fe.Active_M, fe.MachineSettings, originIndex);
    codes_.gCodesFirstLine->setText(QString::fromStdString(activeGCodesText(fe.Active_G, 1, 6)));
    codes_.gCodesSecondLine->setText(QString::fromStdString(activeGCodesText(fe.Active_G, 7, 11)));
    codes_.LMCode->setText(QString::fromStdString(activeMCodesText(fe.Active_M, 1, 6)));
    codes_.LFS->setText(QString::fromStdString(feedSpeedText(fe.MachineSettings[1], fe.MachineSettings[2])));
}

// --- Run, Pause and Stop ------------------------------------------------------------------

RunRequest ProgramRun::request() const {
    return {FileOutOfLimits, CycleStarted, checkedToolOffsetMm};
}

void MainWindow::stop() {
    if (compiling()) {
        cancelCompile();
        // A compile of a program opened while the board works (a card run,
        // a jog) ends with the board's motion, never in its place.
        if (!run_.acts_->boardAtWork())
            return;
    }
    run_.acts_->stop();
    if (st_.ScannerStatus == TScannerStatus::scsScanning)
        windows_.scannerWindow->SaveScan();
}

// --- machine mode ------------------------------------------------------------------------

void MainWindow::toggleMachineEnabled() {
    const bool busy = st_.Running || st_.Homing || st_.RunningSD;
    const MachineModeStep step = machineModeClick(
        st_.MachineEnabled, busy, runtime_->state().CommStatus == TSparvelComm::ccConnected,
        runtime_->state().BoardConfigured);
    st_.MachineEnabled = step.enabled;
    {
        const QSignalBlocker quiet(action("EnableMachine"));
        action("EnableMachine")->setChecked(step.enabled);
    }
    if (!step.message.empty())
        showMessage(qtr(step.message), false);
    if (step.warnNoBoard)
        dialogs_->warning(QString(), qtr("Controller not detected"));
    if (step.notConfigured)
        dialogs_->warning(QString(), qtr(kNotConfiguredText));
    if (step.stopHint)
        dialogs_->balloonHint(lightsPanel_.stopButton_, tr("Stop machine."));
    updateActions();
}

// --- homing and the work origin ------------------------------------------------------------

void MainWindow::fillHomeMenu() {
    ownMenus_.homeMenu_->clear();
    const int axes = runtime_->config().snapshot()->numberOfAxes();
    for (int i = 0; i < axes && i < 6; ++i) {
        QAction* item = ownMenus_.homeMenu_->addAction(QString(QChar(kAxisLetters[i])));
        connect(item, &QAction::triggered, this, [this, i] { run_.acts_->home(i); });
    }
    QAction* all = ownMenus_.homeMenu_->addAction(tr("ALL"));
    connect(all, &QAction::triggered, this, [this] { run_.acts_->home(-1); });
}

void MainWindow::forgetHoming() {
    st_.HomeStatus.set({});
}

} // namespace sparvel
