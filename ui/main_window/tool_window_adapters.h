#pragma once
// The views that the program's smaller windows have of the main window: the
// CAM job folder, the update check, the user variables, the probe scanner, the
// tube cutting wizard and the simulation panel. One adapter per window, each
// holding the session and the few widgets it drives.

#include "ui/dialogs/cam_job_folder.h"
#include "ui/dialogs/check_updates_window.h"
#include "ui/dialogs/user_variable_windows.h"
#include "ui_base/scene/sim_panel_host.h"
#include "ui_base/session/operator_session.h"
#include "wizards/scanner/scanner_window.h"
#include "wizards/tube/cut_form.h"

#include <functional>

class QAction;
class QObject;
class QTabWidget;
class QWidget;

namespace sparvel {

class GCodeEditor;
class MessageBar;
class OperatorRuntime;
class SimPanel;
class ViewAdapter;
namespace scene {
class MainView3D;
} // namespace scene

// The job folder may replace the open program only while nothing else uses it.
class JobFolderAdapter final : public Vant3DJobHost {
public:
    // `openProgram` opens a file as File > Open does, asking first about
    // unsaved changes.
    JobFolderAdapter(OperatorSession& session, std::function<bool(const std::string&)> openProgram)
        : session_(session), openProgram_(std::move(openProgram)) {}

    bool programIdle() override;
    bool openJobFile(const std::string& path) override;

private:
    OperatorSession& session_;
    std::function<bool(const std::string&)> openProgram_;
};

// The update check holds its command while it runs.
class UpdatesAdapter final : public CheckUpdatesHost {
public:
    UpdatesAdapter(QObject& window, std::function<void()> close)
        : window_(window), close_(std::move(close)) {}
    void bind(QAction& command) { command_ = &command; }
    // True while a check runs: its command stays off meanwhile.
    bool checkRunning() const { return running_; }

    void setCheckForUpdatesEnabled(bool enabled) override;
    void closeProgram() override;

private:
    QObject& window_;
    std::function<void()> close_;
    QAction* command_ = nullptr;
    bool running_ = false;
};

// Changed user variables reach the interpreter and, when allowed, a new compile.
class UserVariablesAdapter final : public UserVariablesHost {
public:
    UserVariablesAdapter(OperatorRuntime& runtime, std::function<void()> compileIfEnabled)
        : rt_(runtime), compileIfEnabled_(std::move(compileIfEnabled)) {}

    void rs274InitInterpreter() override;
    void compileIfEnabled() override;

private:
    OperatorRuntime& rt_;
    std::function<void()> compileIfEnabled_;
};

class ScannerAdapter final : public scanner::ScannerHost {
public:
    struct Widgets {
        GCodeEditor* editor = nullptr;
        scene::MainView3D* view = nullptr;
        QTabWidget* controlPages = nullptr;
        QWidget* workPage = nullptr;
        MessageBar* messages = nullptr;
    };

    // `updateActions` re-checks the commands after the scan's state changed.
    ScannerAdapter(OperatorRuntime& runtime, OperatorSession& session, ViewAdapter& viewAdapter,
                   Widgets widgets, std::function<void()> updateActions)
        : rt_(runtime), session_(session), viewAdapter_(viewAdapter), w_(widgets),
          updateActions_(std::move(updateActions)) {}

    TScannerStatus scannerStatus() const override;
    void setScannerStatus(TScannerStatus status) override;
    bool scanAllowed() const override;
    TNCPosition currentOffset() const override;
    void setScanVolume(std::optional<std::pair<TVector3f, TVector3f>> box) override;
    void setCameraTarget(TVector3f centre) override;
    void ClearScanObjects() override;
    void drawScanPoints(std::span<const TScanDataPoint> block) override;
    void setScanPointSize(int size) override;
    void showScanMesh(const TMeshObject& mesh) override;
    void setShowScannerInfo(bool show) override;
    void showWorkPage() override;
    void showMessage(const QString& text) override;

private:
    OperatorRuntime& rt_;
    OperatorSession& session_;
    ViewAdapter& viewAdapter_;
    Widgets w_;
    std::function<void()> updateActions_;
};

class TubeCutAdapter final : public tube::TubeCutHost {
public:
    // `append` adds the wizard's code to the program.
    TubeCutAdapter(OperatorRuntime& runtime, std::function<void(const QString&)> append)
        : rt_(runtime), append_(std::move(append)) {}

    TPipeCutSettings& pipeCutSettings() override;
    int AAxisAlong() const override;
    void appendToEditor(const QString& text) override;

private:
    OperatorRuntime& rt_;
    std::function<void(const QString&)> append_;
};

// The simulation replays the toolpath in the view and the editor; while it
// runs, the editor is read-only and the panel shows.
class SimPanelAdapter final : public SimPanelHost {
public:
    struct Widgets {
        GCodeEditor* editor = nullptr;
        scene::MainView3D* view = nullptr;
        QTabWidget* controlPages = nullptr;
        MessageBar* messages = nullptr;
        QAction* simulate = nullptr;
    };
    struct Acts {
        std::function<bool()> compiling;
        std::function<void()> updatePosition;
        std::function<void()> updateActions;
    };

    SimPanelAdapter(OperatorRuntime& runtime, OperatorSession& session, Widgets widgets, Acts acts)
        : rt_(runtime), session_(session), w_(widgets), acts_(std::move(acts)) {}
    // The panel itself, made with this adapter.
    void bind(SimPanel& panel) { panel_ = &panel; }

    TGCodeLines* model() override;
    void simulationStarted(const QString& message) override;
    void simulationEnded() override;
    int32_t editorCursorRow() override;
    bool OverrideWheel() override;
    void showRow(int32_t row) override;
    void placeTool(const TNCPosition& machine) override;
    void placeOrigin(const TNCPosition& offsets, TVector3f centre, double pitchDeg) override;
    void pathColoursChanged() override;

private:
    OperatorRuntime& rt_;
    OperatorSession& session_;
    Widgets w_;
    Acts acts_;
    SimPanel* panel_ = nullptr;
};

} // namespace sparvel
