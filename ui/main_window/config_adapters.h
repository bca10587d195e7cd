#pragma once
// The configuration window's view of the main window, and the views of the
// windows it opens: its pages (profiles, macros, tools, offsets), the custom
// tool bar buttons and the tool library's measuring. One adapter per window,
// each holding the program's objects and the few widgets it drives.

#include "config/configuration_store.h"
#include "ui/config_window/config_pages_host.h"
#include "ui/config_window/config_window_host.h"
#include "ui/config_window/custom_buttons_window.h"
#include "ui/dialogs/tool_measure_sequence.h"
#include "ui/session/operator_session.h"

#include <array>
#include <functional>
#include <string_view>

class QAction;
class QDockWidget;
class QLabel;
class QMainWindow;
class QSlider;
class QTabWidget;
class QToolBar;

namespace sparvel {

class DialogService;
class GCodeEditor;
class MessageBar;
class OperatorRuntime;
class TFToolLib;
class Vant3DJobFolder;
namespace scene {
class MainView3D;
} // namespace scene

// The main window's commands by name, as the tool bars show them.
using ActionLookup = std::function<QAction*(std::string_view name)>;

class ConfigWindowAdapter final : public ConfigWindowHost {
public:
    struct Widgets {
        QMainWindow* window = nullptr; // where the tool bars and docks sit
        QToolBar* fileBar = nullptr;
        QToolBar* machineBar = nullptr;
        scene::MainView3D* view = nullptr;
        QTabWidget* controlPages = nullptr;
        QTabWidget* editorPages = nullptr;
        GCodeEditor* editor = nullptr;
        QSlider* feedOverride = nullptr;
        QSlider* spindleOverride = nullptr;
        QDockWidget* readoutDock = nullptr;
        std::array<QLabel*, 6> readouts{};
        MessageBar* messages = nullptr;
        Vant3DJobFolder* jobs = nullptr;
    };
    // The window's acts a changed configuration leads to.
    struct Acts {
        std::function<void()> updateOrigin;
        std::function<void()> fillHomeMenu;
        std::function<void()> applyAxisVisibility;
        std::function<void()> loadPanelSettings;
        std::function<void()> updateActions;
        std::function<void()> setCaption;
        std::function<void()> showUserVariables;
        std::function<void()> close;
        std::function<void()> mustCompileAgain;
    };

    ConfigWindowAdapter(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
                        ActionLookup actions)
        : rt_(runtime), session_(session), dialogs_(dialogs), actions_(std::move(actions)) {}
    void bind(Widgets widgets, Acts acts);

    int32_t activeTool() override;
    TMRUList* recentFiles() override;
    InterpreterParameters& interpreterParameters() override;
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

private:
    void writeVant3DJobFolder(const std::string& folder);

    OperatorRuntime& rt_;
    OperatorSession& session_;
    DialogService& dialogs_;
    ActionLookup actions_;
    Widgets w_;
    Acts acts_;
};

// The tool bar's pictures and which commands it shows.
class CustomButtonsAdapter final : public CustomButtonsHost {
public:
    explicit CustomButtonsAdapter(ActionLookup actions) : actions_(std::move(actions)) {}

    std::vector<QImage> defaultToolBarPictures() override;
    void setToolBarIcons(const std::vector<QIcon>& icons) override;
    void setActionsVisible(const std::vector<ActionVisibility>& actions) override;

private:
    ActionLookup actions_;
};

// The tool library's measuring: the machine's state and its MDI lines.
class ToolMeasureAdapter final : public ToolMeasureHost {
public:
    // `runMdiLine` runs a line as the MDI box does; `stop` as the Stop command.
    ToolMeasureAdapter(OperatorRuntime& runtime, OperatorSession& session,
                       std::function<void(const std::string&)> runMdiLine,
                       std::function<void()> stop)
        : rt_(runtime), session_(session), runMdiLine_(std::move(runMdiLine)),
          stop_(std::move(stop)) {}

    bool Running() const override;
    bool boardStopped() const override;
    bool lineFailed() const override;
    bool boardTakesCommands() const override;
    ToolMeasureInputs measureInputs() const override;
    bool sendMDILine(const std::string& line) override;
    void StopPExecute() override;

private:
    OperatorRuntime& rt_;
    OperatorSession& session_;
    std::function<void(const std::string&)> runMdiLine_;
    std::function<void()> stop_;
};

// The configuration's pages: macro lines checked by the interpreter, the
// machine's readiness for a tool act, and the MDI page that runs it.
class ConfigPagesAdapter final : public ConfigPagesHost {
public:
    struct Widgets {
        QTabWidget* controlPages = nullptr;
        QWidget* mdiPage = nullptr;
        TFToolLib* toolLibrary = nullptr;
        TFCustomButton* customButtons = nullptr;
    };
    struct Acts {
        std::function<void(const std::string&)> runMdiLine;
        std::function<void()> setCaption;
    };

    ConfigPagesAdapter(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs)
        : rt_(runtime), session_(session), dialogs_(dialogs) {}
    void bind(Widgets widgets, Acts acts);

    std::string InterpretMacroLine(std::string_view line, int32_t& xpos) override;
    std::string InterpretMacroLines(const std::vector<std::string>& lines, int32_t& linenum,
                                    int32_t& xpos) override;
    int GetOriginIndex() override;
    WorkOffsets workOffsets() override;
    int32_t activeTool() override;
    ToolActionState machineReadiness() override;
    void showMdiPage() override;
    void runMdiLine(const std::string& line) override;
    void showToolMeasuring(bool measuring) override;
    void manualToolLoaded(int32_t tool) override;
    void SetProgramCaption() override;
    void LogSaveToolMacro(int32_t tool) override;
    void showCustomButtons() override;
    std::optional<QString> askText(const QString& caption, const QString& prompt) override;

private:
    OperatorRuntime& rt_;
    OperatorSession& session_;
    DialogService& dialogs_;
    Widgets w_;
    Acts acts_;
};

} // namespace sparvel
