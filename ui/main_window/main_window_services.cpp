// The program's other windows made and bound to the main window through their
// adapters: the configuration window and its pages, the job folder, the update
// check, the user variables, the maintenance counters, the scanner, the
// wizards and the working cycle; and the help menu.

#include "ui/main_window/main_window.h"

#include "platform/qt/qt_dispatcher.h"
#include "ui/config_window/board_config_port.h"
#include "ui/config_window/config_pages.h"
#include "ui/config_window/config_window.h"
#include "ui/config_window/library_usb_pid.h"
#include "ui/config_window/tool_button_images.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/dialogs/maintenance_window.h"
#include "ui/dialogs/splash_info.h"
#include "ui/dialogs/tool_lib_window.h"
#include "ui/dialogs/update_list.h"
#include "ui/dialogs/working_cycles_dialog.h"
#include "ui/editor/gcode_editor.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/session/run_checks.h"
#include "ui/sd/sd_keypad_card.h"
#include "ui/main_window/window_adapters.h"
#include "ui/main_window/working_cycle.h"
#include "ui_base/scene/main_view_3d.h"
#include "ui/sd/sd_page.h"
#include "wizards/drilling/circular_drilling_dialog.h"
#include "wizards/drilling/linear_drilling_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <stdexcept>

namespace sparvel {

// Builds the other windows and the adapters that bind them to the main window. The adapters are
// made first, since each window's constructor takes them by reference. The windows made with `new`
// get the main window as their Qt parent. Closing callbacks, update checks and recompiles come
// back into the window through the lambdas given here.
void MainWindow::buildServices() {
    OperatorRuntime& rt = *runtime_;
    WindowAdapters& a = *adapters_;
    // Lets the adapters find commands by name through the window's `action` lookup.
    const ActionLookup actions = [this](std::string_view name) { return action(name); };
    // The job folder first: the configuration window's creation starts it.
    rt.state().Vant3DFileFolder.set(rt.registry().globals.Vant3DFileFolder);
    // The `&&` opens a file from the job folder only after `askToSaveProgram` agrees. If the
    // operator declines to save, the editor's program is left as it is and nothing is opened.
    a.jobFolder = std::make_unique<JobFolderAdapter>(
        st_, [this](const std::string& path) { return askToSaveProgram() && openProgramFile(path); });
    // Reads the folder that the state received just above, so the state must be set before this
    // line.
    windows_.jobs_ = std::make_unique<Vant3DJobFolder>(rt.state().Vant3DFileFolder, *a.jobFolder);

    CheckUpdatesOptions updateOptions;
    updateOptions.server = updateServerAddress(rt.registry().globals.UpdateServer);
    updateOptions.programVersion = programVersionText(compiledProgramVersion());
    // The adapter can close the main window, and it is bound to the update command.
    // `updateActions` enables that command only while the adapter reports no check running.
    a.updates = std::make_unique<UpdatesAdapter>(*this, [this] { close(); });
    a.updates->bind(*action("Checkforupdates1"));
    windows_.checkUpdatesWindow = new CheckUpdatesWindow(*dialogs_, *a.updates, updateOptions, this);
    connect(action("Checkforupdates1"), &QAction::triggered, this, [this] { windows_.checkUpdatesWindow->exec(); });

    a.configProgram = std::make_unique<ConfigProgramAdapter>(rt);
    a.configViews = std::make_unique<ConfigViewsAdapter>(rt.config());
    ConfigViewsAdapter::Acts viewActs;
    // These callbacks let a configuration change refresh the work origin, the home menu, the axes
    // shown, the jog panel's settings and the caption without the adapter knowing the window.
    viewActs.updateOrigin = [this] { originActs_->update(); };
    viewActs.fillHomeMenu = [this] { fillHomeMenu(); };
    viewActs.applyAxisVisibility = [this] { applyAxisVisibility(); };
    viewActs.loadPanelSettings = [this] { loadPanelSettings(); };
    viewActs.setCaption = [this] { showProgramCaption(); };
    a.configViews->bind({mainView, operatorPages, mainPages, programEditor,
                         overrides_.feedOverrideSlider, overrides_.spindleOverrideSlider,
                         readoutDock_, messageBar},
                        std::move(viewActs));
    a.configLayout = std::make_unique<ConfigLayoutAdapter>();
    a.configLayout->bind({this, toolBar("ToolBar1"), toolBar("MachineToolBar"), readoutDock_, readouts_});
    a.configJobFolder = std::make_unique<ConfigJobFolderAdapter>(rt, *dialogs_, windows_.jobs_.get());
    a.configExit = std::make_unique<ConfigExitAdapter>(rt.config(), actions);
    ConfigExitAdapter::Acts exitActs;
    exitActs.updateActions = [this] { updateActions(); };
    exitActs.mustCompileAgain = [this] { mustCompileAgain(); };
    exitActs.showUserVariables = [this] { windows_.variableDefinitionsWindow->exec(); };
    exitActs.close = [this] { close(); };
    a.configExit->bind(this, overrides_.feedOverrideSlider, std::move(exitActs));
    windows_.boardConfig_ = std::make_unique<ControllerBoardConfig>(rt.state(), rt.controller());
    windows_.usbPid_ = std::make_unique<LibraryUsbPid>(rt.state());
    windows_.keypadCard_ =
        std::make_unique<SdKeypadCard>(sdPage_->files(), rt.state(), rt.controller());
    // Dereferences every adapter and board object built above, so each of them must exist before
    // the configuration window is made.
    windows_.configWindow_ = new ConfigWindow(ConfigWindowServices{rt.config(), rt.registry(), *a.configProgram, *a.configViews,
                                                *a.configLayout, *a.configJobFolder, *a.configExit,
                                                *windows_.boardConfig_, *windows_.usbPid_, *windows_.keypadCard_, *dialogs_},
                           this);
    // The pages of profiles, macros, tools, offsets and velocity profiles.
    auto runMdiLine = [this](const std::string& line) {
        MDI->setCurrentText(QString::fromStdString(line));
        run_.acts_->runMdiLine();
    };
    a.customButtons = std::make_unique<CustomButtonsAdapter>(actions);
    a.toolMeasure = std::make_unique<ToolMeasureAdapter>(rt, st_, runMdiLine, [this] { stop(); });
    a.configPages = std::make_unique<ConfigPagesAdapter>(rt, st_, *dialogs_);
    windows_.customButtonsWindow = new CustomButtonsWindow(rt.ProgramPath(), *a.customButtons, *dialogs_, this);
    windows_.toolLibraryWindow = new ToolLibraryWindow(*a.toolMeasure, this);
    a.configPages->bind({operatorPages, MDIPage, windows_.toolLibraryWindow, windows_.customButtonsWindow},
                        {runMdiLine, [this] { showProgramCaption(); }});
    windows_.configPages_ = installConfigPages(*windows_.configWindow_, rt.config(), *dialogs_, *a.configPages, windows_.customButtonsWindow);
    // Captures the pages pointer by value, so the session can report a new tool length for a slot
    // straight to the configuration pages.
    rt.session().onToolLengthSet = [pages = windows_.configPages_](int32_t slot, double length) {
        pages->toolLengthChanged(slot, length);
    };
    a.customButtons->setActionsVisible(EnableToolButtons(rt.config().snapshot()->customButtons));
    connect(action("Configure"), &QAction::triggered, this, [this] {
        // Run is turned off before the configuration opens. `updateActions` afterwards computes it
        // again from the rules, together with every other command.
        action("RunP")->setEnabled(false);
        windows_.configWindow_->openConfiguration();
        // The custom buttons' commands are shown or hidden again, because the configuration may
        // have changed them.
        adapters_->customButtons->setActionsVisible(
            EnableToolButtons(runtime_->config().snapshot()->customButtons));
        updateActions();
    });
    connect(action("CoordSystem"), &QAction::triggered, this, [this] {
        action("RunP")->setEnabled(false);
        windows_.configWindow_->SelectCoordSys();
        updateActions();
    });
    connect(action("ToolLib"), &QAction::triggered, this, [this] {
        action("RunP")->setEnabled(false);
        windows_.configWindow_->SelectToolLib();
        updateActions();
    });

    // The user variables, their definitions and the maintenance counters.
    const std::string varFile = rt.ProgramPath() + kUserVariablesFileName;
    // After a change of the user variables, the program is compiled again only when the rules
    // currently enable Compile.
    a.userVariables = std::make_unique<UserVariablesAdapter>(rt, [this] {
        if (action("Compile")->isEnabled())
            compileEditorProgram();
    });
    windows_.userVariablesWindow = new UserVariablesWindow(rt.state().UserVariables, varFile, *dialogs_, *a.userVariables, this);
    windows_.variableDefinitionsWindow = new VariableDefinitionsWindow(rt.state().UserVariables, varFile, *dialogs_, this);
    // Once the definitions are saved, the variables window fetches its data again so that it shows
    // them.
    connect(windows_.variableDefinitionsWindow, &VariableDefinitionsWindow::definitionsSaved, windows_.userVariablesWindow, [this] { windows_.userVariablesWindow->RefetchData(); });
    windows_.maintenanceWindow = new MaintenanceWindow(rt.maintenance(), *dialogs_, this);
    connect(action("SetVar"), &QAction::triggered, this, [this] { windows_.userVariablesWindow->exec(); });
    connect(action("Maintenance"), &QAction::triggered, this, [this] { windows_.maintenanceWindow->exec(); });

    // The scanner reaches the editor, the 3D view and the pages through these widgets, and asks
    // for `updateActions` when its phase changes.
    a.scanner = std::make_unique<ScannerAdapter>(
        rt, st_, *a.view,
        ScannerAdapter::Widgets{programEditor, mainView, operatorPages, WorkPage, messageBar},
        [this] { updateActions(); });
    windows_.scannerWindow = new scanner::ScannerWindow(
        scanner::ScannerContext{*a.scanner, *dialogs_, rt.config(), rt.state(), rt.controller(),
                                rt.registry(), rt.log(), rt.maintenance(), rt.clock()},
        this);
    connect(action("OpScanner3D"), &QAction::triggered, this, [this] { windows_.scannerWindow->show(); });

    // Code generated by the tube cutting wizard is appended to the editor through
    // `appendWizardCode`, like the drilling dialogs' code below.
    a.tubeCut = std::make_unique<TubeCutAdapter>(
        rt, [this](const QString& text) { appendWizardCode(text); });
    windows_.tubeCutWindow = new tube::TubeCutWindow(*a.tubeCut, *dialogs_, this);
    connect(action("TaglioTubi"), &QAction::triggered, this, [this] { windows_.tubeCutWindow->exec(); });

    buildHelpMenu();
    windows_.workingCyclesDialog = new WorkingCyclesDialog(this);
    connect(action("CycleA"), &QAction::triggered, this, [this] { askWorkingCycle(); });

    // One lambda serves both drilling dialogs' `programGenerated` signals.
    auto appendToEditor = [this](const QString& text) { appendWizardCode(text); };
    windows_.circularDrillingDialog = new drilling::CircularDrillingDialog(this);
    windows_.circularDrillingDialog->setDialogService(dialogs_);
    connect(windows_.circularDrillingDialog, &drilling::DrillingDialog::programGenerated, this, appendToEditor);
    windows_.linearDrillingDialog = new drilling::LinearDrillingDialog(this);
    windows_.linearDrillingDialog->setDialogService(dialogs_);
    connect(windows_.linearDrillingDialog, &drilling::DrillingDialog::programGenerated, this, appendToEditor);
    connect(action("OPForatureTondo"), &QAction::triggered, windows_.circularDrillingDialog, [this] { windows_.circularDrillingDialog->exec(); });
    connect(action("OpForatureLineari"), &QAction::triggered, windows_.linearDrillingDialog, [this] { windows_.linearDrillingDialog->exec(); });
}

// Returns without showing the dialog while a cycle is started. A cancelled dialog also starts
// nothing. Otherwise the dialog's count is passed on.
void MainWindow::askWorkingCycle() {
    // One cycle at a time: the command waits until the running one has ended.
    if (run_.CycleStarted || windows_.workingCyclesDialog->exec() != QDialog::Accepted)
        return;
    startWorkingCycle(windows_.workingCyclesDialog->cycles());
}

// Refuses a second cycle. The count is written back into the dialog, so that the next dialog opens
// with it. The previous thread object is destroyed before a new one is made.
void MainWindow::startWorkingCycle(int32_t cycles) {
    if (run_.CycleStarted)
        return;
    windows_.workingCyclesDialog->setCycles(cycles);
    run_.cycleThread_.reset();
    // The count of passes restarts from zero. The cycle's run callback raises it after each call
    // to the run's acts.
    run_.CycleNumber = 0;
    MachineState& state = runtime_->state();
    run_.cycleThread_ = std::make_unique<TCycleThread>(
        CycleContext{[this] {
                         run_.acts_->run(run_.request());
                         ++run_.CycleNumber;
                     },
                     [this] { return st_.Running.load(); },
                     [&state] { return state.CInfo().MStatus; },
                     [this, &state](bool started) {
                         run_.CycleStarted = started;
                         if (started)
                             state.FirstToolMeasured = false;
                         // The view shows the cycle's count only while it runs.
                         QMetaObject::invokeMethod(
                             this,
                             [this] {
                                 updateActions();
                                 mainView->refreshOverlays();
                             },
                             Qt::QueuedConnection);
                     },
                     runtime_->clock()},
        cycles, *dispatcher_);
    // Set before `Start`, so that between here and the thread's own report both `askWorkingCycle`
    // and this method refuse another cycle. `updateActions` also keeps CycleA off meanwhile.
    run_.CycleStarted = true; // until the thread says otherwise: no second cycle meanwhile
    run_.cycleThread_->Start();
}

// Does nothing when no cycle thread exists. After `Terminate`, events are processed for up to 20
// ms per pass until the thread reports `Finished`. Only then is it destroyed.
void MainWindow::stopWorkingCycle() {
    if (!run_.cycleThread_)
        return;
    // The thread may be waiting for the window's thread: serve it meanwhile.
    run_.cycleThread_->Terminate();
    while (!run_.cycleThread_->Finished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    run_.cycleThread_.reset();
}

// Returns false, opening nothing, when the text fails `isWebAddress` or is not a valid URL.
// Otherwise it returns true once the desktop has been asked to open it.
bool MainWindow::openUrl(const QString& url) {
    // Only web addresses are opened: a link from a branding file never starts
    // a program on this computer.
    const QUrl target(url);
    if (!isWebAddress(url.toStdString()) || !target.isValid())
        return false;
    QDesktopServices::openUrl(target);
    return true;
}

// Binds the help commands. The manual is looked for under the program's path. A missing file skips
// the open call, and either a missing file or a failed open gives the same warning.
void MainWindow::buildHelpMenu() {
    connect(action("Help1"), &QAction::triggered, this, [this] {
        const QString manual = QString::fromStdString(runtime_->ProgramPath()) +
                               QStringLiteral("Doc/Manuale utente Sparvel-cnc.pdf");
        if (!QFileInfo::exists(manual) || !QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
            dialogs_->warning(tr("Help"), tr("Cannot open the user manual %1.").arg(manual));
    });
    // The product page's address is built from the configured update server.
    connect(action("ProductWeb1"), &QAction::triggered, this, [this] {
        openUrl(QString::fromStdString(
            updateServerAddress(runtime_->registry().globals.UpdateServer) + "/sparvel.htm"));
    });
    // `findChild` may find no such command. The custom link is connected only when the command
    // exists, and its text is read from the state at each click.
    if (QAction* custom = findChild<QAction*>("CustomMenu"))
        connect(custom, &QAction::triggered, this, [this] {
            openUrl(QString::fromStdString(runtime_->state().CustomLink.get()));
        });
    // The hidden service button raises an error for the crash reporter to catch.
    connect(action("ToolButton35"), &QAction::triggered, this,
            [] { throw std::runtime_error("Debug Exception"); });
}

// X and Y are always shown, so the loop starts at Z. An axis with index i is shown when the
// configured count exceeds i. For example, a count of 4 shows Z and A and hides B and C.
void MainWindow::applyAxisVisibility() {
    const int n = runtime_->config().snapshot()->numberOfAxes();
    const char* zeros[] = {"ZeroX", "ZeroY", "ZeroZ", "ZeroA", "ZeroB", "ZeroC"};
    for (int i = 2; i < 6; ++i) {
        const bool shown = n > i;
        readouts_[static_cast<size_t>(i)]->setVisible(shown);
        position_.unitLabels_[static_cast<size_t>(i)]->setVisible(shown);
        position_.zeroButtons_[static_cast<size_t>(i)]->setVisible(shown);
        // The `zeros` names follow the axis order X, Y, Z, A, B, C, so index i picks that axis's
        // zero command.
        action(zeros[i])->setVisible(shown);
        // The rotary jog buttons were built in pairs (minus, plus) for A, B and C. Axis i uses
        // buttons 2·(i−3) and 2·(i−3)+1; for example, B (i=4) uses buttons 2 and 3.
        if (i >= 3) {
            jog_.rotaryJog_[static_cast<size_t>(2 * (i - 3))]->setVisible(shown);
            jog_.rotaryJog_[static_cast<size_t>(2 * (i - 3) + 1)]->setVisible(shown);
        }
    }
}

} // namespace sparvel
