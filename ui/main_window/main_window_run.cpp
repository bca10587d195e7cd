// Turning the editor's program into machine motion: compile, the MDI line,
// the checks and start of a run, pause and stop, the end of a run, the
// machine-mode switch, the macro buttons, homing and the work origin.

#include "ui/main_window/main_window.h"

#include "ui/kit/dialog_service.h"
#include "ui/kit/widget_style.h"
#include "ui/main_window/window_adapters.h"
#include "wizards/scanner/scanner_window.h"
#include "ui/main_window/operator_runtime.h"
#include "ui/main_window/readout_format.h"
#include "ui/main_window/run_checks.h"
#include "ui/session/run_end_reports.h"
#include "ui/scene/main_view_3d.h"
#include "ui/scene/sim_panel.h"
#include "ui/scene/tool_tree.h"
#include "ui/config_window/config_pages.h"

#include "interpreter/error_codes.h"
#include "run/mdi_thread.h"
#include "run/program_thread.h"
#include "run/run_steps.h"
#include "machine/run_thread.h"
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

namespace sparvel {

namespace {

// An interpreter thread that tells the window when it has ended.
template <class Thread> class NotifyingThread final : public Thread {
public:
    template <class... Args>
    NotifyingThread(std::function<void()> ended, Args&&... args)
        : Thread(std::forward<Args>(args)...), ended_(std::move(ended)) {}
    // The thread ends before `ended_` goes.
    ~NotifyingThread() override {
        this->Terminate();
        this->WaitFor();
    }
    void Execute() override {
        Thread::Execute();
        ended_();
    }

private:
    std::function<void()> ended_;
};

} // namespace

// --- the program in the editor -----------------------------------------------------

// --- compile ---------------------------------------------------------------------------

void MainWindow::SynchronizeInterpreter() {
    InterpreterFrontEnd& fe = runtime_->frontEnd();
    const TNCPosition m = takeControllerPosition();
    const TNCPosition o = st_.CurrentOffset.get();
    const InterpreterPosition p =
        interpreterPosition({m.x, m.y, m.z, m.a, m.b, m.c}, {o.x, o.y, o.z, o.a, o.b, o.c},
                            runtime_->state().ToolOffsetValue, fe.Active_G[5] == 200);
    const auto& at = p.axes;
    fe.SynchPosition(at[0], at[1], at[2], at[3], at[4], at[5]);
    TControllerCom& c = runtime_->CCom();
    fe.SynchSettings(fe.MachineSettings[1], fe.MachineSettings[2], c.SpindleStatus(), c.Mist(),
                     c.Flood(), p.units);
}

bool MainWindow::ProcessIsoFile1() {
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
    GCodeEditor::TextHold hold = IsoEdit->holdText();
    takeProgram(hold);
    PB1->setRange(0, static_cast<int>(run_.IsoFile->size()));
    PB1->setValue(0);
    PB1->show();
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
    PB1->hide();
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
    updateActions();
    const bool mdiEnabled = MDI->isEnabled();
    MDI->setEnabled(false);
    const int32_t result = run_.compiler_.run([this] { return runtime_->frontEnd().rs274interpretFile(*run_.IsoFile); },
                                         [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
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
    codes_.LGCode1->setText(QString::fromStdString(activeGCodesText(fe.Active_G, 1, 6)));
    codes_.LGCode2->setText(QString::fromStdString(activeGCodesText(fe.Active_G, 7, 11)));
    codes_.LMCode->setText(QString::fromStdString(activeMCodesText(fe.Active_M, 1, 6)));
    codes_.LFS->setText(QString::fromStdString(feedSpeedText(fe.MachineSettings[1], fe.MachineSettings[2])));
}

// --- MDI ---------------------------------------------------------------------------------

bool MainWindow::ProcessIsoRow() {
    const std::string text = st_.trimmedMdiLine();
    if (text.empty())
        return false;
    InterpreterSession& session = runtime_->session();
    runtime_->state().TotalCmdCount = 0;
    showMessage(QString(), false);
    SynchronizeInterpreter();
    session.model().InitMDI();
    const bool accepted = runtime_->frontEnd().InterpretLine(text, false);
    session.model().EndInterpreter();
    if (!accepted)
        return false;
    if (!runtime_->state().IsHomeCMD && session.generator().CheckIposLimits()) {
        dialogs_->warning(tr("MDI"), qtr("The toolpath is out of limits"));
        return false;
    }
    return true;
}

void MainWindow::MDIKeyDown() {
    if (st_.Running || st_.trimmedMdiLine().empty())
        return;
    // As for a run: a line no board can carry out is never taken for done.
    if (runtime_->state().CommStatus != TSparvelComm::ccConnected) {
        dialogs_->warning(QString(), qtr("Controller not detected"));
        return;
    }
    if (!ProcessIsoRow())
        return;
    const size_t known = st_.mdiHistory().size();
    const std::string line = st_.confirmMdiLine();
    runtime_->session().model().InitMDI();
    st_.ProbeError = false;
    runtime_->CCom().ResetCurrentRow();
    MDI->setEnabled(false);
    st_.CompiledOK = false;
    if (st_.mdiHistory().size() > known)
        MDI->addItem(QString::fromStdString(line));
    runtime_->log().LogMDICommand(line);
    st_.Running = true;
    st_.RunningMDI = true;
    st_.OverrideChanged = true;
    st_.SOverrideChanged = true;
    startRunThreads(true);
}

// --- run -----------------------------------------------------------------------------------

void MainWindow::RunPExecute() {
    // A run (or a board start event) while one is under way starts nothing.
    if (st_.Running || st_.Homing)
        return;
    const auto config = runtime_->config().snapshot();
    const MVCInfo info = runtime_->state().CInfo();
    RunCheckInputs in;
    in.connected = runtime_->state().CommStatus == TSparvelComm::ccConnected;
    in.board = info.MStatus;
    in.homed = st_.HomeStatus.get().axes;
    in.HasSub = runtime_->frontEnd().HasSub();
    in.StartBlockRow = st_.StartBlockRow;
    const int row = st_.StartBlockRow - 1;
    if (row >= 0 && row < IsoEdit->lineCount())
        in.startLine = IsoEdit->text(row).trimmed().toStdString();
    const double rx = config->Axis[0].resolution;
    const double ry = config->Axis[1].resolution;
    in.machineXMm = rx != 0 ? info.Position.x / rx : 0;
    in.machineYMm = ry != 0 ? info.Position.y / ry : 0;
    in.inbits = info.inbits;
    in.FileOutOfLimits = run_.FileOutOfLimits;
    const RunCheckResult check = runPreChecks(in, *config);
    if (check.outcome == RunCheck::Silent)
        return;
    if (check.outcome == RunCheck::Refused) {
        dialogs_->warning(qtr(check.refusal->caption), qtr(check.refusal->text));
        return;
    }
    if (config->HomeBeforeWork) {
        const HomingEnd homing = HomeClick(-1);
        const auto after = runtime_->state().CInfo().MStatus;
        if (homing == HomingEnd::NoAnswer || after == TControllerStatus::csStop ||
            after == TControllerStatus::csLimit)
            return;
    }
    // The run reads the editor's bytes as compiled, kept unchangeable until it
    // ends. Bytes changed since (no new compile) are not what was checked.
    if (run_.compiledVersion_ != IsoEdit->textVersion()) {
        st_.CompiledOK = false;
        updateActions();
        return;
    }
    run_.runHold_ = IsoEdit->holdText();
    takeProgram(run_.runHold_);
    runtime_->session().model().InitMDI();
    runtime_->log().LogFileStart(st_.StartBlockRow);
    StartWorkTime = std::chrono::steady_clock::now();
    GLScene->Followtool();
    st_.ProbeError = false;
    runtime_->CCom().ResetCurrentRow();
    overrides_.TBSOV->setValue(100);
    IsoEdit->setEnabled(false);
    IsoEdit->ShowCurrentRow(st_.StartBlockRow);
    st_.OverrideChanged = true;
    st_.SOverrideChanged = true;
    SynchronizeInterpreter();
    // In a working cycle the tool measured in the first run serves the others.
    if (!run_.CycleStarted)
        runtime_->state().FirstToolMeasured = false;
    st_.Running = true;
    updateActions();
    startRunThreads(false);
}

void MainWindow::startRunThreads(bool mdi) {
    // The threads of the last run have ended by now; their objects go first,
    // the interpreter thread before the run side it talks to.
    run_.InterpreterThread.reset();
    run_.runSide_.reset();
    run_.RunThread.reset();
    InterpreterSession& session = runtime_->session();
    session.queue().create();
    RunAdapter::Acts acts;
    acts.ended = [this, mdi, generation = run_.runGeneration_ + 1] {
        // A notice of an earlier run that arrives late changes nothing.
        if (generation != run_.runGeneration_)
            return;
        mdi ? EndExecMDI() : EndExecFile();
    };
    acts.boardSilent = [this] { dropSilentBoard(); };
    adapters_->run = std::make_unique<RunAdapter>(st_, runtime_->frontEnd(), *dialogs_, *this,
                                               std::move(acts));
    run_.RunThread = std::make_unique<TExecuteThread>(
        RunThreadContext{runtime_->state(), session.queue(), runtime_->boardPort(),
                         runtime_->runBoardPort(), runtime_->CCom(), runtime_->config(),
                         *adapters_->run, runtime_->log(), runtime_->clock(), &runtime_->maintenance()},
        *dispatcher_);
    run_.runSide_ = std::make_unique<ExecuteThreadRunSide>(*run_.RunThread, runtime_->CCom());
    const int generation = ++run_.runGeneration_;
    auto ended = [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { EndInterpreterThread(generation); }, Qt::QueuedConnection);
    };
    const InterpreterThreadContext context{session, *run_.runSide_};
    if (mdi)
        run_.InterpreterThread = std::make_unique<NotifyingThread<TLineInterpreterThread>>(
            ended, context, st_.trimmedMdiLine());
    else
        run_.InterpreterThread = std::make_unique<NotifyingThread<TInterpreterThread>>(
            ended, context, run_.IsoFile, st_.StartBlockRow.load());
    run_.ThreadsRunning = 2;
    run_.RunThread->Start();
    run_.InterpreterThread->Start();
}

void MainWindow::PausePExecute() {
    BoardCall lock(runtime_->state());
    runtime_->CCom().DoPause();
}

void MainWindow::StopPExecute() {
    if (compiling()) {
        cancelCompile();
        return;
    }
    {
        BoardCall lock(runtime_->state());
        runtime_->CCom().DoStop();
    }
    if (st_.ScannerStatus == TScannerStatus::scsScanning)
        windows_.FScansione->SaveScan();
}

// --- end of a run ----------------------------------------------------------------------------

RunEndFacts MainWindow::runEndFacts() const {
    RunEndFacts facts;
    facts.limit = runtime_->state().CInfo().MStatus == TControllerStatus::csLimit;
    facts.probeError = st_.ProbeError;
    facts.toolChangeError = st_.ToolChangeErrFlag;
    // A board killed or frozen ends the run on a command that got no answer,
    // before anything marks the connection lost.
    facts.linkFailed = runtime_->state().CommStatus != TSparvelComm::ccConnected ||
                       (run_.RunThread && run_.RunThread->LinkFailed());
    return facts;
}

// Told once the window is idle again, and without waiting for an OK: after a
// board fault the board may still be moving, and neither Stop nor the polling
// thread's watch for the board's return may wait behind a message.
void MainWindow::reportRunEnd(const RunEndFacts& facts) {
    const auto tell = [this](const QString& text) {
        dialogs_->notice(DialogService::Icon::Information, QString(), text);
    };
    for (const RunEndReport report : runEndReports(facts)) {
        switch (report) {
        case RunEndReport::Limit:
            tell(tr("Limit have been reached. Program terminated"));
            break;
        case RunEndReport::ProbeError:
            tell(tr("Probe command error."));
            break;
        case RunEndReport::ToolChangeError:
            ToolChangeError();
            break;
        case RunEndReport::LinkFailed:
            tell(tr("Program ended for USB communication failure"));
            break;
        }
    }
}

void MainWindow::EndExecFile() {
    waitForInterpreterThread();
    const RunEndFacts facts = runEndFacts();
    // The interpreter thread has finished reading the program.
    run_.IsoFile.reset();
    run_.runHold_.release();
    st_.Running = false;
    IsoEdit->setEnabled(true);
    if (run_.InterpreterThread)
        run_.InterpreterThread->Terminate();
    GLScene->StopFollowTool();
    runtime_->log().LogEndExec();
    if (runtime_->config().snapshot()->CBToolch == 1)
        runtime_->frontEnd().ResetToolOffset();
    CheckEndThreads();
    UpdateMDI();
    UpdateOriginPos();
    updateActions();
    reportRunEnd(facts);
}

void MainWindow::EndExecMDI() {
    waitForInterpreterThread();
    const RunEndFacts facts = runEndFacts();
    st_.Running = false;
    st_.RunningMDI = false;
    UpdateMDI();
    UpdateOriginPos();
    MDI->setEnabled(st_.MachineEnabled);
    if (st_.controlPage == ControlPage::Mdi) {
        MDI->setFocus();
        if (MDI->lineEdit() != nullptr)
            MDI->lineEdit()->selectAll();
    }
    runtime_->log().LogEndExecMDI();
    CheckEndThreads();
    updateActions();
    reportRunEnd(facts);
}

void MainWindow::EndInterpreterThread(int generation) {
    if (generation == run_.runGeneration_)
        CheckEndThreads();
}

void MainWindow::waitForInterpreterThread() {
    if (!run_.InterpreterThread)
        return;
    run_.InterpreterThread->Terminate();
    // The thread notices within a poll; the window keeps painting meanwhile
    // but takes no operator input, so nothing drives the interpreter twice.
    while (!run_.InterpreterThread->Finished())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void MainWindow::CheckEndThreads() {
    if (--run_.ThreadsRunning == 0)
        runtime_->session().queue().ClearCommands();
}

void MainWindow::ToolChangeError() {
    dialogs_->notice(DialogService::Icon::Warning, QString(), tr("Emergency stop during toolchange.\nIt may be necessary to "
                                    "load the tool manually.\nCheck the current inserted Tool"));
    st_.ToolChangeErrFlag = false;
}

// --- machine mode and macros -------------------------------------------------------------

void MainWindow::btEnableMachineClick() {
    const bool busy = st_.Running || st_.Homing || st_.RunningSD;
    const MachineModeStep step = machineModeClick(
        st_.MachineEnabled, busy, runtime_->state().CommStatus == TSparvelComm::ccConnected);
    st_.MachineEnabled = step.enabled;
    {
        const QSignalBlocker quiet(action("EnableMachine"));
        action("EnableMachine")->setChecked(step.enabled);
    }
    if (!step.message.empty())
        showMessage(qtr(step.message), false);
    if (step.warnNoBoard)
        dialogs_->warning(QString(), qtr("Controller not detected"));
    if (step.stopHint)
        dialogs_->balloonHint(lightsPanel_.stopButton_, tr("Stop machine."));
    updateActions();
}

void MainWindow::MacroExecute(int32_t number) {
    const auto line = macroButtonLine(number);
    if (!line)
        return;
    if (runtime_->config().snapshot()->FCustomButton.chAskBeforeMacroButton &&
        !dialogs_->askYesNo(DialogService::Icon::Question, tr("Macro start"),
                            tr("Confirm") + " " + QString::fromStdString(*line) + "?"))
        return;
    MDI->setCurrentText(QString::fromStdString(*line));
    MDIKeyDown();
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
    return originActs_->home(axis);
}

void MainWindow::ResetHome() {
    st_.HomeStatus.set({});
}

void MainWindow::ZeroExecute(int axis) {
    originActs_->zeroButton(axis);
}

void MainWindow::Zero1Click(int axis) {
    originActs_->zero(axis);
}

void MainWindow::ZeroAll1Click() {
    originActs_->zeroAll();
}

void MainWindow::UpdateOriginExecute(const TNCPosition& offset, int32_t coSys) {
    originActs_->updateFromBoard(offset, coSys);
}

void MainWindow::UpdateOriginPos() {
    originActs_->update();
}

} // namespace sparvel
