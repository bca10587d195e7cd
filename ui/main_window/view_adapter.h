#pragma once
// The 3D view's view of the window: the configuration, the toolpath once no
// compile fills it, whether the tool moves, and the overlays of a working
// cycle and a scan.

#include "ui_base/scene/main_view_3d.h"
#include "ui_base/session/operator_session.h"

#include <atomic>
#include <functional>

namespace sparvel {

class ConfigurationStore;
namespace scanner {
class ScannerWindow;
} // namespace scanner

class ViewAdapter final : public scene::MainView3DHost {
public:
    // `compiling`: true while the compile's thread fills `model`.
    ViewAdapter(OperatorSession& session, ConfigurationStore& config, TGCodeLines& model,
                std::function<bool()> compiling)
        : session_(session), config_(config), model_(model), compiling_(std::move(compiling)) {}
    // Once they exist: the scanner window and the working cycle's part of the
    // overlay (started, number, runs).
    void bind(scanner::ScannerWindow& scanner, std::function<void(scene::OverlayState&)> cycle);
    // The scanner window asks for its figures on the view.
    void setShowScannerInfo(bool show) { showScannerInfo_ = show; }

    std::shared_ptr<const ConfigSnapshot> config() const override;
    TGCodeLines* model() override;
    bool CompiledOK() const override;
    bool toolMoving() const override;
    scene::OverlayState overlay() const override;

private:
    OperatorSession& session_;
    ConfigurationStore& config_;
    TGCodeLines& model_;
    std::function<bool()> compiling_;
    scanner::ScannerWindow* scanner_ = nullptr;
    std::function<void(scene::OverlayState&)> cycle_;
    std::atomic<bool> showScannerInfo_{false};
};

} // namespace sparvel
