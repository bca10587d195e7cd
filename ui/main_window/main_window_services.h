/*
 * Collects in one class every host interface that the configuration window, the CAM job folder,
 * the update check, the user variables, the scanner and tube wizards, the simulation panel, the
 * configuration pages, the custom buttons and the tool measuring ask of the main window. Each of
 * those parts depends only on its own interface and never on MainWindow itself. MainWindowServices
 * holds nothing but a reference to the window, so it must not outlive the MainWindow given to its
 * constructor. SdKeypadCard stands apart: it opens sessions on the board's card from the file
 * manager, machine state and controller link it is handed.
 */
#pragma once
// The main window as the configuration window, the CAM job folder, the update
// check and the wizards see it; and the adapters they need: the interpreter's
// parameters for the offsets, the board's card for the keypad file, the
// drilling wizards' questions through the window's dialog service.

#include "config/configuration_store.h"
#include "ui/config_window/config_window_host.h"
#include "ui/config_window/keypad_file.h"
#include "ui/dialogs/cam_job_folder.h"
#include "ui/dialogs/check_updates_window.h"
#include "ui/dialogs/user_variable_windows.h"
#include "wizards/scanner/scanner_window.h"
#include "ui/config_window/config_pages_host.h"
#include "ui/config_window/custom_buttons_window.h"
#include "ui/dialogs/tool_measure_sequence.h"
#include "wizards/tube/cut_form.h"
#include "ui/scene/sim_panel_host.h"

namespace sparvel {

class MainWindow;
class SdFileManager;
class TControllerCom;
class MachineState;

// There are eleven bases. A method required by more than one of them is declared once under the
// first interface's heading, and that single override serves all of them.
class MainWindowServices final : public ConfigWindowHost,
                                 public Vant3DJobHost,
                                 public CheckUpdatesHost,
                                 public UserVariablesHost,
                                 public scanner::ScannerHost,
                                 public tube::CutFormHost,
                                 public SimPanelHost,
                                 public ConfigPagesHost,
                                 public CustomButtonsHost,
                                 public ToolMeasureHost,
                                 public InterpreterParameters {
public:
    // Stores the reference only. The window must stay alive for as long as this object is used.
    explicit MainWindowServices(MainWindow& w) : w_(w) {}

    // ConfigWindowHost.
    int32_t activeTool() override;
    TMRUList* recentFiles() override;
    // Returns this object because the class also implements InterpreterParameters. Parameter calls
    // from the configuration window therefore land in SetRS274Parameter, GetOriginIndex and
    // SaveParameterFile declared further down.
    InterpreterParameters& interpreterParameters() override { return *this; }
    void fillSettingCopies() override;
    void rs274InitInterpreter() override;
    void SetLanguage(int language) override;
    void SetToolTreeColors() override;
    void setDefaultFileExt(const std::string& extension) override;
    void UpdateOriginPos() override;
    void SetupGrid() override;
    void FillHomeMenu() override;
    void applyAxisVisibility() override;
    void InitDistCombo() override;
    void applyPanelOptions() override;
    void afterConfigClosed() override;
    void SetDROSize(int size) override;
    void setToolBarOnPanel(bool onPanel) override;
    bool positionPanelOnPanel2() override;
    void retranslateCodeTexts() override;
    void clearMessageBar() override;
    void SetProgramCaption() override;
    std::string Vant3DFileFolder() override;
    void InitVant3DJob() override;
    void ChangeVant3DJobFolder(const std::string& folder) override;
    void DisableVant3DJob() override;
    void showUserVariables() override;
    void closeProgram() override;

    // Vant3DJobHost.
    bool programIdle() override;
    bool openJobFile(const std::string& path) override;

    // CheckUpdatesHost.
    void setCheckForUpdatesEnabled(bool enabled) override;

    // UserVariablesHost (rs274InitInterpreter as above).
    void compileIfEnabled() override;

    // ScannerHost.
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

    // CutFormHost.
    TPipeCutSettings& pipeCutSettings() override;
    int AAxisAlong() const override;
    void appendToEditor(const QString& text) override;

    // SimPanelHost.
    TGCodeLines* model() override;
    void simulationStarted(const QString& message) override;
    void simulationEnded() override;
    int32_t editorCursorRow() override;
    bool OverrideWheel() override;
    void showRow(int32_t row) override;
    void placeTool(const TNCPosition& machine) override;
    void placeOrigin(const TNCPosition& offsets, TVector3f centre, double pitchDeg) override;
    void pathColoursChanged() override;

    // ConfigPagesHost (GetOriginIndex, activeTool, SetProgramCaption as above).
    std::string InterpretMacroLine(std::string_view line, int32_t& xpos) override;
    std::string InterpretMacroLines(const std::vector<std::string>& lines, int32_t& linenum,
                                    int32_t& xpos) override;
    ToolActionState machineReadiness() override;
    void showMdiPage() override;
    void runMdiLine(const std::string& line) override;
    void showToolMeasuring(bool measuring) override;
    void manualToolLoaded(int32_t tool) override;
    void LogSaveToolMacro(int32_t tool) override;
    void showCustomButtons() override;
    std::optional<QString> askText(const QString& caption, const QString& prompt) override;

    // CustomButtonsHost.
    std::vector<QImage> defaultToolBarPictures() override;
    void setToolBarIcons(const std::vector<QIcon>& icons) override;
    void setActionsVisible(const std::vector<ActionVisibility>& actions) override;

    // ToolMeasureHost.
    bool Running() const override;
    bool boardStopped() const override;
    ToolMeasureInputs measureInputs() const override;
    void sendMDILine(const std::string& line) override;
    void StopPExecute() override;

    // InterpreterParameters.
    void SetRS274Parameter(int index, double value) override;
    int GetOriginIndex() override;
    void SaveParameterFile() override;

private:
    void writeVant3DJobFolder(const std::string& folder);

    // This non-owning reference is the class's only data member. Because it is a reference, the
    // class cannot be copy-assigned, and its lifetime is bound to the window's.
    MainWindow& w_;
};

// The keypad file's way onto the board's card: the card page's file manager,
// with the board held and marked busy for the whole of a session.
class SdKeypadCard final : public KeypadCard {
public:
    // Keeps the three references without owning them, so all three must outlive the card.
    SdKeypadCard(SdFileManager& files, MachineState& state, TControllerCom& com)
        : files_(files), state_(state), com_(com) {}
    // Ownership of the session passes to the caller through the unique_ptr. Destroying that
    // pointer therefore ends the span during which the board is held and marked busy.
    std::unique_ptr<KeypadCardSession> open() override;

private:
    // Non-owning, like state_ and com_ below.
    SdFileManager& files_;
    MachineState& state_;
    TControllerCom& com_;
};

} // namespace sparvel
