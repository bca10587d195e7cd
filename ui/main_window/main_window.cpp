// The main window's life: creation, first show (interpreter, board, polling),
// first activation (layout), the close confirmations and the orderly end.

#include "ui/main_window/main_window.h"

#include "ui/dialogs/change_log_window.h"
#include "ui_base/kit/window_placement.h"
#include "ui/config_window/board_config_port.h"
#include "ui/config_window/library_usb_pid.h"
#include "ui/dialogs/cam_job_folder.h"
#include "ui/dialogs/check_updates_window.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/dialogs/maintenance_window.h"
#include "ui_base/kit/wheel_guard.h"
#include "ui_base/kit/widget_style.h"
#include "ui/editor/find_replace.h"
#include "ui/dialogs/splash_screen.h"
#include "ui/sd/firmware_update_dialog.h"
#include "ui/sd/sd_page.h"
#include "ui_base/scene/main_view_3d.h"
#include "ui_base/scene/tool_tree.h"
#include "ui/main_window/close_decision.h"
#include "ui/sd/sd_keypad_card.h"
#include "ui/main_window/window_adapters.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/operator_acts/run_acts.h"
#include "ui/operator_acts/unread_settings.h"
#include "ui/main_window/override_ramp.h"
#include "ui/main_window/working_cycle.h"
#include "wizards/scanner/scanner_window.h"
#include "ui/operator_acts/readout_format.h"
#include "ui/main_window/status_light.h"
#include "ui/panel/control_buttons_panel.h"
#include "ui/panel/message_bar.h"

#include "config/settings/file_name_text.h"
#include "run/run_steps.h"
#include "platform/device_notify.h"
#include "platform/numbers.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/short_string.h"
#include "machine/event_log.h"
#include "platform/translation.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QLayout>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include "ui/editor/gcode_editor.h"
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace sparvel {


MainWindow::MainWindow(MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
    setObjectName("MainFrm");
    if (options_.dialogs == nullptr) {
        ownDialogs_ = std::make_unique<QtDialogService>(this);
        dialogs_ = ownDialogs_.get();
    } else {
        dialogs_ = options_.dialogs;
    }
    adapters_ = std::make_unique<WindowAdapters>();
    adapters_->frontEnd = std::make_unique<FrontEndAdapter>(st_, *this, *dialogs_);
    adapters_->controller = std::make_unique<ControllerAdapter>(st_, *this);
    adapters_->cardPage = std::make_unique<CardPageAdapter>(st_);
    runtime_ = std::make_unique<OperatorRuntime>(
        options_.programPath, RuntimeHosts{*adapters_->controller, *adapters_->frontEnd},
        options_.state != nullptr ? *options_.state : machineState());
    // Worker calls land in the application object's queue, which outlives every
    // window: a polling thread that would not end can still be served.
    dispatcher_ = std::make_unique<QtMainThreadDispatcher>(QCoreApplication::instance());
    buildActs();

    buildActions();
    buildMenus();
    buildToolBars();
    buildPanels();
    buildStatusBars();
    buildOperatorPanel();
    buildCardPage();
    buildView();
    bindAdapters();
    buildWindow();
    bindBoardAdapters();
}

MainWindow::~MainWindow() {
    QCoreApplication::instance()->removeEventFilter(this);
    stopWorkingCycle();
    // A run still going when the window goes (the program is being ended)
    // is ended with it: the interpreter thread first, then the run thread.
    run_.acts_->endThreads();
    stopPolling();
    runtime_->log().setStatusSink({});
    if (life_.pollingLeft_) {
        (void)runtime_.release();
        (void)adapters_.release();
        (void)dispatcher_.release();
    }
}

QAction* MainWindow::action(std::string_view name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* MainWindow::menu(std::string_view place) const {
    const auto it = menus_.find(place);
    return it == menus_.end() ? nullptr : it->second;
}

QToolBar* MainWindow::toolBar(std::string_view place) const {
    const auto it = toolBars_.find(place);
    return it == toolBars_.end() ? nullptr : it->second;
}

QString MainWindow::statusPanelText(int bar, int panel) const {
    if (bar == 1 && panel >= 0 && panel < static_cast<int>(statusPanels.size()))
        return statusPanels[static_cast<size_t>(panel)]->text();
    if (bar == 2 && panel >= 0 && panel < static_cast<int>(originFeedPanels.size()))
        return originFeedPanels[static_cast<size_t>(panel)]->text();
    if (bar == 2 && panel == 2)
        return messageBar->text();
    return {};
}

// --- creation --------------------------------------------------------------------

void MainWindow::buildWindow() {
    st_.StartBlockRow = 1;
    // Numbers keep the point as decimal separator whatever the desktop's region.
    QLocale::setDefault(QLocale::c());
    keepNumericLocaleC();

    runtime_->CheckINI();
    st_.OverrideValue = 100;
    st_.programEmpty = true;
    setAcceptDrops(true);

    // The last log line goes to the first panel of the status bar.
    runtime_->log().setStatusSink([this](const EventLog::ShownLine& shown) {
        QMetaObject::invokeMethod(
            this,
            [this, line = std::pair{shown.stamp, shown.source}] {
                logLineShown_ = line;
                showLogLine();
            },
            Qt::QueuedConnection);
    });
    st_.ErrorLine = -1;

    // The sliders show their positions at once; the values follow on the
    // override timer.
    connect(overrides_.feedOverrideSlider, &QSlider::valueChanged, this, [this](int value) {
        st_.FeedOverrideSet = value;
        showOverrides();
    });
    connect(overrides_.spindleOverrideSlider, &QSlider::valueChanged, this, [this](int value) {
        st_.SpindleOverrideSet = value;
        showOverrides();
    });
    auto* OVRTimer = new QTimer(this);
    OVRTimer->setObjectName("OVRTimer");
    connect(OVRTimer, &QTimer::timeout, this, [this] { rampOverrides(); });
    OVRTimer->start(kOverrideTimerMs);

    // The configuration is read when its window is created, right after this one.
    const OperatorRuntime::LoadMessages loaded = runtime_->loadSettings();
    if (loaded.tools)
        dialogs_->warning(tr("Tool library"), QString::fromStdString(*loaded.tools));
    if (loaded.userVariables)
        dialogs_->warning(tr("User Parameters"), QString::fromStdString(*loaded.userVariables));
    for (const std::string& refused : loaded.memoryOnly)
        dialogs_->warning(tr("Settings"), QString::fromStdString(refused));
    if (auto refused = refusedProfileMessage(*runtime_->config().snapshot()))
        dialogs_->warning(tr("Machine configuration"), QString::fromStdString(*refused));
    switchLanguage(catalogueLanguage(runtime_->languageIndex()));
    // Files refused before the language was known are said in it now.
    if (const std::string refused = catalogueRefusal(); !refused.empty())
        dialogs_->warning(tr("Settings"), QString::fromStdString(refused));
    for (const FileRefusal& refused : options_.startRefusals)
        dialogs_->warning(QStringLiteral("Sparvel-CNC"), QString::fromStdString(refused.text()));
    // Named and logged in the operator's language, now that it is known.
    st_.programFileName = runtime_->ProgramPath() + translate("Unnamed");
    runtime_->log().LogSessionStart();
    loadPanelSettings();
    buildServices();

    const MachineState& state = runtime_->state();
    if (const std::string custom = state.CustomMenu.get(); !custom.empty()) {
        auto* item = menu("HelpMenu")->addAction(QString::fromStdString(custom));
        item->setObjectName("CustomMenu");
    }
    action("ProductWeb1")->setVisible(!state.RemoveSparvelWeb);

    retranslateUi();
    showProgramCaption();
    fillHomeMenu();
    showStartBlock();
    runtime_->recentFiles().onChanged = [this] { rebuildRecentMenu(); };
    rebuildRecentMenu();
    resize(1280, 860);

    // Qt has no idle-time update: the commands are re-checked on a short timer
    // as well as after every change the window makes itself.
    auto* actionTimer = new QTimer(this);
    actionTimer->setObjectName("ActionTimer");
    connect(actionTimer, &QTimer::timeout, this, [this] {
        outputButtons_->ButtonsTimer();
        updateActions();
        if (windows_.jobs_)
            windows_.jobs_->PollVant3DJob();
    });
    actionTimer->start(250);
    // The PC keyboard jogs from wherever the focus is in the window.
    QCoreApplication::instance()->installEventFilter(this);
    // Every window of the program: the wheel scrolls, it changes no value the
    // operator did not pick.
    installWheelGuard(*qApp);
    updateActions();
}

void MainWindow::showLogLine() {
    const auto& [stamp, source] = logLineShown_;
    if (!source.empty())
        statusPanels[1]->setText(QString::fromStdString(stamp + translate(source)));
}

void MainWindow::showProgramCaption() {
    // A name in the Windows code page shows as its letters, not as unreadable bytes.
    const std::string name =
        fileNameText(std::filesystem::path(st_.programFileName).filename().native());
    setWindowTitle(QString::fromStdString("Sparvel-CNC (" + runtime_->config().snapshot()->CurrentMachine + ") " +
                           name));
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        releaseHeldJogKey();
        jogActs_->stopHeldJog();
    }
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        if (sdPage_)
            sdPage_->retranslateUi();
        if (windows_.firmwareUpdateDialog)
            windows_.firmwareUpdateDialog->retranslateUi();
        if (toolTree)
            retranslateView();
        // A program not yet saved is named in the operator's language.
        if (st_.IsNewFile)
            st_.programFileName = runtime_->ProgramPath() + translate("Unnamed");
        showProgramCaption();
        showStartBlock();
        showLogLine();
    }
    QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (compiling() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelCompile();
        return true;
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        isActiveWindow() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        if (handleJogKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    if (leftPageChangeRefused(watched, event))
        return true;
    if (event->type() == QEvent::FocusOut && st_.Jogging && !isActiveWindow()) {
        releaseHeldJogKey();
        jogActs_->stopHeldJog();
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        (watched == overrides_.feedOverrideSlider || watched == overrides_.spindleOverrideSlider))
        showOverrideFocus();
    if (event->type() == QEvent::MouseButtonPress && panelClick(watched))
        return true;
    if (event->type() == QEvent::MouseButtonPress && watched == clockLabel)
        clockMouseDown(*static_cast<QMouseEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress && (watched == statusPanels[1] || watched == statusPanels[7])) {
        statusPanelClick(watched == statusPanels[1] ? 1 : 7);
        return true;
    }
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        wheelOverOverride(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::panelClick(QObject* watched) {
    static constexpr const char* kZeros[] = {"ZeroX", "ZeroY", "ZeroZ", "ZeroA", "ZeroB", "ZeroC"};
    for (size_t i = 0; i < readouts_.size(); ++i) {
        if (watched != readouts_[i])
            continue;
        if (QAction* zero = action(kZeros[i]); zero->isEnabled())
            zero->trigger();
        return true;
    }
    for (auto [slider, label] : {std::pair{overrides_.feedOverrideSlider, overrides_.feedOverrideLabel}, std::pair{overrides_.spindleOverrideSlider, overrides_.spindleOverrideLabel}}) {
        if (watched != slider->parentWidget() && watched != label)
            continue;
        if (slider->isEnabled())
            slider->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return false;
}

void MainWindow::showOverrideFocus() {
    overrides_.feedOverrideFocus->setVisible(overrides_.feedOverrideSlider->hasFocus());
    overrides_.spindleOverrideFocus->setVisible(overrides_.spindleOverrideSlider->hasFocus());
}

void MainWindow::statusPanelClick(int panel) {
    if (panel == 7 && st_.StartBlockRow > 0) {
        const int line = st_.StartBlockRow - 1;
        programEditor->setCursorPosition(line, 0);
        programEditor->setFirstVisibleLine(line);
    } else if (panel == 1) {
        showLogWindow();
    }
}

bool MainWindow::wheelOverOverride(QWidget* over, QWheelEvent* event) {
    const auto config = runtime_->config().snapshot();
    if (config->OverrideWheel)
        return false;
    const bool forward = event->angleDelta().y() > 0;
    for (QSlider* slider : {overrides_.feedOverrideSlider, overrides_.spindleOverrideSlider}) {
        QWidget* panel = slider->parentWidget();
        if (over != panel && !panel->isAncestorOf(over))
            continue;
        if (!slider->hasFocus() || (slider == overrides_.feedOverrideSlider && config->UseADFOverride))
            return false;
        const int32_t set = slider == overrides_.feedOverrideSlider ? st_.FeedOverrideSet : st_.SpindleOverrideSet;
        slider->setValue(wheelSnap(set, forward, slider->maximum()));
        return true;
    }
    return false;
}

// --- first show and first activation ----------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!life_.InterpreterInit_) {
        life_.InterpreterInit_ = true;
        onShow();
    }
    if (life_.FirstLoad && !life_.closedAtStart_)
        onActivate();
}

void MainWindow::onShow() {
    const auto config = runtime_->config().snapshot();
    action("ToolButton35")->setVisible(runtime_->state().DebugButton);
    action("THCbt")->setVisible(config->EnableTHC);

    InterpreterFrontEnd& fe = runtime_->frontEnd();
    const int32_t parameterInit = fe.rs274InitInterpreter();
    // Settings that hold the machine profile or the offsets in force and were
    // not read: the operator chooses before any board is configured.
    if (!confirmUnreadSettings(*runtime_, *dialogs_, parameterInit)) {
        life_.closedAtStart_ = true;
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    fe.SetLastToolUsed();
    fe.ExecuteBlock("F" + formatFixed(config->InitialFeedRate, 2) + " S" +
                    formatFixed(config->InitialSpindleSpeed, 2));
    showActiveCodes();
    originActs_->update();

    // The empty work area is shown from the configured side, as a program will be.
    mainView->SetView(config->InitialView != 0 ? scene::StandardView::Isometric
                                               : scene::StandardView::Top);
    overrides_.feedOverrideSlider->parentWidget()->setVisible(!config->HideFeedOverride);
    overrides_.spindleOverrideSlider->parentWidget()->setVisible(!config->HideSpindleOvr);
    overrides_.feedOverrideSlider->setEnabled(!config->UseADFOverride);
    overrides_.feedOverrideSlider->setValue(st_.OverrideValue);
    overrides_.spindleOverrideSlider->setValue(st_.SoverrideValue);
    showOverrides();

    if (config->CheckForUpdates && options_.connectBoard)
        windows_.checkUpdatesWindow->startupCheck();
    // A maintenance counter past its limit is announced a little after the start.
    if (windows_.maintenanceWindow->OutOfLimit() && config->ShowCounterMessage)
        QTimer::singleShot(2000, this, [this] {
            dialogs_->balloonHint(this, tr("One of the maintenance") + "\n" +
                                            tr("counters is out of limits."));
        });

    if (!options_.connectBoard)
        return;
    if (!connectionActs_->connectAtStart()) {
        life_.closedAtStart_ = true;
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    connectionActs_->startPolling(*adapters_->polling, *dispatcher_);
    const auto plugNotice = [this] {
        QMetaObject::invokeMethod(this, [this] { connectionActs_->plugNotice(); }, Qt::QueuedConnection);
    };
    USBDevice = std::make_unique<TComponentUSB>(plugNotice, plugNotice);
}

void MainWindow::onActivate() {
    loadToolBars();
    life_.FirstLoad = false;
}

// --- the board ---------------------------------------------------------------------

void MainWindow::stopPolling() {
    USBDevice.reset();
    // The thread's calls into the window are served while we wait, so it can
    // always reach its end. One that would not end uses the program's objects
    // to the end of the process.
    if (!connectionActs_->endPolling([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }))
        life_.pollingLeft_ = true;
}

// --- what the polling thread shows -------------------------------------------------

void MainWindow::showPosition(bool paced) {
    MachineState& state = runtime_->state();
    const MVCInfo info = state.CInfo();
    const auto config = runtime_->config().snapshot();
    const bool connected = state.CommStatus == TSparvelComm::ccConnected;
    const double tlo = state.ToolOffsetValue;
    const PositionFrame frame = positionReadout_.read(
        {info, tlo, connected, runtime_->clock().tickCountMs(), paced}, *config);
    const bool figuresShown = frame.figuresShown;
    const bool runShown = frame.runShown;
    if (figuresShown && lightsPanel_.unshown_)
        showLights(*lightsPanel_.unshown_);
    static const QString limitStyle = QStringLiteral("color: #ffff00;");
    static const QString homedStyle = QStringLiteral("color: #00c000;");
    static const QString notHomedStyle = QStringLiteral("color: #ff3030;");
    for (size_t i = 0; i < readouts_.size(); ++i) {
        if (figuresShown)
            readouts_[i]->setText(QString::fromStdString(frame.figures[i]));
        setStyleOnChange(*readouts_[i], frame.colours[i] == ReadoutColour::Limit   ? limitStyle
                                        : frame.colours[i] == ReadoutColour::Homed ? homedStyle
                                                                                   : notHomedStyle);
    }
    statusPanels[2]->setText(frame.statusTextIndex
                                 ? QString::fromLatin1(StatusText[*frame.statusTextIndex])
                                 : QString());
    // The output buttons show what the board reports, whoever switched the
    // output: a click, a program, an MDI line or the board itself.
    outputButtons_->showBoardState(outputPort_->outputs());
    if (frame.cardRun == CardRunChange::Started)
        mainView->Followtool();
    else if (frame.cardRun == CardRunChange::Ended)
        mainView->StopFollowTool();
    if (figuresShown)
        bufferMeter->setValue(bufferPercent(info.CMDInBuffer));
    const auto now = std::chrono::steady_clock::now();
    workTime_.poll(now, info.MStatus);
    if (const std::optional<int32_t> shown = run_.acts_->progress()) {
        const int32_t progress = *shown;
        // The end of the program is shown even between two refreshes, so a
        // finished run never stays on a lower figure.
        if (runShown || progress == 100)
            runDisplays_.programProgress->setValue(progress);
        if (const auto left = timeToEnd(EstimatedTime, workTime_.seconds(now)); left && runShown && connected) {
            runDisplays_.timeToEnd->setText(QString::fromStdString(*left));
            runDisplays_.timeLeftShown = true;
        }
    }
    // A run the board's loss cut short has no time left to show.
    if (!connected && runDisplays_.timeLeftShown) {
        runDisplays_.timeToEnd->clear();
        runDisplays_.timeLeftShown = false;
    }
    if (st_.Running && !st_.RunningMDI) {
        const int32_t row = run_.acts_->currentRow();
        if (row > programEditor->lineCount())
            runtime_->log().LogWrongRow(programEditor->lineCount(), row);
        else if (runShown)
            programEditor->ShowCurrentRow(row);
    }
    if (runShown) {
        InterpreterFrontEnd& fe = runtime_->frontEnd();
        const double feed = !st_.Running || st_.RunningMDI
                                ? fe.MachineSettings[1]
                                : runtime_->session().model().GetFeedByLine(run_.acts_->currentRow());
        originFeedPanels[1]->setText(QString::fromStdString(feedAndSpeedLine(
            feed, st_.OverrideValue, config->SpindleSpeedMax, info.DACValue, st_.SoverrideValue)));
    }
    statusPanels[7]->setText(QStringLiteral("T%1").arg(state.ActiveTool.load()));
    // While the simulation replays the program, the tool is where the replay
    // puts it, not where the board stands. Its frames go with the read-outs'
    // so that both are composed in one pass.
    const std::array<float, 6>& machine = frame.machine;
    if (!st_.SimON && figuresShown)
        mainView->UpdateToolPosition(
            {machine[0], machine[1], machine[2], machine[3], machine[4], machine[5]}, tlo);
    statusPanels[5]->setText(QStringLiteral("TLO: ") + QString::fromStdString(formatFixed(tlo, 3)));
    static const QString offsetStyle = QStringLiteral("color: red;");
    setStyleOnChange(*statusPanels[5], tlo != 0.0 ? offsetStyle : QString());
    showBoardVersion();
}

void MainWindow::showOverrides() {
    overrides_.feedOverrideLabel->setText(tr("Feed OVR") + QStringLiteral(" %1%").arg(st_.FeedOverrideSet.load()));
    overrides_.spindleOverrideLabel->setText(tr("Spindle OVR") + QStringLiteral(" %1%").arg(st_.SpindleOverrideSet.load()));
}

void MainWindow::rampOverrides() {
    const int32_t feed = rampOverride(st_.OverrideValue, st_.FeedOverrideSet);
    if (feed != st_.OverrideValue) {
        st_.OverrideValue = feed;
        st_.OverrideChanged = true;
    }
    if (st_.SpindleOverrideSet != st_.SoverrideValue) {
        st_.SoverrideValue = st_.SpindleOverrideSet.load();
        st_.SOverrideChanged = true;
    }
    // During a scan or a card run no run thread sends the overrides: this timer does.
    const bool scanning = st_.ScannerStatus == TScannerStatus::scsScanning;
    if (scanning || st_.RunningSD)
        run_.acts_->sendOverrides();
}

void MainWindow::showBoardVersion() {
    const std::optional<BoardIdentity> board = connectionActs_->connectedBoard();
    // A board without its configuration has put the machine in safe mode.
    {
        const QSignalBlocker quiet(action("EnableMachine"));
        action("EnableMachine")->setChecked(st_.MachineEnabled);
    }
    // A board found after a loss: what went wrong with the earlier
    // connection is no longer so.
    messageBar->boardConnection(board.has_value());
    if (!board) {
        statusPanels[0]->clear();
        return;
    }
    statusPanels[0]->setText(QStringLiteral("FW: ") + QString::fromStdString(board->firmwareVersion));
    statusPanels[0]->setToolTip(QStringLiteral("SN: ") + QString::fromStdString(board->serialNumber));
}

void MainWindow::showMessage(const QString& text, bool error) {
    if (error)
        messageBar->showError(text);
    else
        messageBar->showInfo(text);
}

void MainWindow::mustCompileAgain() {
    // Run greys out: the operator is told why, and how to have it back.
    if (st_.CompiledOK)
        showMessage(tr("The program must be compiled again (F9)."), false);
    st_.CompiledOK = false;
}


// --- closing -------------------------------------------------------------------------

bool MainWindow::mayCloseEnabled() {
    return dialogs_->askYesNo(DialogService::Icon::Information, tr("Machine is enabled"),
                              tr("Are you sure you want to close?"));
}

bool MainWindow::confirmClose() {
    CloseQuestions ask;
    ask.showStopHint = [this] { dialogs_->balloonHint(lightsPanel_.stopButton_, tr("Stop machine.")); };
    ask.confirmEnabledClose = [this] { return mayCloseEnabled(); };
    ask.checkFileSave = [this] { return askToSaveProgram(); };
    ask.confirmLeaveSDRun = [this] {
        return dialogs_->askYesNo(DialogService::Icon::Information, tr("SD work running"),
                                  tr("A work is running on SD. Quit Sparvel-CNC?") +
                                      QStringLiteral("\n") + tr("The work will continue to run."));
    };
    // Homing moves the machine as a run does: it is not left half done.
    if (!mayClose({st_.MachineEnabled, st_.Running || st_.Homing, st_.RunningSD}, ask))
        return false;
    // A scan under way is saved before the program goes, when the operator agrees.
    return windows_.scannerWindow->queryCloseProgram();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (compiling()) {
        // The compile's wait is on the stack below: the close comes back
        // once the cancelled compile has ended.
        cancelCompile();
        event->ignore();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (life_.closing_) {
        // A second close while the first one waits for the polling thread.
        event->ignore();
        return;
    }
    if (connectionActs_->updateFailed()) {
        // The program must go: no answer keeps it. Only unsaved edits are
        // offered for saving first, with no way to stay.
        askToSaveProgram(/*mayStay=*/false);
    } else if (!life_.closedAtStart_ && !confirmClose()) {
        event->ignore();
        return;
    }
    life_.closing_ = true;
    onClose();
    event->accept();
}

void MainWindow::onClose() {
    // A working cycle belongs to the window: it ends with it.
    stopWorkingCycle();
    stopPolling();
    if (life_.closedAtStart_)
        return;
    windows_.jobs_.reset();
    for (const std::string& failed : runtime_->registry().WriteExitState(
             currentLayout(), runtime_->state().ActiveTool, &runtime_->recentFiles()))
        dialogs_->warning(tr("Settings"), QString::fromStdString(failed));
}

// --- small windows -----------------------------------------------------------------

void MainWindow::buildCardPage() {
    auto* page = findChild<QWidget*>("TabSheet6");
    sdPage_ = new SdPage(SdPageContext{runtime_->state(), runtime_->controller(),
                                       runtime_->sdCard(), runtime_->log(),
                                       runtime_->session().generator(), runtime_->config(),
                                       *dialogs_, *adapters_->cardPage, runtime_->TempDir()},
                         page);
    sdPage_->setObjectName("SDPage");
    page->layout()->addWidget(sdPage_);
    connect(sdPage_, &SdPage::selectionChanged, this, [this] { updateActions(); });
    connect(action("RefreshSD"), &QAction::triggered, sdPage_, &SdPage::RefreshSDExecute);
    connect(action("NewFolderSD"), &QAction::triggered, sdPage_, &SdPage::NewFolderSDExecute);
    connect(action("DeleteSD"), &QAction::triggered, sdPage_, &SdPage::DeleteSDExecute);
    connect(action("StartSD"), &QAction::triggered, sdPage_, [this] { sdPage_->StartSDExecute(); });
    connect(action("SaveSD"), &QAction::triggered, sdPage_, [this] { sdPage_->SaveSDExecute(); });
    windows_.firmwareUpdateDialog = new FirmwareUpdateDialog(
        FirmwareDialogContext{runtime_->state(), runtime_->controller(), sdPage_->files(),
                              runtime_->log(), runtime_->clock(), *dialogs_, runtime_->TempDir()},
        this);
}

void MainWindow::showAbout() {
    SplashScreen about(runtime_->ProgramPath(), runtime_->state(), this);
    const std::array<char, 4> version = connectionActs_->firmwareCharacters();
    about.SetFirmwareVersion(version[0], version[1], version[2], version[3],
                             toStdString(runtime_->state().CInfo().SerialNumber));
    about.exec();
}

void MainWindow::showChangeLog() {
    if (!windows_.changeLogWindow) {
        windows_.changeLogWindow = new ChangeLogWindow(this);
    }
    windows_.changeLogWindow->Update();
    centreOnWindow(*windows_.changeLogWindow, *this);
    windows_.changeLogWindow->exec();
}

void MainWindow::clockMouseDown(const QMouseEvent& event) {
    const auto keys = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    if (event.button() != Qt::RightButton || event.buttons() != Qt::RightButton ||
        event.modifiers() != keys || windows_.firmwareUpdateDialog == nullptr)
        return;
    connectionActs_->updateByHand([this](const std::string& found, const std::string& required) {
        return windows_.firmwareUpdateDialog->runUpdate(found, required);
    });
}

} // namespace sparvel
