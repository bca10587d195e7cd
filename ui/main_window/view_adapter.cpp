/*
 * Answers the 3D view from the session, the configuration store and the toolpath model. It hides
 * the model while a compile fills it, and it builds each overlay from the working cycle and, when
 * asked, the scanner's figures.
 */
#include "ui/main_window/view_adapter.h"

#include "config/configuration_store.h"
#include "wizards/scanner/scanner_window.h"

namespace sparvel {

void ViewAdapter::bind(scanner::ScannerWindow& scanner,
                       std::function<void(scene::OverlayState&)> cycle) {
    scanner_ = &scanner;
    cycle_ = std::move(cycle);
}

std::shared_ptr<const ConfigSnapshot> ViewAdapter::config() const {
    return config_.snapshot();
}

TGCodeLines* ViewAdapter::model() {
    // The compile's thread fills the model meanwhile: nothing to draw yet.
    if (compiling_())
        return nullptr;
    return &model_;
}

bool ViewAdapter::CompiledOK() const {
    return session_.CompiledOK;
}

bool ViewAdapter::toolMoving() const {
    // The tool counts as moving during a simulation, a run, or while RunningSD is set.
    return session_.SimON || session_.Running || session_.RunningSD;
}

scene::OverlayState ViewAdapter::overlay() const {
    scene::OverlayState o;
    // Before bind neither part exists, and the overlay keeps its defaults for them.
    if (cycle_)
        cycle_(o);
    o.ShowScannerInfo = showScannerInfo_;
    // Scan figures are read only when showing is on and a scanner window is bound.
    if (o.ShowScannerInfo && scanner_ != nullptr) {
        const auto scan = scanner_->overlay();
        o.scanSamples = scan.AcquiredSamples;
        o.scanSamplesPerHour = scan.SamplesPerHour;
        o.scanPercentDone = scan.PercentDone;
    }
    return o;
}

} // namespace sparvel
