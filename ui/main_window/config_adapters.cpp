/*
 * Answers the configuration window's and tool library's requests of the rest of the program. It
 * reads and calls the operator runtime, shows settings on the main window's widgets, moves the
 * file tool bar, stores the job folder, applies custom tool bar pictures and drives tool measuring
 * through MDI lines. Several adapters receive their widgets and acts through bind() after
 * construction, and the methods that use them need bind() first. Two requests do nothing, as their
 * comments say, because the save dialog and the window handle them.
 */
#include "ui/main_window/config_adapters.h"

#include "ui/main_window/action_icons.h"

#include "machine/setting_copies.h"
#include "ui/config_window/dro_panel_colour.h"
#include "ui/config_window/tool_button_images.h"
#include "ui/dialogs/cam_job_folder.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/dialogs/tool_lib_window.h"
#include "ui/editor/gcode_editor.h"
#include "platform/qt/catalogue_translator.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/panel/message_bar.h"
#include "ui_base/scene/main_view_3d.h"

#include <QAction>
#include <QColor>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <map>

namespace sparvel {

// --- the program's objects ----------------------------------------------------------

int32_t ConfigProgramAdapter::activeTool() {
    return rt_.state().ActiveTool;
}

TMRUList* ConfigProgramAdapter::recentFiles() {
    return &rt_.recentFiles();
}

void ConfigProgramAdapter::fillSettingCopies() {
    // The setting copies are filled from the runtime state, a current configuration snapshot and
    // the registry, and the session's radius tolerance is applied right after.
    sparvel::fillSettingCopies(rt_.state(), *rt_.config().snapshot(), rt_.registry());
    rt_.session().applyRadiusTolerance();
}

void ConfigProgramAdapter::rs274InitInterpreter() {
    rt_.frontEnd().rs274InitInterpreter();
}

void ConfigProgramAdapter::SetLanguage(int language) {
    rt_.frontEnd().SetLanguage(language);
}

InterpreterParameters& ConfigProgramAdapter::interpreterParameters() {
    return rt_.parameters();
}

// --- the main window's views of the settings ------------------------------------------

void ConfigViewsAdapter::bind(Widgets widgets, Acts acts) {
    w_ = widgets;
    acts_ = std::move(acts);
}

void ConfigViewsAdapter::SetToolTreeColors() {
    // Tool tree colours and the grid are both handled by the same call to the view's
    // applyConfiguration.
    w_.view->applyConfiguration();
}

void ConfigViewsAdapter::setDefaultFileExt(const std::string&) {
    // The save dialog reads the extension from the configuration each time.
}

void ConfigViewsAdapter::UpdateOriginPos() {
    acts_.updateOrigin();
}

void ConfigViewsAdapter::SetupGrid() {
    w_.view->applyConfiguration();
}

void ConfigViewsAdapter::fillHomeMenu() {
    acts_.fillHomeMenu();
}

void ConfigViewsAdapter::applyAxisVisibility() {
    acts_.applyAxisVisibility();
}

void ConfigViewsAdapter::InitDistCombo() {
    // The distance combo is set up by reloading the panel's settings as a whole.
    acts_.loadPanelSettings();
}

void ConfigViewsAdapter::applyPanelOptions() {
    // One snapshot is taken, so every option below comes from the same configuration.
    const auto config = config_.snapshot();
    w_.controlPages->setVisible(!config->HideWorkJogMdi);
    // The editor's tab is found through its parent widget, the tab page holding it, so only that
    // tab is hidden and not the other pages.
    w_.editorPages->setTabVisible(w_.editorPages->indexOf(w_.editor->parentWidget()),
                                  !config->HideGcodeEditor);
    // Each override slider is hidden through its parent, so the widget around it goes too.
    w_.feedOverride->parentWidget()->setVisible(!config->HideFeedOverride);
    w_.spindleOverride->parentWidget()->setVisible(!config->HideSpindleOvr);
    w_.view->applyConfiguration();
    // droPanelColours turns the configured panel colour into a fill colour and a choice of black
    // or white letters.
    const DroPanelColours colours = droPanelColours(config->clDROPanel);
    QWidget* readout = w_.readoutDock->widget();
    QPalette palette = readout->palette();
    // The fill is packed with red in the low byte, then green, then blue: 0x00FF8000 gives red
    // 0x00, green 0x80 and blue 0xFF.
    const QColor panel(colours.panel & 0xFF, (colours.panel >> 8) & 0xFF, (colours.panel >> 16) & 0xFF);
    palette.setColor(QPalette::Window, panel);
    // The axis letters; the figures keep the colours of their axis's state.
    const QColor letters = colours.blackLabels ? Qt::black : Qt::white;
    // Only the Active and Inactive groups get the letter colour; Disabled gets the faded colour
    // below.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, letters);
        palette.setColor(group, QPalette::ButtonText, letters);
    }
    // A zero button that cannot be used now shows it: its letter fades
    // halfway into the panel.
    const QColor faded((letters.red() + panel.red()) / 2, (letters.green() + panel.green()) / 2,
                       (letters.blue() + panel.blue()) / 2);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faded);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, faded);
    readout->setPalette(palette);
}

void ConfigViewsAdapter::retranslateCodeTexts() {
    // The window retranslates itself on the language-change event.
}

void ConfigViewsAdapter::clearMessageBar() {
    // Showing an empty info text clears the bar.
    w_.messages->showInfo(QString());
}

void ConfigViewsAdapter::showProgramCaption() {
    acts_.setCaption();
}

// --- the main window's layout ---------------------------------------------------------

void ConfigLayoutAdapter::SetDROSize(int size) {
    for (QLabel* readout : w_.readouts) {
        QFont f = readout->font();
        // Sizes are held to 10 through 60 pixels: 8 becomes 10 and 72 becomes 60.
        f.setPixelSize(std::clamp(size, 10, 60));
        readout->setFont(f);
    }
}

void ConfigLayoutAdapter::setToolBarOnPanel(bool onPanel) {
    QToolBar* bar = w_.fileBar;
    const Qt::ToolBarArea area = onPanel ? Qt::LeftToolBarArea : Qt::TopToolBarArea;
    // Nothing moves when the bar is already in the wanted area, so a repeated call keeps its
    // place.
    if (w_.window->toolBarArea(bar) == area)
        return;
    // addToolBar appends the bar to the left area, while insertToolBar puts it before machineBar
    // in whatever area that bar sits.
    if (onPanel)
        w_.window->addToolBar(area, bar);
    else // back in front of the machine bar, where it was built
        w_.window->insertToolBar(w_.machineBar, bar);
}

bool ConfigLayoutAdapter::readoutsOnLeftPanel() {
    // A floating dock counts as off the left panel, whatever area it last had.
    return !w_.readoutDock->isFloating() &&
           w_.window->dockWidgetArea(w_.readoutDock) == Qt::LeftDockWidgetArea;
}

// --- the job folder -------------------------------------------------------------------

std::string ConfigJobFolderAdapter::Vant3DFileFolder() {
    return rt_.state().Vant3DFileFolder.get();
}

void ConfigJobFolderAdapter::InitVant3DJob() {
    // jobs_ may be null, in which case only the registry write below still happens in the change
    // and disable calls.
    if (jobs_ != nullptr)
        jobs_->InitVant3DJob();
}

void ConfigJobFolderAdapter::ChangeVant3DJobFolder(const std::string& folder) {
    if (jobs_ != nullptr)
        jobs_->ChangeVant3DJobFolder(folder);
    // The job side changes first, then the registry gets the same folder.
    writeVant3DJobFolder(folder);
}

void ConfigJobFolderAdapter::DisableVant3DJob() {
    if (jobs_ != nullptr)
        jobs_->DisableVant3DJob();
    // Disabling stores an empty folder.
    writeVant3DJobFolder({});
}

void ConfigJobFolderAdapter::writeVant3DJobFolder(const std::string& folder) {
    // Written when chosen: the next start must find the exchange as the
    // operator left it, even after a crash.
    try {
        // A failed write shows a Settings warning with the error text instead of passing the
        // exception on; the job side has already been changed by then.
        rt_.registry().WriteVant3DJobFolder(folder);
    } catch (const IniWriteError& e) {
        dialogs_.warning(qtr("Settings"), QString::fromStdString(e.what()));
    }
}

// --- what follows the configuration window --------------------------------------------

void ConfigExitAdapter::bind(QWidget* window, QSlider* feedOverride, Acts acts) {
    window_ = window;
    feedOverride_ = feedOverride;
    acts_ = std::move(acts);
}

void ConfigExitAdapter::afterConfigClosed() {
    const auto config = config_.snapshot();
    // The THC button's visibility follows EnableTHC. Then the program is marked to compile again,
    // the feed override slider is enabled only when UseADFOverride is off, and the actions are
    // updated last, after the other changes.
    actions_("THCbt")->setVisible(config->EnableTHC);
    acts_.mustCompileAgain();
    feedOverride_->setEnabled(!config->UseADFOverride);
    acts_.updateActions();
}

void ConfigExitAdapter::showUserVariables() {
    acts_.showUserVariables();
}

void ConfigExitAdapter::closeProgram() {
    // A zero timer moves the close onto the window's event loop, so it runs after the current call
    // returns, and not at all if window_ is destroyed first.
    QTimer::singleShot(0, window_, acts_.close);
}

// --- the custom tool bar buttons -------------------------------------------------------

std::vector<QImage> CustomButtonsAdapter::defaultToolBarPictures() {
    // Every slot starts as a transparent 32 by 32 picture, so any slot that no entry of
    // kToolImageSlots fills stays blank.
    QImage blank(32, 32, QImage::Format_RGBA8888);
    blank.fill(Qt::transparent);
    std::vector<QImage> pictures(kToolImageCount, blank);
    // The program's own pictures, never the tool bar's: those may be the
    // operator's by now.
    for (const ToolImageSlot& slot : kToolImageSlots)
        pictures[static_cast<size_t>(slot.index)] =
            actionIcon(slot.action)
                .pixmap(QSize(32, 32), QIcon::Normal, slot.on ? QIcon::On : QIcon::Off)
                .toImage();
    return pictures;
}

void CustomButtonsAdapter::setToolBarIcons(const std::vector<QIcon>& icons) {
    // Each command gathers its off and on pictures, normal and grey.
    std::map<std::string, QIcon> gathered;
    for (const ToolImageSlot& slot : kToolImageSlots) {
        const auto k = static_cast<size_t>(slot.index);
        // Slots past the end of icons, or with a null icon, are skipped. A command none of whose
        // slots are given keeps the icon it has.
        if (k >= icons.size() || icons[k].isNull())
            continue;
        QIcon& icon = gathered[slot.action];
        const QIcon::State state = slot.on ? QIcon::On : QIcon::Off;
        // Both the normal and disabled pixmaps come from the given icon, so the grey look is the
        // one QIcon derives for the Disabled mode.
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            icon.addPixmap(icons[k].pixmap(QSize(32, 32), mode), mode, state);
    }
    // Names with no action are passed over.
    for (const auto& [name, icon] : gathered)
        if (QAction* a = actions_(name))
            a->setIcon(icon);
}

void CustomButtonsAdapter::setActionsVisible(const std::vector<ActionVisibility>& actions) {
    for (const ActionVisibility& v : actions)
        if (QAction* a = actions_(v.action))
            a->setVisible(v.visible);
}

// --- the tool library's measuring -----------------------------------------------------------

bool ToolMeasureAdapter::Running() const {
    return session_.Running;
}

bool ToolMeasureAdapter::boardStopped() const {
    // A board lost or dropped as silent cannot take the next line either, and
    // its last state is no news of it.
    return rt_.state().CInfo().MStatus == TControllerStatus::csStop ||
           rt_.state().CommStatus != TSparvelComm::ccConnected;
}

ToolMeasureInputs ToolMeasureAdapter::measureInputs() const {
    // The measuring inputs combine the configuration, the machine state and the canon's external Z
    // origin.
    return toolMeasureInputs(*rt_.config().snapshot(), rt_.state(),
                             rt_.session().canon().GET_EXTERNAL_ORIGIN_Z());
}

bool ToolMeasureAdapter::lineFailed() const {
    // A line counts as failed when the board no longer takes commands or the session reports a
    // probe error.
    return !boardTakesCommands() || session_.ProbeError;
}

bool ToolMeasureAdapter::boardTakesCommands() const {
    using CS = TControllerStatus;
    const CS status = rt_.state().CInfo().MStatus;
    // Commands are taken only when connected with USB present and the board is not in csStop,
    // csStopPause or csLimit; any other status passes.
    return rt_.state().CommStatus == TSparvelComm::ccConnected && rt_.state().USBConnected &&
           status != CS::csStop && status != CS::csStopPause && status != CS::csLimit;
}

bool ToolMeasureAdapter::sendMDILine(const std::string& line) {
    runMdiLine_(line);
    // A line that runs holds the run flag until its end is handled, on this
    // same thread: without it the line was refused.
    return session_.Running;
}

void ToolMeasureAdapter::stopMachine() {
    stop_();
}

// --- the configuration's pages ----------------------------------------------------------------

void ConfigPagesAdapter::bind(Widgets widgets, Acts acts) {
    w_ = widgets;
    acts_ = std::move(acts);
}

std::string ConfigPagesAdapter::InterpretMacroLine(std::string_view line, int32_t& xpos) {
    return rt_.frontEnd().InterpretMacroLine(line, xpos);
}

std::string ConfigPagesAdapter::InterpretMacroLines(const std::vector<std::string>& lines,
                                                    int32_t& linenum, int32_t& xpos) {
    return rt_.frontEnd().InterpretMacroLines(lines, linenum, xpos);
}

int ConfigPagesAdapter::GetOriginIndex() {
    return rt_.frontEnd().GetOriginIndex();
}

WorkOffsets ConfigPagesAdapter::workOffsets() {
    return readWorkOffsets(rt_.parameters());
}

int32_t ConfigPagesAdapter::activeTool() {
    return rt_.state().ActiveTool;
}

ToolActionState ConfigPagesAdapter::machineReadiness() {
    ToolActionState s;
    const MachineState& state = rt_.state();
    s.connected = state.CommStatus == TSparvelComm::ccConnected;
    // boardIdle is true only for csIdle.
    s.boardIdle = state.CInfo().MStatus == TControllerStatus::csIdle;
    const auto homed = session_.HomeStatus.get().axes;
    // xyzHomed needs all three of axes 0, 1 and 2 homed; any one unhomed makes it false.
    s.xyzHomed = homed[0] && homed[1] && homed[2];
    s.machineEnabled = session_.MachineEnabled;
    return s;
}

void ConfigPagesAdapter::showMdiPage() {
    w_.controlPages->setCurrentWidget(w_.mdiPage);
}

void ConfigPagesAdapter::runMdiLine(const std::string& line) {
    acts_.runMdiLine(line);
}

void ConfigPagesAdapter::showToolMeasuring(bool measuring) {
    // Measuring and macro waiting share the tool library window, and either way exec then runs it.
    if (measuring)
        w_.toolLibrary->startMeasuring();
    else
        w_.toolLibrary->startMacroWait();
    w_.toolLibrary->exec();
}

void ConfigPagesAdapter::manualToolLoaded(int32_t tool) {
    rt_.session().frontEnd().SetToolInSpindle(tool);
}

void ConfigPagesAdapter::showProgramCaption() {
    acts_.setCaption();
}

void ConfigPagesAdapter::LogSaveToolMacro(int32_t tool) {
    rt_.log().LogSaveToolMacro(tool);
}

void ConfigPagesAdapter::showCustomButtons() {
    // onShow prepares the buttons before exec runs the window.
    w_.customButtons->onShow();
    w_.customButtons->exec();
}

std::optional<QString> ConfigPagesAdapter::askText(const QString& caption, const QString& prompt) {
    // The input field starts empty.
    return dialogs_.textInput(caption, prompt, QString());
}

} // namespace sparvel
