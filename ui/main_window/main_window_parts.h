#pragma once
// The main window's parts, grouped by what they serve: the other windows it
// makes, the compile and the threads of a run, and the panels' widgets. Plain
// records the window fills as it builds itself; widgets are owned by their
// Qt parents, the other objects here.

#include "interpreter/program_text.h"
#include "ui/editor/gcode_editor.h"
#include "ui/main_window/compile_worker.h"
#include "ui/panel/status_lights.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class QComboBox;
class QProgressBar;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QToolButton;

namespace sparvel {

class ChangeLogWindow;
class ConfigPages;
class ControllerBoardConfig;
class FeedFinderWindow;
class ConfigWindow;
class FindReplace;
class JogDistanceBox;
class JogPad;
class LibraryUsbPid;
class LogWindow;
class PositionDialog;
class RunActs;
struct RunRequest;
class SdKeypadCard;
class SimPanel;
class StatusLight;
class TCycleThread;
class CheckUpdatesWindow;
class CustomButtonsWindow;
class FirmwareUpdateDialog;
class MaintenanceWindow;
class ToolLibraryWindow;
class UserVariablesWindow;
class WorkingCyclesDialog;
class VariableDefinitionsWindow;
class Vant3DJobFolder;
namespace drilling {
class CircularDrillingDialog;
class LinearDrillingDialog;
} // namespace drilling
namespace scanner {
class ScannerWindow;
} // namespace scanner
namespace tube {
class TubeCutWindow;
} // namespace tube

// The program's other windows, made by the main window, and what the
// configuration window reaches the board and the card through.
struct ToolWindows {
    ConfigWindow* configWindow_ = nullptr;
    ConfigPages* configPages_ = nullptr;
    CustomButtonsWindow* customButtonsWindow = nullptr;
    ToolLibraryWindow* toolLibraryWindow = nullptr;
    std::unique_ptr<ControllerBoardConfig> boardConfig_;
    std::unique_ptr<LibraryUsbPid> usbPid_;
    std::unique_ptr<SdKeypadCard> keypadCard_;
    std::unique_ptr<Vant3DJobFolder> jobs_;
    CheckUpdatesWindow* checkUpdatesWindow = nullptr;
    UserVariablesWindow* userVariablesWindow = nullptr;
    VariableDefinitionsWindow* variableDefinitionsWindow = nullptr;
    MaintenanceWindow* maintenanceWindow = nullptr;
    WorkingCyclesDialog* workingCyclesDialog = nullptr;
    scanner::ScannerWindow* scannerWindow = nullptr;
    tube::TubeCutWindow* tubeCutWindow = nullptr;
    drilling::LinearDrillingDialog* linearDrillingDialog = nullptr;
    drilling::CircularDrillingDialog* circularDrillingDialog = nullptr;
    FirmwareUpdateDialog* firmwareUpdateDialog = nullptr;
    ChangeLogWindow* changeLogWindow = nullptr;
    // The editor's small windows and the simulation's panel.
    std::unique_ptr<FindReplace> findReplace_;
    FeedFinderWindow* feedFinderWindow = nullptr;
    PositionDialog* positionDialog = nullptr;
    LogWindow* logWindow = nullptr;
    SimPanel* SimPanel_ = nullptr;
};

// The program as compiled, and the threads of a run, an MDI line or a
// working cycle.
struct ProgramRun {
    // The program as the compile or the run reads it: the editor's own bytes
    // (no copy of them) under a hold, and their line index; none between
    // the two, so that no pointer into the editor outlives its hold. Declared
    // before the threads, so that the window's end stops the run's reader
    // before its hold goes.
    std::shared_ptr<const interp::ProgramText> compiledText;
    GCodeEditor::TextHold runHold_;
    // The editor's text version the last compile read; a run reads the
    // same text or none.
    std::optional<uint64_t> compiledVersion_;
    CompileWorker compiler_;
    int32_t InterpreterResult = 0;
    bool FileOutOfLimits = false;
    double checkedToolOffsetMm = 0; // the machine's tool length offset at the compile
    // What Run asks of the run's acts now: the compile's soft-limit check and
    // whether a working cycle runs the program again.
    RunRequest request() const;
    // compiledText made to read the bytes held, indexed afresh.
    void takeProgram(const GCodeEditor::TextHold& hold);
    // The run's acts and threads.
    std::unique_ptr<RunActs> acts_;
    // The working cycle's thread while it runs.
    std::unique_ptr<TCycleThread> cycleThread_;
    std::atomic<int32_t> CycleNumber{0};
    std::atomic<bool> CycleStarted{false};
};

// How far a run has come: the program's progress in the status bar and the
// time to its end on the work page.
struct RunDisplays {
    QLabel* timeToEnd = nullptr;
    QProgressBar* programProgress = nullptr;
    // The time to end shows a run's remaining time (not the compile's estimate).
    bool timeLeftShown = false;
};

// The menus the window fills itself.
struct WindowMenus {
    QMenu* editorPopup_ = nullptr;
    QMenu* reopenMenu_ = nullptr;
    QMenu* homeMenu_ = nullptr;
    QMenu* axisMenu_ = nullptr; // a zero button's choices
    QMenu* viewsMenu_ = nullptr;
};

// The feed and spindle override sliders, their captions and focus indicators.
struct OverridePanel {
    QSlider* feedOverrideSlider = nullptr;
    QSlider* spindleOverrideSlider = nullptr;
    QLabel* feedOverrideLabel = nullptr;
    QLabel* spindleOverrideLabel = nullptr;
    QLabel* feedOverrideFocus = nullptr;
    QLabel* spindleOverrideFocus = nullptr;
};

// Beside the position read-outs: the zero buttons, the units and the choice
// of program or machine coordinates.
struct PositionPanel {
    std::array<QToolButton*, 6> zeroButtons_{};
    std::array<QLabel*, 6> unitLabels_{}; // "mm", "°"
    QGroupBox* coordinatesBox = nullptr;        // "Coordinates": "Program", "Machine"
    std::array<QRadioButton*, 2> coordinateButtons_{};
    // The axis whose zero menu is open.
    int AxisButton = 0;
};

// The status lights and the Pause and Stop buttons, with the blinking they follow.
struct LightsPanel {
    std::array<StatusLight*, 3> lights_{}; // red, orange, green
    QToolButton* pauseButton_ = nullptr;
    QToolButton* stopButton_ = nullptr;
    StatusLights lightsModel_;
    // While the read-outs are paced, a blink step waits for their next pass
    // and is drawn in the same repaint of the window.
    std::optional<StatusLightFrame> unshown_;
};

// Where the window is in its life, from the first show to the close.
struct WindowLife {
    bool InterpreterInit_ = false;
    bool FirstLoad = true;
    bool closedAtStart_ = false;
    bool closing_ = false;
    // The polling thread would not end: what it uses stays for the process's life.
    bool pollingLeft_ = false;
    // The saved layout is being applied: the docks' moves are not the operator's.
    bool layoutRestoring_ = false;
    // A program file is being read and put into the editor, the window
    // taking Stop and nothing else meanwhile.
    bool readingProgram_ = false;
};

// The jog page: the pad, the rotary axes' buttons, speed or distance.
struct JogPanel {
    JogPad* jogPad = nullptr;
    std::array<QPushButton*, 6> rotaryJog_{};
    QTabWidget* jogModePages = nullptr;
    QSlider* jogSpeedSlider = nullptr;
    QLabel* jogSpeedLabel = nullptr;
    JogDistanceBox* distanceBox = nullptr;
    QLabel* distanceUnit_ = nullptr;
};

// The work page's read-outs of the active codes and the program's time and length.
struct CodeLabels {
    QLabel* gCodesFirstLine = nullptr;
    QLabel* gCodesSecondLine = nullptr;
    QLabel* LMCode = nullptr;
    QLabel* LFS = nullptr;
    QLabel* estimatedTimeLabel = nullptr;
    QLabel* pathLengthLabel = nullptr;
    QLabel* estimatedTimeCaption = nullptr;
    QLabel* pathLengthCaption = nullptr;
};

} // namespace sparvel
