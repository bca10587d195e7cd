// Binding the adapters through which the layers below reach the window to the
// widgets they drive and the window's acts they lead to.

#include "ui/main_window/main_window.h"

#include "ui/config_window/config_pages.h"
#include "ui/dialogs/position_dialog.h"
#include "ui_base/kit/widget_style.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/main_window/window_adapters.h"
#include "ui/panel/message_bar.h"
#include "ui/sd/firmware_update_dialog.h"
#include "ui/dialogs/working_cycles_dialog.h"
#include "ui/panel/jog_distance_box.h"
#include "ui/panel/jog_pad.h"
#include "ui_base/scene/main_view_3d.h"
#include "wizards/scanner/scanner_window.h"

#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>

namespace sparvel {

void MainWindow::buildActs() {
    JogActs::Acts jog;
    jog.setFeedOverrideEnabled = [this](bool enabled) { overrides_.feedOverrideSlider->setEnabled(enabled); };
    jog.showJogging = [this](bool jogging) { jog_.jogPad->setJogging(jogging); };
    jog.releasePad = [this] { jog_.jogPad->releasePad(); };
    jog.rememberDistance = [this] { jog_.distanceBox->AddJogDistance(); };
    jog.refuseDistance = [this](const QString& message) { jog_.distanceBox->showRefusal(message); };
    jog.showVelocityMode = [this] { jog_.jogModePages->setCurrentIndex(0); };
    jogActs_ = std::make_unique<JogActs>(*runtime_, st_, *dialogs_, std::move(jog));

    OriginActs::Acts origin;
    origin.compiling = [this] { return compiling(); };
    origin.synchronizeInterpreter = [this] { SynchronizeInterpreter(); };
    origin.mustCompileAgain = [this] { mustCompileAgain(); };
    origin.compile = [this] { compileEditorProgram(); };
    origin.updateMdi = [this] { UpdateMDI(); };
    origin.updatePosition = [this] { UpdatePosition(); };
    origin.updateActions = [this] { updateActions(); };
    origin.setFeedOverrideEnabled = [this](bool enabled) { overrides_.feedOverrideSlider->setEnabled(enabled); };
    origin.takeControllerPosition = [this] { return takeControllerPosition(); };
    origin.showAxisMenu = [this](int axis) {
        position_.AxisButton = axis;
        ownMenus_.axisMenu_->popup(QCursor::pos());
    };
    origin.askPosition = [this](int axis) -> std::optional<std::array<double, 6>> {
        windows_.positionDialog->setValues(st_.ProgramPosition.get());
        windows_.positionDialog->CurrentAxis = axis;
        windows_.positionDialog->move(mapToGlobal(readoutDock_->geometry().topRight()));
        if (windows_.positionDialog->exec() != QDialog::Accepted)
            return std::nullopt;
        return windows_.positionDialog->values();
    };
    origin.showOrigin = [this](const std::string& text, std::optional<bool> red,
                               const TNCPosition& at) {
        originFeedPanels[0]->setText(QString::fromStdString(text));
        GLScene->setWorkOrigin(at);
        if (red)
            setStyleOnChange(*originFeedPanels[0], *red ? QStringLiteral("color: red;") : QString());
    };
    origin.refreshOffsets = [this] {
        if (windows_.configPages_ != nullptr)
            windows_.configPages_->refreshOffsets();
    };
    originActs_ = std::make_unique<OriginActs>(*runtime_, st_, *dialogs_, std::move(origin));

    ConnectionActs::Acts connection;
    connection.closing = [this] { return life_.closing_; };
    connection.post = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    connection.updateFirmware = [this](const std::string& found, const std::string& required) {
        return options_.firmwareUpdate ? options_.firmwareUpdate(found, required)
                                       : windows_.firmwareUpdateDialog->runUpdate(found, required);
    };
    connection.showBoard = [this] { showBoardVersion(); };
    connection.updateActions = [this] { updateActions(); };
    connection.showBoardError = [this](const QString& text) { messageBar->showBoardError(text); };
    connection.showError = [this](const QString& text) { messageBar->showError(text); };
    connection.close = [this] { close(); };
    connectionActs_ = std::make_unique<ConnectionActs>(*runtime_, st_, *dialogs_, std::move(connection));
}

void MainWindow::bindAdapters() {
    adapters_->frontEnd->bind({compileProgress, programEditor, WrkTree, messageBar}, [this] { StopPExecute(); });
    adapters_->controller->bind(runtime_->frontEnd(), *programEditor,
                             [this](const TNCPosition& origin, int32_t coSys) {
                                 UpdateOriginExecute(origin, coSys);
                             });
    adapters_->cardPage->bind({mainPages, operatorPages, WorkPage, GLScene, action("StopP")},
                           [this] { return compileEditorProgram(); });
    adapters_->run = std::make_unique<RunWindowAdapter>(*this);
    run_.acts_ = std::make_unique<RunActs>(*runtime_, st_, *dialogs_, *adapters_->run);
}

void MainWindow::bindBoardAdapters() {
    adapters_->view->bind(*windows_.scannerWindow, [this](scene::OverlayState& o) {
        o.CycleStarted = run_.CycleStarted;
        o.CycleNumber = run_.CycleNumber;
        o.cycleRuns = windows_.workingCyclesDialog != nullptr ? windows_.workingCyclesDialog->cycles() : 0;
    });
    PollingAdapter::Acts acts;
    acts.drawLights = [this] { DrawLedAndButtons(); };
    acts.updatePosition = [this] { UpdatePosition(true); };
    acts.showOverrides = [this] { showOverrides(); };
    acts.fileChanged = [this] { FileChanged(); };
    acts.run = [this] { run_.acts_->run(run_.request()); };
    acts.externalZero = [this](int axis) { originActs_->externalZero(axis); };
    acts.boardSilent = [this] { connectionActs_->dropSilentBoard(); };
    acts.boardReturned = [this](BoardReturn how) { connectionActs_->takeReturnedBoard(how); };
    adapters_->polling = std::make_unique<PollingAdapter>(
        st_, runtime_->state(), PollingAdapter::Widgets{overrides_.feedOverrideSlider, overrides_.spindleOverrideSlider, action("RunP"), windows_.scannerWindow},
        std::move(acts));
}

} // namespace sparvel
