#pragma once
// The main window as the rest of the program sees it: the hosts that the
// interpreter front end, the controller object, the connection handler and
// the polling thread call. Calls that arrive on a worker thread and touch a
// widget are handed to the window's thread; questions about state are answered
// from OperatorSession on the caller's thread.

#include "run/front_end_host.h"
#include "machine/connection_handler.h"
#include "machine/controller_host.h"
#include "machine/polling_thread.h"
#include "machine/run_thread.h"
#include "ui/scene/main_view_3d.h"
#include "ui/sd/sd_page_host.h"
#include "platform/update_pacer.h"

#include <mutex>
#include <string>

namespace sparvel {

class MainWindow;

class MainWindowHosts final : public FrontEndHost,
                              public ControllerHost,
                              public ConnectionHost,
                              public PollingHost,
                              public SdPageHost {
public:
    explicit MainWindowHosts(MainWindow& window) : w_(window) {}

    // The open program file, as the polling thread watches it.

    // FrontEndHost.
    void setProgress(int32_t executedLines) override;
    void SetErrorLine(int32_t row) override;
    void setCaretColumn(int32_t column) override;
    void showErrorMessage(std::string_view text) override;
    void setToolChangeCount(int32_t count) override;
    TNCPosition CurrentOffset() const override;
    int32_t StartBlockRow() const override;
    void AddTool(const TGraphicTool& tool) override;
    void ClearTree() override;
    void showInformation(std::string_view text, std::string_view caption) override;
    void interpreterFailed(int32_t code, int32_t row, std::string_view text) override;

    // ControllerHost.
    int32_t OverrideValue() override;
    bool takeOverrideChanged() override;
    int32_t SoverrideValue() override;
    bool takeSOverrideChanged() override;
    void raiseSOverrideChanged() override;
    void setHomed(int axis) override;
    void processMessages() override;
    void clearLineMarkers() override;
    void setCurrentOrigin(const TNCPosition& origin, int32_t coSys) override;
    double currentSpindleSpeed() override;

    // ConnectionHost.
    bool CheckVersion() override;
    void CheckConfiguration() override;
    void clearHomeStatus() override;

    // PollingHost.
    bool Running() override;
    bool Homing() override;
    bool Scanning() override;
    bool SimON() override;
    std::string IsoFileName() override;
    void DrawLedAndButtons() override;
    bool OverrideChanged() override;
    void setOverrideValue(int32_t value, bool moveSlider) override;
    bool SOverrideChanged() override;
    void setSoverrideValue(int32_t value) override;
    void UpdatePosition() override;
    void FileChanged() override;
    void HomeExternal(int axis) override;
    bool RunActionEnabled() override;
    void RunPExecute() override;
    void ExternalZero(int axis) override;
    int32_t AddPointsToScan() override;
    void NewAcquiredSample(int32_t added) override;
    void SaveScan() override;
    void boardSilent() override;
    void boardReturned(bool stopped) override;

    // SdPageHost (Running, Homing and IsoFileName as above).
    bool RunningSD() override;
    bool ScannerStatus() override;
    bool MachineEnabled() override;
    bool IsoEmpty() override;
    bool compileProgram() override;
    void showSdPage() override;
    void showWorkPage() override;
    void Followtool() override;

private:
    // Runs `call` on the window's thread, without waiting.
    void post(std::function<void()> call);

    MainWindow& w_;
    // Read on the compile's thread only: a compile reports every 50 lines, the
    // bar is moved a few times a second.
    UpdatePacer compileProgress_{200};
};

// What the 3D view reads of the window.
class MainWindowViewHost final : public scene::MainView3DHost {
public:
    explicit MainWindowViewHost(MainWindow& w) : w_(w) {}
    std::shared_ptr<const ConfigSnapshot> config() const override;
    TGCodeLines* model() override;
    bool CompiledOK() const override;
    bool toolMoving() const override;
    scene::OverlayState overlay() const override;

private:
    MainWindow& w_;
};

// The window's side of the run thread of one run or MDI line. Its calls come
// on the run thread; what touches the window goes to the window's thread.
class MainWindowRunHost final : public RunThreadHost {
public:
    MainWindowRunHost(MainWindow& w, bool mdi, int generation);
    bool MDIPageShown() override;
    AxisValues ControllerPosition() override;
    void ProbeEnd() override;
    void setProbeError() override;
    void setToolChangeErrFlag() override;
    // On the window's thread: the run thread hands it over and waits.
    void showToolMessage(const std::string& text) override;
    void runEnded() override;
    void boardSilent() override;

private:
    MainWindow& w_;
    bool mdi_;
    int generation_;
};

} // namespace sparvel
