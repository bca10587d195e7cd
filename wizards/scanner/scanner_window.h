#pragma once
// The 3D scanner window: the operator sets the volume and the resolution of a
// raster scan with the touch probe, chooses the STL file and starts the scan
// on the board. While the board scans, the window collects the points it
// reports; at the end (or when the operator stops) it writes the point file
// and the mesh. It reaches the main window only through ScannerHost.

#include "config/configuration_store.h"
#include "config/settings/main_settings_file.h"
#include "config/settings/maintenance_counters.h"
#include "controller_library/MorvaneController.h"
#include "machine/controller_com.h"
#include "machine/event_log.h"
#include "machine/machine_state.h"
#include "platform/clock.h"
#include "toolpath/stl_mesh.h"
#include "ui_base/kit/dialog_service.h"
#include "ui_base/session/operator_session.h"
#include "wizards/scanner/scan_plan.h"

#include <QWidget>

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace sparvel {
class TPBNumEdit;
}

namespace sparvel::scanner {

// What the scanner needs of the main window.
class ScannerHost {
public:
    virtual ~ScannerHost() = default;

    // The main window's ScannerStatus (scsIdle, scsPreparing, scsScanning).
    virtual TScannerStatus scannerStatus() const = 0;
    virtual void setScannerStatus(TScannerStatus status) = 0;
    // A scan may start: machine enabled, board csIdle, simulation off, every
    // configured axis homed (CheckHomeDone) and no program in the editor.
    virtual bool scanAllowed() const = 0;
    // The work offset in use (CurrentOffset), mm.
    virtual TNCPosition currentOffset() const = 0;

    // --- the 3D view ---
    // The scan volume's box by its lower and upper corners; nullopt hides it.
    virtual void setScanVolume(std::optional<std::pair<TVector3f, TVector3f>> box) = 0;
    virtual void setCameraTarget(TVector3f centre) = 0;
    // Empties the view's points, mesh and volume (ClearScanObjects).
    virtual void ClearScanObjects() = 0;
    // Draws the points of a board block (MainView3D::AddPointsToScan).
    virtual void drawScanPoints(std::span<const TScanDataPoint> block) = 0;
    virtual void setScanPointSize(int size) = 0;
    // Empties the view's cloud and shows the mesh.
    virtual void showScanMesh(const TMeshObject& mesh) = 0;
    // The progress line over the 3D view (ShowScannerInfo).
    virtual void setShowScannerInfo(bool show) = 0;

    // --- the rest of the main window ---
    // The page control shows its work page.
    virtual void showWorkPage() = 0;
    // The message bar (StatusMSGS::showMessage).
    virtual void showMessage(const QString& text) = 0;
};

// The objects of the program the scanner works with.
struct ScannerContext {
    ScannerHost& host;
    DialogService& dialogs;
    const ConfigurationStore& config;
    MachineState& state;
    TControllerCom& controller;
    RegistryUnit& registry; // scanner settings and the save dialog's folder
    EventLog& log;
    TMaintenanceCounters& maintenance;
    Clock& clock;
};

// The progress line's values.
struct ScanOverlay {
    int32_t AcquiredSamples = 0;
    std::string SamplesPerHour;
    double PercentDone = 0;
};

class ScannerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScannerWindow(ScannerContext context, QWidget* parent = nullptr);
    ~ScannerWindow() override;

    // --- the polling thread's calls, on the main thread ---
    // Adds the filled entries of a board block to the cloud; how many.
    int32_t AddPointsToScan(std::span<const TScanDataPoint> block);
    void NewAcquiredSample(int32_t value);
    // Writes the point file and the mesh of the scan that runs. Only once per
    // scan: the operator's stop and the board's end of scan may both ask.
    void SaveScan();

    // --- the 3D view's progress line ---
    int32_t AcquiredSamples() const { return rate_.AcquiredSamples(); }
    std::string GetSamplesPerHour();
    double GetPercentDone() const;
    ScanOverlay overlay();

    // --- the main window's close ---
    // False when the operator keeps the program open; during a scan it asks
    // and saves what was scanned before the program closes.
    bool queryCloseProgram();

    int32_t ColumnCount() const { return plan_.layout.columnCount; }
    int32_t RowCount() const { return plan_.layout.rowCount; }
    int ScanAxis() const { return plan_.layout.scanAxis; }
    const std::vector<TVector3f>& scanPoints() const { return points_; }
    QString OutputFilename() const { return OutputFilename_; }

    // --- the window's operations, public for tests ---
    void setOutputFilename(const QString& name);
    void UpdateScanVolume();
    void updateActions();
    // Checks the values and starts the scan; false when nothing started.
    bool ScanExecute();
    void chooseFileClick();
    QPushButton* scanButton() const { return scan_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape closes the window as its Cancel does, like every other window.
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    TScannerSettings settingsFromFields() const;
    void retranslate();
    void showFileName();
    std::optional<ScanSteps> CheckValues();
    bool startOnBoard(const ScanStart& plan);

    ScannerContext ctx_;
    TPBNumEdit* dimX_;
    TPBNumEdit* dimY_;
    TPBNumEdit* dimZ_;
    TPBNumEdit* resX_;
    TPBNumEdit* resY_;
    QLabel* dimGroupLabels_[3];
    QLabel* resGroupLabels_[2];
    QGroupBox* dimGroup_;
    QGroupBox* resGroup_;
    QLabel* hint_;
    QLabel* fileCaption_;
    QLabel* fileName_;
    QPushButton* chooseFile_;
    QLabel* maxPointsLabel_;
    QPushButton* scan_;
    QPushButton* cancel_;
    QTimer* actionTimer_;

    QString OutputFilename_;
    bool FirstShow = true;
    bool closedByScan_ = false;
    bool saved_ = true; // nothing to save until a scan starts
    ScanStart plan_;
    std::string scanFile_; // chosen when the scan started
    TScannerSettings scanSettings_; // the values the running scan started with
    TNCPosition scanOffset_;
    ScanRate rate_;
    uint32_t StartScanTime = 0;
    std::vector<TVector3f> points_;
};

} // namespace sparvel::scanner
