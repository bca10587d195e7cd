// Binding the adapters through which the layers below reach the window to the
// widgets they drive and the window's acts they lead to.

#include "ui/main_window/main_window.h"

#include "ui/operator_acts/operator_runtime.h"
#include "ui/main_window/window_adapters.h"
#include "ui/panel/message_bar.h"
#include "ui/dialogs/working_cycles_dialog.h"
#include "ui_base/scene/main_view_3d.h"
#include "wizards/scanner/scanner_window.h"

#include <QSlider>

namespace sparvel {

// Each adapter is made before the acts it is handed to, because the acts receive it by reference;
// the run acts come last since they also take the origin and connection acts made above them.
void MainWindow::buildActs() {
    WindowAdapters& a = *adapters_;
    a.jogWindow = std::make_unique<JogWindowAdapter>(jog_, overrides_);
    jogActs_ = std::make_unique<JogActs>(*runtime_, st_, *dialogs_, *a.jogWindow);
    a.originWindow = std::make_unique<OriginWindowAdapter>(*this, position_, ownMenus_, windows_);
    originActs_ = std::make_unique<OriginActs>(*runtime_, st_, *dialogs_, *a.originWindow);
    a.connectionWindow = std::make_unique<ConnectionWindowAdapter>(*this, life_, windows_,
                                                                   options_.firmwareUpdate);
    connectionActs_ =
        std::make_unique<ConnectionActs>(*runtime_, st_, *dialogs_, *a.connectionWindow);
    // The run adapter gets the dispatcher, the run state, the work timer, the run displays and the
    // override widgets together in one Parts bundle.
    a.run = std::make_unique<RunWindowAdapter>(
        *this, RunWindowAdapter::Parts{*dispatcher_, run_, workTime_, runDisplays_, overrides_});
    run_.acts_ = std::make_unique<RunActs>(*runtime_, st_, *dialogs_, *a.run, *originActs_,
                                           *connectionActs_);
}

void MainWindow::bindAdapters() {
    // The compile-progress bar, editor, tool tree and message bar go to the front-end adapter,
    // whose callback stops the program through stop().
    adapters_->frontEnd->bind({compileProgress, programEditor, toolTree, messageBar}, [this] { stop(); });
    // An origin and coordinate-system number reported by the board go on to originActs_, so
    // buildActs must have run before this binding.
    adapters_->controller->bind(runtime_->frontEnd(), *programEditor,
                             [this](const TNCPosition& origin, int32_t coSys) {
                                 originActs_->updateFromBoard(origin, coSys);
                             });
    // The card-page adapter's callback compiles the editor's program and hands back
    // compileEditorProgram()'s result.
    adapters_->cardPage->bind({mainPages, operatorPages, WorkPage, mainView, action("StopP")},
                           [this] { return compileEditorProgram(); });
    adapters_->originWindow->bind(readoutDock_, originFeedPanels[0]);
    adapters_->connectionWindow->bind(messageBar);
}

void MainWindow::bindBoardAdapters() {
    // The overlay is filled from the run state at each call; without a working-cycles dialog its
    // cycle count is 0.
    adapters_->view->bind(*windows_.scannerWindow, [this](scene::OverlayState& o) {
        o.CycleStarted = run_.CycleStarted;
        o.CycleNumber = run_.CycleNumber;
        o.cycleRuns = windows_.workingCyclesDialog != nullptr ? windows_.workingCyclesDialog->cycles() : 0;
    });
    PollingAdapter::Shows shows;
    shows.drawLights = [this] { showLightsAndButtons(); };
    shows.updatePosition = [this] { showPosition(true); };
    shows.showOverrides = [this] { showOverrides(); };
    shows.fileChanged = [this] { programFileChanged(); };
    adapters_->polling = std::make_unique<PollingAdapter>(
        st_, runtime_->state(),
        PollingAdapter::Widgets{overrides_.feedOverrideSlider, overrides_.spindleOverrideSlider,
                                action("RunP"), windows_.scannerWindow},
        PollingAdapter::Acts{run_, *originActs_, *connectionActs_}, std::move(shows));
}

} // namespace sparvel
