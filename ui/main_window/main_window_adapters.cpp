// Binding the adapters through which the layers below reach the window to the
// widgets they drive and the window's acts they lead to.

#include "ui/main_window/main_window.h"

#include "ui/main_window/operator_runtime.h"
#include "ui/main_window/window_adapters.h"
#include "ui/sd/firmware_update_dialog.h"
#include "ui/dialogs/working_cycles_dialog.h"
#include "wizards/scanner/scanner_window.h"

namespace sparvel {

void MainWindow::bindAdapters() {
    adapters_->frontEnd->bind({PB1, IsoEdit, WrkTree, MsgBar}, [this] { StopPExecute(); });
    adapters_->controller->bind(runtime_->frontEnd(), *IsoEdit,
                             [this](const TNCPosition& origin, int32_t coSys) {
                                 UpdateOriginExecute(origin, coSys);
                             });
    adapters_->cardPage->bind({PageControl1, PGControl, WorkPage, GLScene, action("StopP")},
                           [this] { return ProcessIsoFile1(); });
    bindRunActs();
}

void MainWindow::bindBoardAdapters() {
    adapters_->view->bind(*windows_.FScansione, [this](scene::OverlayState& o) {
        o.CycleStarted = run_.CycleStarted;
        o.CycleNumber = run_.CycleNumber;
        o.cycleRuns = windows_.FWCycles != nullptr ? windows_.FWCycles->cycles() : 0;
    });
    adapters_->connection = std::make_unique<ConnectionAdapter>(
        st_, runtime_->CCom(), runtime_->log(), *windows_.FFwUpdate, *MsgBar,
        [this](const std::string& found, const std::string& required) {
            const bool ok = runFirmwareUpdate([&] {
                return options_.firmwareUpdate ? options_.firmwareUpdate(found, required)
                                               : windows_.FFwUpdate->runUpdate(found, required);
            });
            // Still under the connection's board lock: no poll reaches the
            // failed board before the program has closed.
            if (!ok)
                releaseFailedBoard();
            return ok;
        });
    PollingAdapter::Acts acts;
    acts.drawLights = [this] { DrawLedAndButtons(); };
    acts.updatePosition = [this] { UpdatePosition(true); };
    acts.showOverrides = [this] { showOverrides(); };
    acts.fileChanged = [this] { FileChanged(); };
    acts.run = [this] { RunPExecute(); };
    acts.externalZero = [this](int axis) { ExternalZero(axis); };
    acts.boardSilent = [this] { dropSilentBoard(); };
    acts.boardReturned = [this](BoardReturn how) { takeReturnedBoard(how); };
    adapters_->polling = std::make_unique<PollingAdapter>(
        st_, runtime_->state(), PollingAdapter::Widgets{overrides_.TBFOV, overrides_.TBSOV, action("RunP"), windows_.FScansione},
        std::move(acts));
}

} // namespace sparvel
