// The enabling rules over the window's states: each case changes a ready
// machine (connected, machine mode, compiled, idle, "Work" page shown) and
// names the actions it expects enabled and disabled.

#include "ui/panel/action_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace sparvel {
namespace {

using enum TControllerStatus;

// Each test starts from readyMachine, a connected machine-mode board that is idle with a compiled,
// non-empty program and the "Work" page shown. The table test copies that baseline for every case,
// applies the case's lambda, turns computeActionStates' entries into a name-to-flag map and checks
// only the names the case lists. Any other name is not checked. The other tests check that every
// expected action name has an entry, the ResetHome rule, how ActionOptions::from reads a
// ConfigSnapshot, and that CanLeaveMachineMode refuses while a run, a card run or homing is under
// way.
ActionInputs readyMachine() {
    ActionInputs in;
    in.MachineEnabled = true;
    in.CompiledOK = true;
    in.programEmpty = false;
    in.CommStatus = TSparvelComm::ccConnected;
    in.boardState = csIdle;
    in.workPageShown = true;
    // Positional initialisation fills the editor fields in declaration order, so reordering that
    // struct silently changes this baseline; the cases below change focused, modified and
    // lineCount by name.
    in.editor = {true, true, true, true, true, true, 10};
    // Every aux button gets a non-zero output choice; the "aux output None" case shows that 0 at
    // index 2 disables Aux3, so index i belongs to button Aux(i+1).
    in.options.auxOutputChoice = {5, 6, 7, 8, 1, 2, 3, 4};
    // Also positional. Whatever these fields mean, the "ready" case pins the result: StartSD,
    // DeleteSD and RefreshSD enabled, NewFolderSD disabled.
    in.sd = {true, false, false, 3, true};
    return in;
}

// emplace keeps the first value for a name, so if entries() reported a name twice the later flag
// would be hidden from every check.
std::map<std::string, bool> byName(const ActionStates& s) {
    std::map<std::string, bool> m;
    for (const auto& [name, enabled] : s.entries())
        m.emplace(std::string(name), enabled);
    return m;
}

// One row of the table: state labels failure messages, change edits a fresh baseline copy, and
// actions named in neither list go unchecked for that case.
struct Case {
    const char* state;
    std::function<void(ActionInputs&)> change;
    std::vector<const char*> enabled;
    std::vector<const char*> disabled;
};

// Cases do not build on each other; each sees only its own change on top of readyMachine.
TEST(ActionRules, TableOverTheWindowStates) {
    // Many rows name a few actions only, so a row's lists say what that state must affect, not the
    // full state of the window.
    const Case cases[] = {
        {"ready",
         [](ActionInputs&) {},
         {"Compile",    "Simulate",    "StartHere", "RunP",
          "CycleA",     "PauseP",      "StopP",     "SPCW",
          "SPCCW",      "Flood",       "Mist",      "HomeBt",
          "ZeroX",      "ZeroC",       "Aux1",      "Aux8",
          "MacroA",     "THCbt",       "MDI",       "JogImage",
          "btJogAm",    "btJogCp",     "Configure", "Maintenance",
          "ToolLib",    "CoordSystem", "SetVar",    "OPForatureTondo",
          "TaglioTubi", "NewFile",     "OpenNC",    "SaveAs",
          "Save",       "SaveSD",      "Reopen",    "StartSD",
          "RefreshSD",  "DeleteSD",    "SDTv",      "Cut",
          "Paste",      "Copytext",    "Undo",      "MyFind",
          "MyReplace",  "Select_all"},
         {"SimFW", "SimBW", "SimToHere", "SimPanel", "NewFolderSD"}},
        {"not connected, machine mode",
         [](ActionInputs& in) { in.CommStatus = TSparvelComm::ccNotConnected; },
         {"RunP", "PauseP", "StopP", "SPCW"},
         {}},
        {"safe mode, not connected",
         [](ActionInputs& in) {
             // Safe mode without a board keeps editing, simulation, configuration and zeroing,
             // while every action that moves or switches the machine is off.
             in.MachineEnabled = false;
             in.CommStatus = TSparvelComm::ccNotConnected;
         },
         {"Compile", "Configure", "ZeroX", "Simulate"},
         {"RunP", "PauseP", "StopP", "SPCW", "Flood", "HomeBt", "Aux1", "MacroA", "THCbt", "MDI",
          "JogImage", "btJogBp", "StartSD", "CycleA"}},
        // A connected board can be stopped from safe mode.
        {"safe mode, connected",
         [](ActionInputs& in) { in.MachineEnabled = false; },
         {"StopP"},
         {"PauseP", "RunP", "SPCW"}},
        {"not compiled",
         [](ActionInputs& in) { in.CompiledOK = false; },
         {"Compile"},
         {"RunP", "CycleA", "Simulate", "StartHere", "SaveSD"}},
        {"empty program",
         [](ActionInputs& in) {
             // An empty program is also marked not compiled; with nothing to compile even Compile
             // is disabled.
             in.programEmpty = true;
             in.CompiledOK = false;
         },
         {},
         {"Compile"}},
        {"running",
         [](ActionInputs& in) { in.Running = true; },
         {"PauseP", "StopP", "Flood", "Mist", "Cut", "Aux1"},
         {"RunP", "Compile", "Simulate", "SPCW", "SPCCW", "HomeBt", "ZeroX", "Configure", "OpenNC",
          "Paste", "Copytext", "Undo", "MyFind", "MacroA", "StartSD", "RefreshSD", "OpScanner3D",
          "Reopen"}},
        {"running, paused",
         [](ActionInputs& in) {
             // Compared with plain "running", pausing the board re-enables both spindle buttons
             // while RunP stays off.
             in.Running = true;
             in.boardState = csPause;
         },
         {"SPCW", "SPCCW", "PauseP", "StopP"},
         {"RunP", "RefreshSD", "SDTv"}},
        {"homing",
         [](ActionInputs& in) { in.Homing = true; },
         {"StopP", "SPCW", "Flood"},
         {"RunP", "HomeBt", "THCbt", "Copytext", "StartSD", "Compile"}},
        {"simulation on",
         [](ActionInputs& in) { in.SimON = true; },
         {"SimFW", "SimBW", "SimToHere", "SimPanel", "Simulate", "StartHere", "Copytext", "StopP"},
         {"Compile", "RunP", "PauseP", "MDI", "JogImage", "Paste", "MyReplace", "OpScanner3D",
          "THCbt", "NewFile"}},
        {"simulation on, safe mode, connected",
         [](ActionInputs& in) {
             // Compared with "simulation on" alone, leaving machine mode keeps StopP but takes
             // PauseP away.
             in.SimON = true;
             in.MachineEnabled = false;
         },
         {"StopP"},
         {"PauseP"}},
        {"card run",
         [](ActionInputs& in) { in.RunningSD = true; },
         {"StopP", "PauseP", "Compile", "Configure"},
         {"RunP", "SaveSD", "ZeroX", "HomeBt", "MacroA", "THCbt", "StartSD", "RefreshSD", "SDTv"}},
        {"board stopped",
         [](ActionInputs& in) { in.boardState = csStop; },
         {"StopP", "HomeBt"},
         {"RunP", "CycleA", "StartSD"}},
        {"board in paused stop",
         [](ActionInputs& in) { in.boardState = csStopPause; },
         {},
         {"RunP"}},
        {"board on a limit",
         [](ActionInputs& in) { in.boardState = csLimit; },
         {"HomeBt", "RefreshSD"},
         {"RunP", "CycleA", "StartSD"}},
        {"jog page shown",
         [](ActionInputs& in) { in.workPageShown = false; },
         {"JogImage", "MDI", "Compile"},
         {"RunP", "CycleA"}},
        {"scanner window open",
         [](ActionInputs& in) { in.ScannerStatus = ScanPhase::Preparing; },
         {"ZeroX", "MDI", "JogImage", "RunP"},
         {"Compile", "HomeBt", "Configure", "OPForatureTondo", "StartSD", "Save", "Reopen",
          "THCbt"}},
        {"scanning",
         [](ActionInputs& in) { in.ScannerStatus = ScanPhase::Scanning; },
         {"StopP"},
         {"ZeroX", "MDI", "JogImage", "Simulate"}},
        {"editor without focus",
         [](ActionInputs& in) { in.editor.focused = false; },
         {"Select_all"},
         {"Cut", "Copytext", "Paste", "Undo", "MyFind", "MyReplace"}},
        {"editor unmodified, empty",
         [](ActionInputs& in) { in.editor.modified = false, in.editor.lineCount = 0; },
         {"SaveAs"},
         {"Save", "Select_all"}},
        {"options disable zero, set-up, operations",
         [](ActionInputs& in) {
             // All three options are set together; Configure, Maintenance and SetVar stay enabled,
             // so none of the three options covers them.
             in.options.DisableZeroButtons = true;
             in.options.DisableSetup = true;
             in.options.DisableOperations = true;
         },
         {"Configure", "Maintenance", "SetVar"},
         {"ZeroX", "ZeroB", "ToolLib", "CoordSystem", "OPForatureTondo", "OpForatureLineari",
          "OpScanner3D", "TaglioTubi"}},
        {"aux output None",
         [](ActionInputs& in) { in.options.auxOutputChoice[2] = 0; },
         {"Aux2", "Aux4"},
         {"Aux3"}},
        {"aux blocked during runs, idle",
         [](ActionInputs& in) { in.options.AuxDisRun[0] = true; },
         {"Aux1"},
         {}},
        {"aux blocked during runs, card run",
         [](ActionInputs& in) {
             // The idle case above shows AuxDisRun[0] leaves Aux1 usable; only with a card run
             // under way does it disable Aux1, and Aux2 is unaffected.
             in.options.AuxDisRun[0] = true;
             in.RunningSD = true;
         },
         {"Aux2"},
         {"Aux1"}},
        {"macro A disabled",
         [](ActionInputs& in) { in.options.DisableMacro[0] = true; },
         {"MacroB", "MacroC", "MacroD"},
         {"MacroA"}},
        {"SD: root selected",
         [](ActionInputs& in) {
             // With the root selected a new folder can be made and the list refreshed, but nothing
             // can be deleted or started.
             in.sd = {true, true, true, 0, false};
         },
         {"NewFolderSD", "RefreshSD"},
         {"DeleteSD", "StartSD"}},
        {"SD: folder with files",
         [](ActionInputs& in) {
             // The same selection flags with 2 instead of 0 in the fourth field: a new folder is
             // still allowed, deletion is not.
             in.sd = {true, true, true, 2, false};
         },
         {"NewFolderSD"},
         {"DeleteSD"}},
        {"SD: nothing selected",
         [](ActionInputs& in) { in.sd = {}; },
         {"RefreshSD"},
         {"NewFolderSD", "DeleteSD", "StartSD"}},
        {"SD: a file outside the work folder",
         [](ActionInputs& in) { in.sd.isRunFile = false; },
         {"DeleteSD"},
         {"StartSD"}},
        {"SD: board jogging",
         [](ActionInputs& in) { in.boardState = csJogging; },
         {"RefreshSD"},
         {"StartSD"}},
    };
    // ASSERT stops the whole test at the first name missing from the map, so the remaining cases
    // are not run after such a failure.
    for (const Case& c : cases) {
        ActionInputs in = readyMachine();
        c.change(in);
        // Computed once per case; both lists read the same result.
        const auto states = byName(computeActionStates(in));
        for (const char* name : c.enabled) {
            // Without this check states.at would throw for an unknown name; the assertion reports
            // the name instead.
            ASSERT_TRUE(states.count(name)) << name;
            EXPECT_TRUE(states.at(name)) << c.state << ": " << name;
        }
        for (const char* name : c.disabled) {
            ASSERT_TRUE(states.count(name)) << name;
            EXPECT_FALSE(states.at(name)) << c.state << ": " << name;
        }
    }
}

// Only presence is checked here, not whether the action is enabled, so a rule that forgets an
// action fails this test even if the table never names it.
TEST(ActionRules, EveryActionOfTheSixListsHasAnEntry) {
    const auto states = byName(computeActionStates(readyMachine()));
    for (const char* name : {"Compile",
                             "Simulate",
                             "SimFW",
                             "SimBW",
                             "SimToHere",
                             "Cut",
                             "Copytext",
                             "Paste",
                             "Undo",
                             "MyFind",
                             "MyReplace",
                             "StartHere",
                             "Select_all",
                             "OpenNC",
                             "SaveAs",
                             "Save",
                             "NewFile",
                             "SaveSD",
                             "ZeroX",
                             "ZeroY",
                             "ZeroZ",
                             "ZeroA",
                             "ZeroB",
                             "ZeroC",
                             "RunP",
                             "PauseP",
                             "StopP",
                             "SPCW",
                             "SPCCW",
                             "Flood",
                             "Mist",
                             "HomeBt",
                             "Aux1",
                             "Aux2",
                             "Aux3",
                             "Aux4",
                             "Aux5",
                             "Aux6",
                             "Aux7",
                             "Aux8",
                             "CycleA",
                             "MacroA",
                             "MacroB",
                             "MacroC",
                             "MacroD",
                             "THCbt",
                             "Configure",
                             "CoordSystem",
                             "ToolLib",
                             "SetVar",
                             "Maintenance",
                             "OPForatureTondo",
                             "OpForatureLineari",
                             "OpScanner3D",
                             "TaglioTubi",
                             "RefreshSD",
                             "NewFolderSD",
                             "DeleteSD",
                             "StartSD"})
        EXPECT_TRUE(states.count(name)) << name;
}

// ResetHome is true only with ForceHomeEstop set, tool-change mode 2 and the board in csStop or
// csStopPause; an idle or limit board, mode 1 or the option off all give false.
TEST(ActionRules, HomedFlagsResetAfterAnEmergencyStopWithAutomaticToolChange) {
    struct ResetCase {
        bool force;
        int toolChange;
        TControllerStatus board;
        bool reset;
    };
    const ResetCase cases[] = {
        {true, 2, csStop, true},   {true, 2, csStopPause, true}, {true, 2, csIdle, false},
        {true, 2, csLimit, false}, {true, 1, csStop, false},     {false, 2, csStop, false},
    };
    // Each case also starts from readyMachine, so only these three inputs vary.
    for (const ResetCase& c : cases) {
        ActionInputs in = readyMachine();
        in.options.ForceHomeEstop = c.force;
        in.options.toolChangeMode = c.toolChange;
        in.boardState = c.board;
        // Recomputed at every update while the stop lasts, so asked again each time.
        EXPECT_EQ(computeActionStates(in).ResetHome, c.reset)
            << c.force << " " << c.toolChange << " " << static_cast<int>(c.board);
        // A second computation with the same inputs must give the same answer, so the reset
        // request is not consumed by being read once.
        EXPECT_EQ(computeActionStates(in).ResetHome, c.reset);
    }
}

TEST(ActionRules, OptionsComeFromTheConfiguration) {
    ConfigSnapshot config;
    // 13 entries: auxOutputChoice takes indices 4 to 7 (5, 0, 7, 8) and 9 to 12 (0, 3, 0, 6),
    // skipping index 8, whose value 9 must not appear.
    config.OutBitsCombo = {1, 2, 3, 4, 5, 0, 7, 8, 9, 0, 3, 0, 6};
    config.customButtons.AuxDisRun[7] = true;
    config.customButtons.DisableMacro[3] = true;
    config.toolChangeMode = 2;
    const ActionOptions o = ActionOptions::from(config);
    // CBOut8 (the acceleration output) has no button.
    EXPECT_EQ(o.auxOutputChoice, (std::array<int, 8>{5, 0, 7, 8, 0, 3, 0, 6}));
    // Index 7 of AuxDisRun and index 3 of DisableMacro are copied to the same indices, not shifted
    // like the output choices.
    EXPECT_TRUE(o.AuxDisRun[7]);
    EXPECT_TRUE(o.DisableMacro[3]);
    EXPECT_EQ(o.toolChangeMode, 2);
}

// Leaving machine mode is allowed from the ready baseline and refused as soon as any one busy flag
// is set.
TEST(ActionRules, SafeModeIsRefusedWhileTheMachineMovesForTheOperator) {
    ActionInputs in = readyMachine();
    EXPECT_TRUE(CanLeaveMachineMode(in));
    // A pointer to member lets one loop set each flag on its own copy, so every copy has exactly
    // one busy flag.
    for (bool ActionInputs::*flag :
         {&ActionInputs::Running, &ActionInputs::RunningSD, &ActionInputs::Homing}) {
        ActionInputs busy = in;
        busy.*flag = true;
        EXPECT_FALSE(CanLeaveMachineMode(busy));
    }
}

} // namespace
} // namespace sparvel
