#pragma once
// Which commands of the main window the operator may use right now: one pure
// function from a snapshot of the window's state to the enabled state of every
// action and control. The window recomputes it after every change of state and
// on a short timer, and applies the result to its actions by name.

#include "config/config_snapshot.h"
#include "controller_library/MorvaneController.h"
#include "machine/machine_types.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace sparvel {

// What the G-code editor reports about itself.
struct EditorFacts {
    bool focused = false;
    bool canCut = false;
    bool canCopy = false;
    bool canPaste = false;
    bool canUndo = false;
    bool modified = false;
    int lineCount = 0;
};

// The selected node of the SD-card tree.
struct SdSelection {
    bool selected = false;
    bool isFolder = false; // NodeIsFolder: the root or a folder entry
    bool hasChildren = false;
    int level = 0;          // 0 = the root
    bool isRunFile = false; // IsRunFileSD
};

// The configuration options the rules read.
struct ActionOptions {
    bool DisableZeroButtons = false;
    bool DisableSetup = false;
    bool DisableOperations = false;
    bool ForceHomeEstop = false;
    int toolChangeMode = 0; // 0 none, 1 manual, 2 automatic
    // Item index of the output choice behind Aux1..Aux8 (0 = "None").
    std::array<int, 8> auxOutputChoice{};
    std::array<bool, 8> AuxDisRun{};
    std::array<bool, 4> DisableMacro{}; // A..D

    static ActionOptions from(const ConfigSnapshot& config);
};

// The state of the 3D scan, numbered as the window's ScannerStatus
// (scsIdle 0, scsPreparing 1: the scanner window is open, scsScanning 2).
enum class ScanPhase : uint8_t { Idle = 0, Preparing = 1, Scanning = 2 };

struct ActionInputs {
    bool Running = false;
    bool Homing = false;
    bool RunningSD = false;
    bool MachineEnabled = false;
    bool CompiledOK = false;
    bool programEmpty = true;
    bool SimON = false;
    ScanPhase ScannerStatus = ScanPhase::Idle;
    TControllerStatus boardState = TControllerStatus::csIdle; // CInfo.MStatus
    TSparvelComm CommStatus = TSparvelComm::ccNone;
    bool workPageShown = false; // the left page control shows the "Work" page
    EditorFacts editor;
    ActionOptions options;
    SdSelection sd;

    // The board reports a stop (csStop or csStopPause).
    bool InStop() const;
};

struct ActionStates {
    // The editor's commands
    bool Compile = false, Simulate = false, SimFW = false, SimBW = false, SimToHere = false;
    bool Cut = false, Copytext = false, Paste = false, Undo = false, MyFind = false,
         MyReplace = false;
    bool StartHere = false, Select_all = false;
    // FileActions and the recent-files menu item
    bool OpenNC = false, SaveAs = false, Save = false, NewFile = false, SaveSD = false;
    bool Reopen = false;
    // CtrlActions
    std::array<bool, 6> Zero{}; // ZeroX .. ZeroC
    bool RunP = false, PauseP = false, StopP = false;
    bool SPCW = false, SPCCW = false, Flood = false, Mist = false, HomeBt = false;
    std::array<bool, 8> Aux{}; // Aux1 .. Aux8
    bool CycleA = false;
    std::array<bool, 4> Macro{}; // MacroA .. MacroD
    bool THCbt = false;
    // ConfigActions
    bool Configure = false, CoordSystem = false, ToolLib = false, SetVar = false,
         Maintenance = false;
    // OpActions
    bool OPForatureTondo = false, OpForatureLineari = false, OpScanner3D = false,
         TaglioTubi = false;
    // SDActions and the card tree
    bool RefreshSD = false, NewFolderSD = false, DeleteSD = false, StartSD = false;
    bool SDTv = false;
    // Controls that are not actions: the MDI line, the jog pad and the A, B, C
    // jog buttons (enabled), the simulation panel (visible).
    bool MDI = false, jogPad = false, JogButtons = false;
    bool SimPanel = false;

    // The homed flags are to be cleared (ResetHome): an emergency stop with
    // automatic tool change and "Force Home after EMSTOP".
    bool ResetHome = false;

    // Every action and control by its object name, for applying the states.
    // The A, B, C jog buttons appear under their own names.
    std::vector<std::pair<std::string_view, bool>> entries() const;
};

ActionStates computeActionStates(const ActionInputs& in);

// Leaving machine mode for safe mode: refused while the machine moves on the
// operator's behalf (a run, a card run, a homing), because safe mode disables
// the controls that would stop it.
bool CanLeaveMachineMode(const ActionInputs& in);

} // namespace sparvel
