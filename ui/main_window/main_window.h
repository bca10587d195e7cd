#pragma once
// The operator's main window and the hub of the running program. It
// owns the program's objects (OperatorRuntime) and hands its first show and
// the USB plug events to the connection acts, which connect the board and run
// the polling thread. It builds its
// widgets and binds them to the session and to the adapters (window_adapters.h)
// through which the interpreter, the controller object, the threads and the
// other windows reach it; it implements no host interface itself. Its state
// lives in OperatorSession, never only in a widget; every dialog goes through
// the DialogService it is given.

#include "platform/text_file.h"
#include "ui/main_window/main_window_parts.h"
#include "ui/operator_acts/origin_lines.h"
#include "ui/operator_acts/connection_acts.h"
#include "ui/operator_acts/jog_acts.h"
#include "ui/operator_acts/origin_acts.h"
#include "ui/operator_acts/position_readout.h"
#include "ui/operator_acts/work_time.h"
#include "ui/panel/status_lights.h"
#include "ui_base/session/operator_session.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QDockWidget;
class QGroupBox;
class QRadioButton;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QComboBox;
class QSplitter;
class QKeyEvent;
class QPushButton;


class QTimer;

namespace sparvel {

class ConfigWindow;
class CheckUpdatesWindow;
class WorkingCyclesDialog;
namespace scene {
class MainView3D;
class ToolTree;
} // namespace scene
class SdPage;
class ControlButtonsPanel;
class ControllerOutputPort;
class DialogService;
class MessageBar;
class GCodeEditor;
struct WindowAdapters;
class MachineState;
class OperatorRuntime;
class QtMainThreadDispatcher;
class StatusLight;
class TComponentUSB;
class PollingThread;
struct TMainWindowLayout;
struct ProgramFileText;

struct MainWindowOptions {
    // The program folder, with its trailing separator.
    std::string programPath;
    // Where the window's questions go; the real message boxes when null.
    DialogService* dialogs = nullptr;
    // Connect the board and start the polling thread and the USB notifier at
    // the first show (tests of the bare window turn it off).
    bool connectBoard = true;
    // The firmware update the version check hands a board with another
    // version: true when the board was updated. Unset, the firmware-update
    // window runs it; tests set it so that no window waits on them.
    std::function<bool(const std::string& found, const std::string& required)> firmwareUpdate;
    // The program-wide machine state; tests give each window its own.
    MachineState* state = nullptr;
    // Files read before the window was made (the splash's picture, the
    // branding file) that were there and refused: said once the operator's
    // language is known.
    std::vector<FileRefusal> startRefusals;
};

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(MainWindowOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    OperatorSession& session() { return st_; }
    OperatorRuntime& runtime() { return *runtime_; }
    DialogService& dialogs() { return *dialogs_; }

    // The command named `name` (its objectName), or null.
    QAction* action(std::string_view name) const;
    QMenu* menu(std::string_view place) const;
    QToolBar* toolBar(std::string_view place) const;
    QMenu* editorPopup() const { return ownMenus_.editorPopup_; }
    ConfigWindow* configWindow() const { return windows_.configWindow_; }
    SdPage* sdPage() const { return sdPage_; }
    scene::MainView3D* view() const { return mainView; }

    // True when the start-up had to close the window (failed firmware update).
    bool closedAtStart() const { return life_.closedAtStart_; }
    // The text of a status bar panel: bar 1 or 2, panel from 0.
    QString statusPanelText(int bar, int panel) const;
    // The polling thread, once started.
    PollingThread* pollingThread() const { return connectionActs_->pollingThread(); }

    // The status lights and the Pause and Stop buttons from the board state;
    // each call is one blink step.
    void showLightsAndButtons();
    void showLights(const StatusLightFrame& f);
    // The machine position from the board's status record into the read-outs.
    // A poll passes `paced`: while the machine moves, the read-outs and the
    // buffer bar then change only as often as the run's displays, and show
    // the position as soon as it stops changing.
    void showPosition(bool paced = false);
    // The message bar: `error` shows it on red.
    void showMessage(const QString& text, bool error);
    // The compiled program no longer stands for what would run (a new
    // origin, a new configuration): Run waits for the next compile.
    void mustCompileAgain();

    // --- the program and its run ---
    // Opens a program file and compiles it; false (with the reason shown)
    // when it cannot be read, and nothing of the open program is lost then.
    // The name is taken by value: a reload passes the open program's own name,
    // which the open clears on its way.
    bool openProgramFile(std::string fileName);
    void newProgram();
    void chooseProgram();
    bool saveProgramFile();
    bool saveProgramFileAs();
    // The save prompt for a modified program: false when the operator cancelled.
    // Without `mayStay` it offers no Cancel (a close that cannot be refused).
    bool askToSaveProgram(bool mayStay = true);
    void openRecent(int index);
    // The open file changed on disk: offer to reload it.
    void programFileChanged();
    void startFromCursor();
    void showStartBlock();
    // Opens a file dropped on the window: exactly one file, not a folder.
    void dropFiles(const std::vector<std::string>& paths);
    // Compiles the editor's program into the toolpath; true without error.
    bool compileEditorProgram();
    // A compile runs on its own thread while the window waits for it.
    bool compiling() const { return run_.compiler_.running(); }
    // The Stop command: a compile cut short, the board stopped, a scan saved.
    void stop();
    // The machine enabled or disabled, as the board allows.
    void toggleMachineEnabled();
    // The active G and M codes, the feed and the speed on the work page.
    void showActiveCodes();
    // Recomputes which commands the operator can use now.
    void updateActions();
    // The board's name and firmware version in the status bar.
    void showBoardVersion();
    GCodeEditor* editor() const { return programEditor; }
    QComboBox* mdiBox() const { return MDI; }

    void appendPositionLine();
    // A wizard's code added at the program's end; a warning when the program
    // ends before it (the code would never run).
    void appendWizardCode(const QString& text);
    bool isJogging() const { return st_.Jogging; }
    int32_t cycleNumber() const { return run_.CycleNumber; }
    // Runs the loaded program `cycles` times in a row (the dialog's "Run").
    void startWorkingCycle(int32_t cycles);
    bool cycleStarted() const { return run_.CycleStarted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:

    // Construction of the form: actions, menus, bars, panels, docks.
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildPanels();
    void buildStatusBars();
    void retranslateUi();
    void place(std::string_view placement, QWidget* into);

    // Start-up and shut-down.
    void buildWindow();
    void onShow();
    void onActivate();
    bool confirmClose();
    void onClose();
    void stopPolling();
    bool mayCloseEnabled();
    void clearProgram();
    // The compiled toolpath and its picture go; the editor keeps its program.
    void dropToolpath();
    bool writeProgram(const std::string& fileName);
    std::string dialogFolder(const std::string& remembered) const;
    // A program file read (refused at a NUL byte) and its text decoded into
    // `file`; a large one on a thread of its own while the window shows how
    // far the read has come.
    RegularFileRead readProgramFile(const std::string& fileName, ProgramFileText& file);
    // While a large program is read and put into the editor, the operator's
    // input reaches Stop alone (and the read's box).
    bool takesInputWhileReading(QObject* target) const;
    void rebuildRecentMenu();

    // Window layout to and from "Sparvel.ini".
    TMainWindowLayout currentLayout() const;
    void applyLayout(const TMainWindowLayout& layout);
    // The read-out panel was docked by the operator.
    void readoutDocked();
    static constexpr int kDefaultDroSize = 20;
    void loadToolBars();

    // The event log's last line in the status bar, in the current language.
    void showLogLine();
    void showProgramCaption();
    void showAbout();
    void showChangeLog();
    void showOverrides();
    void rampOverrides();
    // The focus indicators of the override sliders.
    void showOverrideFocus();
    // A press on a read-out figure or an override panel: true when handled.
    bool panelClick(QObject* watched);
    // A click on a status-bar panel: the log (1) or the start block (7).
    void statusPanelClick(int panel);
    // A mouse press on the status-bar clock: the right button with exactly
    // Ctrl, Alt and Shift opens the firmware update modally.
    void clockMouseDown(const QMouseEvent& event);
    bool wheelOverOverride(QWidget* over, class QWheelEvent* event);

    MainWindowOptions options_;
    OperatorSession st_;
    std::unique_ptr<DialogService> ownDialogs_;
    DialogService* dialogs_ = nullptr;
    // The adapters through which the rest of the program reaches the window.
    std::unique_ptr<WindowAdapters> adapters_;
    std::unique_ptr<OperatorRuntime> runtime_;
    std::unique_ptr<QtMainThreadDispatcher> dispatcher_;
    std::unique_ptr<TComponentUSB> USBDevice;

    std::map<std::string, QAction*, std::less<>> actions_;
    std::map<std::string, QMenu*, std::less<>> menus_;
    std::map<std::string, QToolBar*, std::less<>> toolBars_;
    WindowMenus ownMenus_;

    // Panels.
    QDockWidget* leftDock_ = nullptr;    // Panel2: the pages Work, Jog, MDI
    QDockWidget* rightDock_ = nullptr;   // Panel4: work tree and editor
    QDockWidget* readoutDock_ = nullptr; // Panel7: the position read-outs
    QTabWidget* operatorPages = nullptr;
    QTabWidget* mainPages = nullptr;
    QWidget* WorkPage = nullptr;
    QWidget* JogPage = nullptr;
    QWidget* MDIPage = nullptr;
    QComboBox* MDI = nullptr;
    GCodeEditor* programEditor = nullptr;
    std::array<QLabel*, 6> readouts_{};
    PositionPanel position_;
    LightsPanel lightsPanel_;
    OverridePanel overrides_;

    // Status bars: eight panels of the board and the run, the origin with
    // feed and speed, and the message bar.
    std::array<QLabel*, 8> statusPanels{};
    // The event log's last line in the status bar: its time and its text
    // untranslated, shown again in the language the operator switches to.
    std::pair<std::string, std::string> logLineShown_;
    std::array<QLabel*, 2> originFeedPanels{};
    QLabel* clockLabel = nullptr;
    MessageBar* messageBar = nullptr;
    QProgressBar* bufferMeter = nullptr;

    WindowLife life_;

    // The run.
    void forgetHoming();
    void fillHomeMenu();
    void buildOperatorPanel();
    void buildCardPage();
    void buildView();
    void buildServices();
    // The adapters get the widgets they drive once these exist; those of the
    // board once the windows they reach are made too.
    void bindAdapters();
    // Every act class of the window, with its window side, in one place: the
    // jog, origin and connection acts, then the run's, which reach the origin's
    // and the connection's.
    void buildActs();
    void bindBoardAdapters();
    void buildHelpMenu();
    bool openUrl(const QString& url);
    void askWorkingCycle();
    void stopWorkingCycle();
    void applyAxisVisibility();
    void retranslateView();
    void afterCompile();
    void showLogWindow();
    void retranslatePanel();
    void loadPanelSettings();
    void jogSpeedChange();
    // An operator act that would leave the left page control's page while
    // the board is busy or the simulation runs.
    bool leftPageChangeRefused(QObject* watched, QEvent* event) const;
    // F5, and the PC keys that jog: true when the key was taken.
    bool handleJogKey(QKeyEvent* event);
    // The jog key's release held back by handleJogKey goes to the jog now.
    void releaseHeldJogKey();
    // A jog key's release held back for the press of a desktop's repeat.
    struct HeldJogRelease {
        int key = 0;
        quint64 timestamp = 0;
    };
    std::optional<HeldJogRelease> heldJogRelease_;
    QTimer* jogReleaseTimer_ = nullptr;
    static constexpr int kJogReleaseHoldMs = 10;

    int32_t compileOffWindow();
    void cancelCompile();
    ProgramRun run_;
    double EstimatedTime = 0;
    // StartWorkTime, and the pauses since.
    WorkTime workTime_;
    RunDisplays runDisplays_;
    // What each poll makes of the read-outs, and when they are redrawn.
    PositionReadout positionReadout_{st_};
    SdPage* sdPage_ = nullptr;
    // The 3D view and the work tree.
    scene::MainView3D* mainView = nullptr;
    scene::ToolTree* toolTree = nullptr;
    ToolWindows windows_;
    CodeLabels codes_;
    QSplitter* workTreeHolder_ = nullptr;
    QProgressBar* compileProgress = nullptr;

    // The operator panel.
    std::unique_ptr<ControllerOutputPort> outputPort_;
    ControlButtonsPanel* outputButtons_ = nullptr;
    JogPanel jog_;
    std::unique_ptr<JogActs> jogActs_;
    std::unique_ptr<OriginActs> originActs_;
    std::unique_ptr<ConnectionActs> connectionActs_;
};

} // namespace sparvel
