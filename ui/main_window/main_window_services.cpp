#include "ui/main_window/main_window_services.h"

#include "platform/qt/qt_dispatcher.h"
#include "ui/config_window/board_config_port.h"
#include "ui/config_window/config_pages.h"
#include "ui/config_window/config_window.h"
#include "ui/config_window/dro_panel_colour.h"
#include "ui/config_window/library_usb_pid.h"
#include "ui/config_window/tool_button_images.h"
#include "ui/kit/dialog_service.h"
#include "ui/dialogs/maintenance_window.h"
#include "ui/dialogs/splash_info.h"
#include "ui/dialogs/tool_lib_window.h"
#include "ui/dialogs/update_list.h"
#include "ui/dialogs/user_variable_windows.h"
#include "ui/dialogs/working_cycles_dialog.h"
#include "ui/editor/gcode_editor.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/operator_runtime.h"
#include "ui/main_window/run_checks.h"
#include "ui/main_window/working_cycle.h"
#include "ui/scene/main_view_3d.h"
#include "ui/scene/sim_panel.h"
#include "ui/sd/sd_page.h"
#include "wizards/drilling/circular_drilling_dialog.h"
#include "wizards/drilling/linear_drilling_dialog.h"

#include "machine/firmware_update.h"
#include "machine/sd_file_manager.h"
#include "machine/setting_copies.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <map>
#include <string>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace sparvel {

// --- ConfigWindowHost ----------------------------------------------------------------

int32_t MainWindowServices::activeTool() {
    return w_.runtime().state().ActiveTool;
}

TMRUList* MainWindowServices::recentFiles() {
    return &w_.runtime().MRUI();
}

void MainWindowServices::fillSettingCopies() {
    OperatorRuntime& rt = w_.runtime();
    sparvel::fillSettingCopies(rt.state(), *rt.config().snapshot(), rt.registry());
    rt.session().applyRadiusTolerance();
}

void MainWindowServices::rs274InitInterpreter() {
    w_.runtime().frontEnd().rs274InitInterpreter();
}

void MainWindowServices::SetLanguage(int language) {
    w_.runtime().frontEnd().SetLanguage(language);
}

void MainWindowServices::SetToolTreeColors() {
    w_.GLScene->applyConfiguration();
}

void MainWindowServices::setDefaultFileExt(const std::string&) {
    // The save dialog reads the extension from the configuration each time.
}

void MainWindowServices::UpdateOriginPos() {
    w_.UpdateOriginPos();
}

void MainWindowServices::SetupGrid() {
    w_.GLScene->applyConfiguration();
}

void MainWindowServices::FillHomeMenu() {
    w_.FillHomeMenu();
}

void MainWindowServices::applyAxisVisibility() {
    w_.applyAxisVisibility();
}

void MainWindowServices::InitDistCombo() {
    w_.loadPanelSettings();
}

void MainWindowServices::applyPanelOptions() {
    const auto config = w_.runtime().config().snapshot();
    w_.PGControl->setVisible(!config->HideWorkJogMdi);
    w_.PageControl1->setTabVisible(w_.PageControl1->indexOf(w_.IsoEdit->parentWidget()),
                                   !config->HideGcodeEditor);
    w_.TBFOV->parentWidget()->setVisible(!config->HideFeedOverride);
    w_.TBSOV->parentWidget()->setVisible(!config->HideSpindleOvr);
    w_.GLScene->applyConfiguration();
    const DroPanelColours colours = droPanelColours(config->clDROPanel);
    QWidget* readout = w_.readoutDock_->widget();
    QPalette palette = readout->palette();
    palette.setColor(QPalette::Window, QColor(colours.panel & 0xFF, (colours.panel >> 8) & 0xFF,
                                              (colours.panel >> 16) & 0xFF));
    // The axis letters; the figures keep the colours of their axis's state.
    const QColor letters = colours.blackLabels ? Qt::black : Qt::white;
    palette.setColor(QPalette::WindowText, letters);
    palette.setColor(QPalette::ButtonText, letters);
    readout->setPalette(palette);
}

void MainWindowServices::afterConfigClosed() {
    const auto config = w_.runtime().config().snapshot();
    w_.action("THCbt")->setVisible(config->EnableTHC);
    w_.st_.CompiledOK = false;
    w_.TBFOV->setEnabled(!config->UseADFOverride);
    w_.updateActions();
}

void MainWindowServices::SetDROSize(int size) {
    for (QLabel* readout : w_.readouts_) {
        QFont f = readout->font();
        f.setPixelSize(std::clamp(size, 10, 60));
        readout->setFont(f);
    }
}

void MainWindowServices::setToolBarOnPanel(bool onPanel) {
    QToolBar* bar = w_.toolBar("ToolBar1");
    const Qt::ToolBarArea area = onPanel ? Qt::LeftToolBarArea : Qt::TopToolBarArea;
    if (w_.toolBarArea(bar) == area)
        return;
    if (onPanel)
        w_.addToolBar(area, bar);
    else // back in front of the machine bar, where it was built
        w_.insertToolBar(w_.toolBar("MachineToolBar"), bar);
}

bool MainWindowServices::positionPanelOnPanel2() {
    return !w_.readoutDock_->isFloating() &&
           w_.dockWidgetArea(w_.readoutDock_) == Qt::LeftDockWidgetArea;
}

void MainWindowServices::retranslateCodeTexts() {
    // The window retranslates itself on the language-change event.
}

void MainWindowServices::clearMessageBar() {
    w_.showMessage(QString(), false);
}

void MainWindowServices::SetProgramCaption() {
    w_.SetProgramCaption();
}

std::string MainWindowServices::Vant3DFileFolder() {
    return w_.runtime().state().Vant3DFileFolder.get();
}

void MainWindowServices::InitVant3DJob() {
    if (w_.jobs_)
        w_.jobs_->InitVant3DJob();
}

void MainWindowServices::ChangeVant3DJobFolder(const std::string& folder) {
    if (w_.jobs_)
        w_.jobs_->ChangeVant3DJobFolder(folder);
    writeVant3DJobFolder(folder);
}

void MainWindowServices::DisableVant3DJob() {
    if (w_.jobs_)
        w_.jobs_->DisableVant3DJob();
    writeVant3DJobFolder({});
}

void MainWindowServices::writeVant3DJobFolder(const std::string& folder) {
    // Written when chosen: the next start must find the exchange as the
    // operator left it, even after a crash.
    try {
        w_.runtime().registry().WriteVant3DJobFolder(folder);
    } catch (const IniWriteError& e) {
        w_.dialogs_->warning(MainWindow::tr("Settings"), QString::fromStdString(e.what()));
    }
}

void MainWindowServices::showUserVariables() {
    w_.GridForm->exec();
}

void MainWindowServices::closeProgram() {
    QTimer::singleShot(0, &w_, &QWidget::close);
}

// --- Vant3DJobHost -----------------------------------------------------------------------

bool MainWindowServices::programIdle() {
    const OperatorSession& s = w_.st_;
    return !s.Running && !s.Homing && !s.RunningSD && !s.RunningMDI && !s.SimON &&
           s.ScannerStatus == TScannerStatus::scsIdle && QApplication::activeModalWidget() == nullptr;
}

bool MainWindowServices::openJobFile(const std::string& path) {
    return w_.CheckFileSave() && w_.OpenFile(path);
}

// --- CheckUpdatesHost -----------------------------------------------------------------------

void MainWindowServices::setCheckForUpdatesEnabled(bool enabled) {
    w_.updateCheckRunning_ = !enabled;
    w_.action("Checkforupdates1")->setEnabled(enabled);
}

void MainWindowServices::compileIfEnabled() {
    if (w_.action("Compile")->isEnabled())
        w_.ProcessIsoFile1();
}

// --- ScannerHost -------------------------------------------------------------------------

TScannerStatus MainWindowServices::scannerStatus() const {
    return w_.st_.ScannerStatus;
}

void MainWindowServices::setScannerStatus(TScannerStatus status) {
    w_.st_.ScannerStatus = status;
    w_.updateActions();
}

bool MainWindowServices::scanAllowed() const {
    const auto config = w_.runtime().config().snapshot();
    return w_.st_.MachineEnabled &&
           w_.runtime().state().CInfo().MStatus == TControllerStatus::csIdle && !w_.st_.SimON &&
           CheckHomeDone(w_.st_.HomeStatus.get().axes, config->AxisNumber) &&
           w_.IsoEdit->lineCount() <= 1 && w_.IsoEdit->text().trimmed().isEmpty();
}

TNCPosition MainWindowServices::currentOffset() const {
    return w_.st_.CurrentOffset.get();
}

void MainWindowServices::setScanVolume(std::optional<std::pair<TVector3f, TVector3f>> box) {
    w_.GLScene->setScanVolume(box);
}

void MainWindowServices::setCameraTarget(TVector3f centre) {
    w_.GLScene->camera().target = {centre.x, centre.y, centre.z};
    w_.GLScene->update();
}

void MainWindowServices::ClearScanObjects() {
    w_.GLScene->ClearScanObjects();
}

void MainWindowServices::drawScanPoints(std::span<const TScanDataPoint> block) {
    w_.GLScene->AddPointsToScan(block);
}

void MainWindowServices::setScanPointSize(int) {
    // The view draws scan points at one size of its own.
}

void MainWindowServices::showScanMesh(const TMeshObject& mesh) {
    w_.GLScene->ClearScanObjects();
    w_.GLScene->setScanMesh(mesh);
}

void MainWindowServices::setShowScannerInfo(bool show) {
    w_.ShowScannerInfo = show;
}

void MainWindowServices::showWorkPage() {
    w_.PGControl->setCurrentWidget(w_.WorkPage);
}

void MainWindowServices::showMessage(const QString& text) {
    w_.showMessage(text, false);
}

// --- CutFormHost ---------------------------------------------------------------------------

TPipeCutSettings& MainWindowServices::pipeCutSettings() {
    return w_.runtime().registry().pipeCut;
}

int MainWindowServices::AAxisAlong() const {
    return w_.runtime().config().snapshot()->AAxisAlong;
}

void MainWindowServices::appendToEditor(const QString& text) {
    QString program = text;
    if (program.endsWith('\n'))
        program.chop(1);
    w_.IsoEdit->append(program);
    w_.st_.IsoEmpty = false;
}

// --- SimPanelHost ---------------------------------------------------------------------------

TGCodeLines* MainWindowServices::model() {
    // The compile's thread fills the model meanwhile.
    if (w_.compiling())
        return nullptr;
    return &w_.runtime().session().model();
}

void MainWindowServices::simulationStarted(const QString& message) {
    w_.st_.SimON = true;
    w_.IsoEdit->setReadOnly(true);
    w_.IsoEdit->setEditGuard(true);
    w_.PGControl->setCurrentIndex(0);
    w_.showMessage(message, false);
    w_.action("Simulate")->setChecked(true);
    w_.GLScene->Followtool();
    w_.SimPanel_->show();
    w_.updateActions();
}

void MainWindowServices::simulationEnded() {
    w_.st_.SimON = false;
    w_.IsoEdit->setReadOnly(false);
    w_.IsoEdit->setEditGuard(false);
    w_.IsoEdit->selectAll(false);
    w_.IsoEdit->clearMarks();
    w_.showMessage(QString(), false);
    w_.action("Simulate")->setChecked(false);
    w_.GLScene->StopFollowTool();
    w_.GLScene->setWorkOrigin(w_.st_.CurrentOffset.get());
    w_.SimPanel_->hide();
    w_.UpdatePosition();
    w_.updateActions();
}

int32_t MainWindowServices::editorCursorRow() {
    int line = 0;
    int index = 0;
    w_.IsoEdit->getCursorPosition(&line, &index);
    return line;
}

bool MainWindowServices::OverrideWheel() {
    return w_.runtime().config().snapshot()->OverrideWheel;
}

void MainWindowServices::showRow(int32_t row) {
    w_.IsoEdit->selectAll(false);
    w_.IsoEdit->setCursorPosition(row, 0);
    w_.IsoEdit->ShowCurrentRow(row + 1);
}

void MainWindowServices::placeTool(const TNCPosition& machine) {
    w_.GLScene->UpdateToolPosition(machine, 0);
}

void MainWindowServices::placeOrigin(const TNCPosition&, TVector3f centre, double) {
    w_.GLScene->setWorkOrigin({centre.x, centre.y, centre.z, 0, 0, 0});
}

void MainWindowServices::pathColoursChanged() {
    w_.GLScene->refreshPathColours();
}

// --- ConfigPagesHost ---------------------------------------------------------------------------

std::string MainWindowServices::InterpretMacroLine(std::string_view line, int32_t& xpos) {
    return w_.runtime().frontEnd().InterpretMacroLine(line, xpos);
}

std::string MainWindowServices::InterpretMacroLines(const std::vector<std::string>& lines,
                                                    int32_t& linenum, int32_t& xpos) {
    return w_.runtime().frontEnd().InterpretMacroLines(lines, linenum, xpos);
}

ToolActionState MainWindowServices::machineReadiness() {
    ToolActionState s;
    const MachineState& state = w_.runtime().state();
    s.connected = state.CommStatus == TSparvelComm::ccConnected;
    s.boardIdle = state.CInfo().MStatus == TControllerStatus::csIdle;
    const auto homed = w_.st_.HomeStatus.get().axes;
    s.xyzHomed = homed[0] && homed[1] && homed[2];
    s.machineEnabled = w_.st_.MachineEnabled;
    return s;
}

void MainWindowServices::showMdiPage() {
    w_.PGControl->setCurrentWidget(w_.MDIPage);
}

void MainWindowServices::runMdiLine(const std::string& line) {
    w_.MDI->setCurrentText(QString::fromStdString(line));
    w_.MDIKeyDown();
}

void MainWindowServices::showToolMeasuring(bool measuring) {
    if (measuring)
        w_.FToolLib->startMeasuring();
    else
        w_.FToolLib->startMacroWait();
    w_.FToolLib->exec();
}

void MainWindowServices::manualToolLoaded(int32_t tool) {
    InterpreterSession& session = w_.runtime().session();
    session.canon().SET_CURRENT_TOOL(tool);
    w_.runtime().state().ActiveTool = tool;
    session.frontEnd().ApplyToolOffset();
}

void MainWindowServices::LogSaveToolMacro(int32_t tool) {
    w_.runtime().log().LogSaveToolMacro(tool);
}

void MainWindowServices::showCustomButtons() {
    w_.FCustomButton->FormShow();
    w_.FCustomButton->exec();
}

std::optional<QString> MainWindowServices::askText(const QString& caption, const QString& prompt) {
    return w_.dialogs().textInput(caption, prompt, QString());
}

// --- CustomButtonsHost ---------------------------------------------------------------------------

std::vector<QImage> MainWindowServices::defaultToolBarPictures() {
    QImage blank(32, 32, QImage::Format_RGBA8888);
    blank.fill(Qt::transparent);
    std::vector<QImage> pictures(kToolImageCount, blank);
    for (const ToolImageSlot& slot : kToolImageSlots) {
        if (QAction* a = w_.action(slot.action))
            pictures[static_cast<size_t>(slot.index)] =
                a->icon()
                    .pixmap(QSize(32, 32), QIcon::Normal, slot.on ? QIcon::On : QIcon::Off)
                    .toImage();
    }
    return pictures;
}

void MainWindowServices::setToolBarIcons(const std::vector<QIcon>& icons) {
    // Each command gathers its off and on pictures, normal and grey.
    std::map<std::string, QIcon> gathered;
    for (const ToolImageSlot& slot : kToolImageSlots) {
        const auto k = static_cast<size_t>(slot.index);
        if (k >= icons.size() || icons[k].isNull())
            continue;
        QIcon& icon = gathered[slot.action];
        const QIcon::State state = slot.on ? QIcon::On : QIcon::Off;
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            icon.addPixmap(icons[k].pixmap(QSize(32, 32), mode), mode, state);
    }
    for (const auto& [name, icon] : gathered)
        if (QAction* a = w_.action(name))
            a->setIcon(icon);
}

void MainWindowServices::setActionsVisible(const std::vector<ActionVisibility>& actions) {
    for (const ActionVisibility& v : actions)
        if (QAction* a = w_.action(v.action))
            a->setVisible(v.visible);
}

// --- ToolMeasureHost ------------------------------------------------------------------------------

bool MainWindowServices::Running() const {
    return w_.st_.Running;
}

bool MainWindowServices::boardStopped() const {
    return w_.runtime().state().CInfo().MStatus == TControllerStatus::csStop;
}

ToolMeasureInputs MainWindowServices::measureInputs() const {
    return toolMeasureInputs(*w_.runtime().config().snapshot(), w_.runtime().state(),
                             w_.runtime().session().canon().GET_EXTERNAL_ORIGIN_Z());
}

void MainWindowServices::sendMDILine(const std::string& line) {
    runMdiLine(line);
}

void MainWindowServices::StopPExecute() {
    w_.StopPExecute();
}

// --- InterpreterParameters -----------------------------------------------------------------

void MainWindowServices::SetRS274Parameter(int index, double value) {
    w_.runtime().frontEnd().SetRS274Parameter(index, value);
}

int MainWindowServices::GetOriginIndex() {
    return w_.runtime().frontEnd().GetOriginIndex();
}

void MainWindowServices::SaveParameterFile() {
    w_.runtime().frontEnd().SaveParameterFile();
}

// --- the main window's part ---------------------------------------------------------------------

void MainWindow::buildServices() {
    OperatorRuntime& rt = *runtime_;
    // The job folder first: the configuration window's creation starts it.
    rt.state().Vant3DFileFolder.set(rt.registry().globals.Vant3DFileFolder);
    jobs_ = std::make_unique<Vant3DJobFolder>(rt.state().Vant3DFileFolder, *services_);

    CheckUpdatesOptions updateOptions;
    updateOptions.server = updateServerAddress(rt.registry().globals.UpdateServer);
    updateOptions.programVersion = programVersionText(compiledProgramVersion());
    FCheckUpdates = new TFCheckUpdates(*dialogs_, *services_, updateOptions, this);
    connect(action("Checkforupdates1"), &QAction::triggered, this, [this] { FCheckUpdates->exec(); });

    boardConfig_ = std::make_unique<ControllerBoardConfig>(rt.state(), rt.CCom());
    usbPid_ = std::make_unique<LibraryUsbPid>(rt.state());
    keypadCard_ = std::make_unique<SdKeypadCard>(sdPage_->files(), rt.state(), rt.CCom());
    Fconfig_ = new Fconfig(ConfigWindowServices{rt.config(), rt.registry(), *services_,
                                                *boardConfig_, *usbPid_, *keypadCard_, *dialogs_},
                           this);
    // The pages of profiles, macros, tools, offsets and velocity profiles.
    FCustomButton = new TFCustomButton(rt.ProgramPath(), *services_, *dialogs_, this);
    FToolLib = new TFToolLib(*services_, this);
    configPages_ = installConfigPages(*Fconfig_, rt.config(), *dialogs_, *services_, FCustomButton);
    rt.session().onToolLengthSet = [pages = configPages_](int32_t slot, double length) {
        pages->toolLengthChanged(slot, length);
    };
    services_->setActionsVisible(EnableToolButtons(rt.config().snapshot()->FCustomButton));
    connect(action("Configure"), &QAction::triggered, this, [this] {
        action("RunP")->setEnabled(false);
        Fconfig_->openConfiguration();
        services_->setActionsVisible(EnableToolButtons(runtime_->config().snapshot()->FCustomButton));
        updateActions();
    });
    connect(action("CoordSystem"), &QAction::triggered, this, [this] {
        action("RunP")->setEnabled(false);
        Fconfig_->SelectCoordSys();
        updateActions();
    });
    connect(action("ToolLib"), &QAction::triggered, this, [this] {
        action("RunP")->setEnabled(false);
        Fconfig_->SelectToolLib();
        updateActions();
    });

    // The user variables, their definitions and the maintenance counters.
    const std::string varFile = rt.ProgramPath() + kUserVariablesFileName;
    FUserVar = new TFUserVar(rt.state().UserVariables, varFile, *dialogs_, *services_, this);
    GridForm = new TGridForm(rt.state().UserVariables, varFile, *dialogs_, this);
    connect(GridForm, &TGridForm::definitionsSaved, FUserVar, [this] { FUserVar->RefetchData(); });
    FMaintenance = new TFMaintenance(rt.maintenance(), *dialogs_, this);
    connect(action("SetVar"), &QAction::triggered, this, [this] { FUserVar->exec(); });
    connect(action("Maintenance"), &QAction::triggered, this, [this] { FMaintenance->exec(); });

    FScansione = new scanner::TFScansione(
        scanner::ScannerContext{*services_, *dialogs_, rt.config(), rt.state(), rt.CCom(),
                                rt.registry(), rt.log(), rt.maintenance(), rt.clock()},
        this);
    connect(action("OpScanner3D"), &QAction::triggered, this, [this] { FScansione->show(); });

    CutForm = new tube::TCutForm(*services_, *dialogs_, this);
    connect(action("TaglioTubi"), &QAction::triggered, this, [this] { CutForm->exec(); });

    buildHelpMenu();
    FWCycles = new TFWCycles(this);
    connect(action("CycleA"), &QAction::triggered, this, [this] { CycleAExecute(); });

    auto appendToEditor = [this](const QString& text) {
        IsoEdit->append(text);
        st_.IsoEmpty = false;
    };
    FormForature = new drilling::FormForature(this);
    FormForature->setDialogService(dialogs_);
    connect(FormForature, &drilling::DrillingDialog::programGenerated, this, appendToEditor);
    FormLineari = new drilling::FormLineari(this);
    FormLineari->setDialogService(dialogs_);
    connect(FormLineari, &drilling::DrillingDialog::programGenerated, this, appendToEditor);
    connect(action("OPForatureTondo"), &QAction::triggered, FormForature, [this] { FormForature->exec(); });
    connect(action("OpForatureLineari"), &QAction::triggered, FormLineari, [this] { FormLineari->exec(); });
}

void MainWindow::CycleAExecute() {
    // One cycle at a time: the command waits until the running one has ended.
    if (CycleStarted || FWCycles->exec() != QDialog::Accepted)
        return;
    startWorkingCycle(FWCycles->cycles());
}

void MainWindow::startWorkingCycle(int32_t cycles) {
    if (CycleStarted)
        return;
    FWCycles->setCycles(cycles);
    cycleThread_.reset();
    CycleNumber = 0;
    MachineState& state = runtime_->state();
    cycleThread_ = std::make_unique<TCycleThread>(
        CycleContext{[this] {
                         RunPExecute();
                         ++CycleNumber;
                     },
                     [this] { return st_.Running.load(); },
                     [&state] { return state.CInfo().MStatus; },
                     [this, &state](bool started) {
                         CycleStarted = started;
                         if (started)
                             state.FirstToolMeasured = false;
                         QMetaObject::invokeMethod(this, [this] { updateActions(); },
                                                   Qt::QueuedConnection);
                     },
                     runtime_->clock()},
        cycles, *dispatcher_);
    CycleStarted = true; // until the thread says otherwise: no second cycle meanwhile
    cycleThread_->Start();
}

void MainWindow::stopWorkingCycle() {
    if (!cycleThread_)
        return;
    // The thread may be waiting for the window's thread: serve it meanwhile.
    cycleThread_->Terminate();
    while (!cycleThread_->Finished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    cycleThread_.reset();
}

bool MainWindow::BrowseURL(const QString& url) {
    // Only web addresses are opened: a link from a branding file never starts
    // a program on this computer.
    const QUrl target(url);
    if (!isWebAddress(url.toStdString()) || !target.isValid())
        return false;
    QDesktopServices::openUrl(target);
    return true;
}

void MainWindow::buildHelpMenu() {
    connect(action("Help1"), &QAction::triggered, this, [this] {
        const QString manual = QString::fromStdString(runtime_->ProgramPath()) +
                               QStringLiteral("Doc/Manuale utente Sparvel-cnc.pdf");
        if (!QFileInfo::exists(manual) || !QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
            dialogs_->warning(tr("Help"), tr("Cannot open the user manual %1.").arg(manual));
    });
    connect(action("ProductWeb1"), &QAction::triggered, this, [this] {
        BrowseURL(QString::fromStdString(
            updateServerAddress(runtime_->registry().globals.UpdateServer) + "/sparvel.htm"));
    });
    if (QAction* custom = findChild<QAction*>("CustomMenu"))
        connect(custom, &QAction::triggered, this, [this] {
            BrowseURL(QString::fromStdString(runtime_->state().CustomLink.get()));
        });
    // The hidden service button raises an error for the crash reporter to catch.
    connect(action("ToolButton35"), &QAction::triggered, this,
            [] { throw std::runtime_error("Debug Exception"); });
}

void MainWindow::applyAxisVisibility() {
    const int n = runtime_->config().snapshot()->numberOfAxes();
    const char* zeros[] = {"ZeroX", "ZeroY", "ZeroZ", "ZeroA", "ZeroB", "ZeroC"};
    for (int i = 2; i < 6; ++i) {
        const bool shown = n > i;
        readouts_[static_cast<size_t>(i)]->setVisible(shown);
        unitLabels_[static_cast<size_t>(i)]->setVisible(shown);
        zeroButtons_[static_cast<size_t>(i)]->setVisible(shown);
        action(zeros[i])->setVisible(shown);
        if (i >= 3) {
            rotaryJog_[static_cast<size_t>(2 * (i - 3))]->setVisible(shown);
            rotaryJog_[static_cast<size_t>(2 * (i - 3) + 1)]->setVisible(shown);
        }
    }
}

// --- the keypad file on the card ---------------------------------------------------------------

namespace {

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

class SdKeypadSession final : public KeypadCardSession {
public:
    SdKeypadSession(SdFileManager& files, MachineState& state, TControllerCom& com)
        : lock_(state), busy_(com), files_(files) {}

    bool readTree() override { return files_.GetDiskDirStruct(); }

    bool enterWorkFolder(bool createMissing) override {
        SdNode* sparvel = folderIn("Sparvel", files_.root(), createMissing);
        SdNode* work = sparvel != nullptr ? folderIn("Work", *sparvel, createMissing) : nullptr;
        if (work == nullptr || !files_.ChNodeDir(*work))
            return false;
        folder_ = work;
        return true;
    }

    std::optional<std::string> findFile(std::string_view upperLongName) override {
        if (const SdNode* node = byLongName(upperLongName))
            return node->entry()->fn83;
        return std::nullopt;
    }

    std::optional<std::string> readFile(const std::string& shortName) override {
        const SdNode* node = byShortName(shortName);
        std::ostringstream out;
        if (node == nullptr || !files_.ReadFileFast(*node, out))
            return std::nullopt;
        return out.str();
    }

    bool writeFile(const std::string& longName, const std::string& shortName,
                   const std::string& bytes) override {
        if (folder_ == nullptr)
            return false;
        std::istringstream in(bytes);
        return files_.WriteFileFastFromStream(*folder_, in, longName, shortName);
    }

    bool removeFile(const std::string& shortName) override {
        SdNode* node = byShortName(shortName);
        return node != nullptr && files_.RemoveFile(*node);
    }

private:
    SdNode* folderIn(const std::string& name, SdNode& parent, bool create) {
        if (SdNode* found = files_.GetFolderNode(name, parent))
            return found;
        return create ? files_.CreateDirSD(name, parent) : nullptr;
    }
    SdNode* byLongName(std::string_view upperName) const {
        if (folder_ == nullptr)
            return nullptr;
        for (const auto& child : folder_->children()) {
            const SdEntry& e = *child->entry();
            if (upper(e.lfn.empty() ? e.fn83 : e.lfn) == upperName)
                return child.get();
        }
        return nullptr;
    }
    SdNode* byShortName(const std::string& shortName) const {
        if (folder_ == nullptr)
            return nullptr;
        for (const auto& child : folder_->children())
            if (upper(child->entry()->fn83) == upper(shortName))
                return child.get();
        return nullptr;
    }

    BoardCall lock_;
    UsbBusyScope busy_;
    SdFileManager& files_;
    SdNode* folder_ = nullptr;
};

} // namespace

std::unique_ptr<KeypadCardSession> SdKeypadCard::open() {
    return std::make_unique<SdKeypadSession>(files_, state_, com_);
}

} // namespace sparvel
