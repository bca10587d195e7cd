// The window's side of turning the editor's program into machine motion: the
// compile and its progress, the window's acts lent to the run's acts
// (bindRunActs), and the slots of Run, Pause, Stop, the MDI line, the
// machine-mode switch, the macro buttons and the home menu, each forwarding
// to the run's acts (RunActs).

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
#include "ui_base/scene/main_view_3d.h"
#include "ui_base/scene/sim_panel.h"
#include "ui_base/scene/tool_tree.h"
#include "ui/config_window/config_pages.h"

#include "interpreter/error_codes.h"
#include "platform/large_blocks.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/short_string.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include "ui/editor/gcode_editor.h"
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>
#include <utility>

namespace sparvel {


// --- the program in the editor -----------------------------------------------------

// --- compile ---------------------------------------------------------------------------

void MainWindow::SynchronizeInterpreter() {
    synchronizeInterpreter(*runtime_, takeControllerPosition(), st_.CurrentOffset.get());
}

bool MainWindow::compileEditorProgram() {
    if (compiling())
        return false;
    // A new toolpath ends any replay of the old one.
    windows_.SimPanel_->StopSimulation();
    InterpreterSession& session = runtime_->session();
    session.model().Init();
    runtime_->state().TotalCmdCount = 0;
    st_.CompiledOK = false;
    SynchronizeInterpreter();
    showMessage(tr("Compiling g-code file..."), false);
    // The compile's thread reads the editor's bytes: nothing changes them
    // until it has ended.
    GCodeEditor::TextHold hold = programEditor->holdText();
    takeProgram(hold);
    compileProgress->setRange(0, static_cast<int>(run_.IsoFile->size()));
    compileProgress->setValue(0);
    compileProgress->show();
    run_.InterpreterResult = compileOffWindow();
    run_.compiledVersion_ = hold.version();
    run_.IsoFile.reset();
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
    UpdateMDI();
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
        [this] { return runtime_->frontEnd().rs274interpretFile(*run_.IsoFile); },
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
    WrkTree->ClearTree();
    for (int32_t i = 0; i < model.ToolCount(); ++i)
        WrkTree->AddTool(*model.Tool(i));
    return result;
}

void MainWindow::cancelCompile() {
    runtime_->session().model().budget().cancel();
}

void MainWindow::takeProgram(const GCodeEditor::TextHold& hold) {
    run_.IsoFile = std::make_shared<const interp::ProgramText>(interp::ProgramText::borrowing(hold.text()));
}

void MainWindow::UpdateMDI() {
    InterpreterFrontEnd& fe = runtime_->frontEnd();
    int32_t originIndex = 0;
    fe.GetGMS(fe.Active_G, fe.Active_M, fe.MachineSettings, originIndex);
    codes_.gCodesFirstLine->setText(QString::fromStdString(activeGCodesText(fe.Active_G, 1, 6)));
    codes_.gCodesSecondLine->setText(QString::fromStdString(activeGCodesText(fe.Active_G, 7, 11)));
    codes_.LMCode->setText(QString::fromStdString(activeMCodesText(fe.Active_M, 1, 6)));
    codes_.LFS->setText(QString::fromStdString(feedSpeedText(fe.MachineSettings[1], fe.MachineSettings[2])));
}

// --- the run's acts ---------------------------------------------------------------------

void MainWindow::bindRunActs() {
    OperatorRuntime& rt = *runtime_;
    RunWindowActs acts;
    acts.post = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    acts.waitStep = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10); };
    acts.updateActions = [this] { updateActions(); };
    acts.showMessage = [this](const QString& text, bool error) { showMessage(text, error); };
    acts.synchronizeInterpreter = [this] { SynchronizeInterpreter(); };
    acts.holdCompiledProgram = [this]() -> std::shared_ptr<const interp::ProgramText> {
        if (run_.compiledVersion_ != programEditor->textVersion())
            return nullptr;
        run_.runHold_ = programEditor->holdText();
        takeProgram(run_.runHold_);
        return run_.IsoFile;
    };
    acts.releaseProgram = [this] {
        run_.IsoFile.reset();
        run_.runHold_.release();
    };
    acts.startLine = [this] {
        const int row = st_.StartBlockRow - 1;
        if (row < 0 || row >= programEditor->lineCount())
            return std::string();
        return programEditor->text(row).trimmed().toStdString();
    };
    acts.fileRunStarting = [this] {
        StartWorkTime = std::chrono::steady_clock::now();
        GLScene->Followtool();
        overrides_.spindleOverrideSlider->setValue(100);
        programEditor->setEnabled(false);
        programEditor->ShowCurrentRow(st_.StartBlockRow);
    };
    acts.fileRunEnded = [this](std::optional<int32_t> lastRow) {
        programEditor->setEnabled(true);
        GLScene->StopFollowTool();
        // Nothing is left to run. A run carried out to its end shows its last
        // line and all of its progress, which the updates paced during the run
        // may have left behind.
        LTimeToEnd->clear();
        runTimeLeftShown_ = false;
        if (lastRow) {
            ProgProgress->setValue(100);
            if (*lastRow <= programEditor->lineCount())
                programEditor->ShowCurrentRow(*lastRow);
        }
    };
    acts.mdiRunStarting = [this](const std::string& line, bool added) {
        MDI->setEnabled(false);
        if (added)
            MDI->addItem(QString::fromStdString(line));
    };
    acts.mdiRunEnded = [this] {
        UpdateMDI();
        originActs_->update();
        MDI->setEnabled(st_.MachineEnabled);
        if (st_.controlPage == ControlPage::Mdi) {
            MDI->setFocus();
            if (MDI->lineEdit() != nullptr)
                MDI->lineEdit()->selectAll();
        }
    };
    acts.setMdiLine = [this](const std::string& line) { MDI->setCurrentText(QString::fromStdString(line)); };
    acts.showCodesAndOrigin = [this] {
        UpdateMDI();
        originActs_->update();
    };
    acts.homingShown = [this](bool homing) {
        overrides_.feedOverrideSlider->setEnabled(!homing && !runtime_->config().snapshot()->UseADFOverride);
    };
    acts.boardSilent = [this] { connectionActs_->dropSilentBoard(); };
    run_.acts_ = std::make_unique<RunActs>(
        RunActsServices{st_, rt.state(), rt.config(), rt.log(), rt.CCom(), rt.session(),
                        rt.boardPort(), rt.runBoardPort(), rt.clock(), &rt.maintenance(),
                        *dispatcher_, *dialogs_},
        std::move(acts));
}

void MainWindow::MDIKeyDown() {
    run_.acts_->runMdiLine();
}

void MainWindow::RunPExecute() {
    run_.acts_->run({run_.FileOutOfLimits, run_.CycleStarted});
}

void MainWindow::PausePExecute() {
    run_.acts_->pause();
}

void MainWindow::StopPExecute() {
    if (compiling()) {
        cancelCompile();
        return;
    }
    run_.acts_->stop();
    if (st_.ScannerStatus == TScannerStatus::scsScanning)
        windows_.scannerWindow->SaveScan();
}

// --- machine mode and macros -------------------------------------------------------------

void MainWindow::btEnableMachineClick() {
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

void MainWindow::MacroExecute(int32_t number) {
    run_.acts_->macro(number);
}

// --- homing and the work origin ------------------------------------------------------------

void MainWindow::FillHomeMenu() {
    ownMenus_.homeMenu_->clear();
    const int axes = runtime_->config().snapshot()->numberOfAxes();
    for (int i = 0; i < axes && i < 6; ++i) {
        QAction* item = ownMenus_.homeMenu_->addAction(QString(QChar(kAxisLetters[i])));
        connect(item, &QAction::triggered, this, [this, i] { HomeClick(i); });
    }
    QAction* all = ownMenus_.homeMenu_->addAction(tr("ALL"));
    connect(all, &QAction::triggered, this, [this] { HomeClick(-1); });
}

HomingEnd MainWindow::HomeClick(int axis) {
    return run_.acts_->home(axis);
}

void MainWindow::ResetHome() {
    st_.HomeStatus.set({});
}

} // namespace sparvel
