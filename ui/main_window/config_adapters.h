#pragma once
// The configuration window's views of the main window and the program, one
// adapter per purpose (the program's objects, the window's views and layout,
// the job folder, what follows the window), and the views of the windows it
// opens: its pages (profiles, macros, tools, offsets), the custom tool bar
// buttons and the tool library's measuring. Each holds the program's objects
// and the few widgets it drives.

#include "config/configuration_store.h"
#include "ui/config_window/config_pages_host.h"
#include "ui/config_window/config_exit_host.h"
#include "ui/config_window/config_layout_host.h"
#include "ui/config_window/config_program_host.h"
#include "ui/config_window/config_views_host.h"
#include "ui/config_window/custom_buttons_window.h"
#include "ui/config_window/job_folder_host.h"
#include "ui/dialogs/tool_measure_sequence.h"
#include "ui_base/session/operator_session.h"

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
class ToolLibraryWindow;
class Vant3DJobFolder;
namespace scene {
class MainView3D;
} // namespace scene

// The main window's commands by name, as the tool bars show them.
using ActionLookup = std::function<QAction*(std::string_view name)>;

// The running program's objects a save writes and restarts: no widgets.
class ConfigProgramAdapter final : public ConfigProgramHost {
public:
    explicit ConfigProgramAdapter(OperatorRuntime& runtime) : rt_(runtime) {}

    int32_t activeTool() override;
    TMRUList* recentFiles() override;
    InterpreterParameters& interpreterParameters() override;
    void fillSettingCopies() override;
    void rs274InitInterpreter() override;
    void SetLanguage(int language) override;

private:
    OperatorRuntime& rt_;
};

// The main window's views of the settings: the 3D view, the pages and panels
// a setting hides, the read-outs' colours, the message bar, and the window's
// own acts that show the origin, the home menu, the axes and the caption.
class ConfigViewsAdapter final : public ConfigViewsHost {
public:
    struct Widgets {
        scene::MainView3D* view = nullptr;
        QTabWidget* controlPages = nullptr;
        QTabWidget* editorPages = nullptr;
        GCodeEditor* editor = nullptr;
        QSlider* feedOverride = nullptr;
        QSlider* spindleOverride = nullptr;
        QDockWidget* readoutDock = nullptr;
        MessageBar* messages = nullptr;
    };
    struct Acts {
        std::function<void()> updateOrigin;
        std::function<void()> fillHomeMenu;
        std::function<void()> applyAxisVisibility;
        std::function<void()> loadPanelSettings;
        std::function<void()> setCaption;
    };

    explicit ConfigViewsAdapter(const ConfigurationStore& config) : config_(config) {}
    void bind(Widgets widgets, Acts acts);

    void SetToolTreeColors() override;
    void setDefaultFileExt(const std::string& extension) override;
    void UpdateOriginPos() override;
    void SetupGrid() override;
    void fillHomeMenu() override;
    void applyAxisVisibility() override;
    void InitDistCombo() override;
    void applyPanelOptions() override;
    void retranslateCodeTexts() override;
    void clearMessageBar() override;
    void showProgramCaption() override;

private:
    const ConfigurationStore& config_;
    Widgets w_;
    Acts acts_;
};

// The main window's layout: the read-outs' size and the file tool bar's place.
// The window's own layout code uses it too.
class ConfigLayoutAdapter final : public ConfigLayoutHost {
public:
    struct Widgets {
        QMainWindow* window = nullptr; // where the tool bars and docks sit
        QToolBar* fileBar = nullptr;
        QToolBar* machineBar = nullptr;
        QDockWidget* readoutDock = nullptr;
        std::array<QLabel*, 6> readouts{};
    };

    void bind(Widgets widgets) { w_ = widgets; }

    void SetDROSize(int size) override;
    void setToolBarOnPanel(bool onPanel) override;
    bool readoutsOnLeftPanel() override;

private:
    Widgets w_;
};

// The CAM job folder's exchange, started, moved or turned off, and the folder
// kept in the settings.
class ConfigJobFolderAdapter final : public JobFolderHost {
public:
    // `jobs` may be null: no exchange to start or move, the settings still kept.
    ConfigJobFolderAdapter(OperatorRuntime& runtime, DialogService& dialogs, Vant3DJobFolder* jobs)
        : rt_(runtime), dialogs_(dialogs), jobs_(jobs) {}

    std::string Vant3DFileFolder() override;
    void InitVant3DJob() override;
    void ChangeVant3DJobFolder(const std::string& folder) override;
    void DisableVant3DJob() override;

private:
    void writeVant3DJobFolder(const std::string& folder);

    OperatorRuntime& rt_;
    DialogService& dialogs_;
    Vant3DJobFolder* jobs_;
};

// What follows the configuration window: the main window's commands once it
// closed, the user variables' editor, the program's end.
class ConfigExitAdapter final : public ConfigExitHost {
public:
    struct Acts {
        std::function<void()> updateActions;
        std::function<void()> mustCompileAgain;
        std::function<void()> showUserVariables;
        std::function<void()> close;
    };

    ConfigExitAdapter(const ConfigurationStore& config, ActionLookup actions)
        : config_(config), actions_(std::move(actions)) {}
    // `window` carries the program's end to after the window's own handling.
    void bind(QWidget* window, QSlider* feedOverride, Acts acts);

    void afterConfigClosed() override;
    void showUserVariables() override;
    void closeProgram() override;

private:
    const ConfigurationStore& config_;
    ActionLookup actions_;
    QWidget* window_ = nullptr;
    QSlider* feedOverride_ = nullptr;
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
    void stopMachine() override;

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
        ToolLibraryWindow* toolLibrary = nullptr;
        CustomButtonsWindow* customButtons = nullptr;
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
    void showProgramCaption() override;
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
