/*
 * Turns a snapshot of the window's state into the enabled state of each main-window action, and
 * lists those states under object names. ActionOptions::from copies the options the rules read out
 * of a config snapshot, and the caller places them in ActionInputs. computeActionStates reads
 * nothing but its argument: it derives a few shared conditions (not busy, still, scan idle,
 * connected) and combines them per action. entries() pairs each state with a name that
 * applyActionStates looks up, so every name must match an object name in the window.
 * CanLeaveMachineMode is a separate test on the same inputs.
 */
#include "ui/panel/action_rules.h"

namespace sparvel {

namespace {

// Output choices behind the aux buttons: CBOut4..CBOut7, then CBOut9..CBOut12
// (CBOut8 is the acceleration output, which has no button).
constexpr std::array<int, 8> kAuxChoice = {4, 5, 6, 7, 9, 10, 11, 12};

} // namespace

ActionOptions ActionOptions::from(const ConfigSnapshot& config) {
    ActionOptions o;
    o.DisableZeroButtons = config.DisableZeroButtons;
    o.DisableSetup = config.DisableSetup;
    o.DisableOperations = config.DisableOperations;
    o.ForceHomeEstop = config.ForceHomeEstop;
    o.toolChangeMode = config.toolChangeMode;
    // Aux button i reads OutBitsCombo at kAuxChoice[i]: Aux4 (i = 3) reads index 7, while Aux5 (i
    // = 4) reads index 9, so index 8 is skipped.
    for (std::size_t i = 0; i < kAuxChoice.size(); ++i)
        o.auxOutputChoice[i] = config.OutBitsCombo[static_cast<std::size_t>(kAuxChoice[i])];
    o.AuxDisRun = config.customButtons.AuxDisRun;
    o.DisableMacro = config.customButtons.DisableMacro;
    return o;
}

bool ActionInputs::InStop() const {
    // csStopPause counts as a stop here, so a board stopped from a pause also blocks Run and can
    // trigger ResetHome.
    return boardState == TControllerStatus::csStop || boardState == TControllerStatus::csStopPause;
}

ActionStates computeActionStates(const ActionInputs& in) {
    using enum TControllerStatus;
    ActionStates s;
    // notBusy differs from still only by SimON: a simulation blocks editing and file commands, but
    // not Simulate, StartHere, Copy, Undo or Find.
    const bool notBusy = !in.SimON && !in.Running && !in.Homing;
    const bool still = !in.Running && !in.Homing; // nothing moves on the operator's behalf
    const bool scanIdle = in.ScannerStatus == ScanPhase::Idle;
    // This also accepts Preparing (the scanner window open, not yet scanning), which keeps
    // zeroing, MDI and jogging usable then; scanIdle accepts Idle only.
    const bool scanIdleOrPreparing = in.ScannerStatus != ScanPhase::Scanning;
    const bool connected = in.CommStatus == TSparvelComm::ccConnected;
    const EditorFacts& ed = in.editor;
    const ActionOptions& opt = in.options;

    // Editor and program
    s.Reopen = notBusy && scanIdle;
    s.Compile = notBusy && scanIdle && !in.programEmpty;
    s.Simulate = in.CompiledOK && still && scanIdle;
    // The step buttons and the simulation panel depend on SimON alone.
    s.SimFW = s.SimBW = s.SimToHere = in.SimON;
    s.StartHere = in.CompiledOK && still;
    s.Cut = ed.canCut && ed.focused;
    s.Paste = ed.canPaste && ed.focused && notBusy;
    s.Copytext = ed.canCopy && ed.focused && still;
    s.Undo = ed.canUndo && ed.focused && still;
    // Needs at least one line, but not focus.
    s.Select_all = ed.lineCount >= 1;
    s.MyFind = ed.focused && still;
    s.MyReplace = ed.focused && notBusy;
    s.SimPanel = in.SimON;

    // Files
    s.NewFile = s.OpenNC = s.SaveAs = notBusy && scanIdle;
    s.Save = notBusy && scanIdle && ed.modified;
    s.SaveSD = notBusy && scanIdle && !in.RunningSD && in.CompiledOK;

    // Machine
    s.Zero.fill(notBusy && !in.RunningSD && !opt.DisableZeroButtons && scanIdleOrPreparing);
    // During a run the spindle buttons stay usable only while the board reports csPause; with
    // Running true and any other board state they are off.
    s.SPCW = s.SPCCW = in.MachineEnabled && (!in.Running || in.boardState == csPause);
    s.Flood = s.Mist = in.MachineEnabled;
    s.HomeBt = notBusy && !in.RunningSD && in.MachineEnabled && scanIdle;
    // A board busy on its own (a jog or a homing from its pendant, a program
    // it runs) is left alone by Run without a word: Run is not offered then.
    // Without a connection a click says why nothing starts.
    const bool boardTakesRun = in.boardState == csIdle || in.boardState == csPause || !connected;
    // Besides the compiled program and an enabled machine, Run needs the Work page shown and no
    // stop or limit report from the board.
    s.RunP = in.CompiledOK && notBusy && !in.RunningSD && in.MachineEnabled && !in.InStop() &&
             in.workPageShown && in.boardState != csLimit && boardTakesRun;
    s.PauseP = !in.SimON && in.MachineEnabled;
    // A connected board can always be stopped: a card run or a homing goes on
    // in safe mode and during a simulation, and Stop is the operator's only
    // way to end it from the window.
    s.StopP = s.PauseP || connected;
    s.MDI = s.jogPad = s.JogButtons = !in.SimON && in.MachineEnabled && scanIdleOrPreparing;
    const bool anyRun = in.Running || in.Homing || in.RunningSD;
    for (std::size_t i = 0; i < s.Aux.size(); ++i)
        s.Aux[i] = in.MachineEnabled && opt.auxOutputChoice[i] > 0 && !(opt.AuxDisRun[i] && anyRun);
    for (std::size_t i = 0; i < s.Macro.size(); ++i)
        s.Macro[i] =
            in.MachineEnabled && !opt.DisableMacro[i] && notBusy && !in.RunningSD && scanIdle;
    s.CycleA = s.RunP;
    // Unlike the other machine controls, THC is not blocked by a program run.
    s.THCbt = !in.SimON && !in.Homing && !in.RunningSD && in.MachineEnabled && scanIdle;

    // Set-up windows and operations
    s.ToolLib = s.CoordSystem = notBusy && !opt.DisableSetup && scanIdle;
    s.Configure = notBusy && scanIdle;
    s.SetVar = notBusy && scanIdle;
    s.Maintenance = s.Configure && scanIdle;
    // The operation windows are blocked by a simulation and a run, but not by a homing.
    s.OPForatureTondo = s.OpForatureLineari = s.OpScanner3D = s.TaglioTubi =
        !in.SimON && !in.Running && !opt.DisableOperations && scanIdle;

    // SD card
    const SdSelection& sd = in.sd;
    // A card run needs a selected run file and a board that reports csIdle.
    s.StartSD = sd.selected && sd.isRunFile && still && scanIdle && in.MachineEnabled &&
                !in.RunningSD && in.boardState == csIdle;
    s.RefreshSD = still && scanIdle && !in.RunningSD && in.boardState != csPause;
    // DeleteSD and NewFolderSD build on RefreshSD; level > 0 keeps the root from being deleted,
    // and hasChildren keeps a non-empty folder from being deleted.
    s.DeleteSD = s.RefreshSD && sd.selected && !sd.hasChildren && sd.level > 0;
    s.NewFolderSD = s.RefreshSD && sd.selected && sd.isFolder;
    s.SDTv = !in.RunningSD && in.boardState != csPause;

    // After an emergency stop an automatic tool changer no longer knows where
    // the machine is: homing must be repeated.
    s.ResetHome = opt.ForceHomeEstop && opt.toolChangeMode == 2 && in.InStop();
    return s;
}

bool CanLeaveMachineMode(const ActionInputs& in) {
    // Ignores simulation and scanning; only moves on the operator's behalf count.
    return !in.Running && !in.RunningSD && !in.Homing;
}

// The fixed list comes first, then Zero, Aux and Macro by index, then six jog button names that
// all share JogButtons; jogPad is listed as "JogImage", and ResetHome has no entry.
std::vector<std::pair<std::string_view, bool>> ActionStates::entries() const {
    static constexpr std::array<std::string_view, 6> zeroNames = {"ZeroX", "ZeroY", "ZeroZ",
                                                                  "ZeroA", "ZeroB", "ZeroC"};
    static constexpr std::array<std::string_view, 8> auxNames = {"Aux1", "Aux2", "Aux3", "Aux4",
                                                                 "Aux5", "Aux6", "Aux7", "Aux8"};
    static constexpr std::array<std::string_view, 4> macroNames = {"MacroA", "MacroB", "MacroC",
                                                                   "MacroD"};
    static constexpr std::array<std::string_view, 6> jogButtonNames = {
        "btJogAm", "btJogAp", "BtJogBm", "btJogBp", "BtJogCm", "btJogCp"};
    std::vector<std::pair<std::string_view, bool>> e = {
        {"Compile", Compile},
        {"Simulate", Simulate},
        {"SimFW", SimFW},
        {"SimBW", SimBW},
        {"SimToHere", SimToHere},
        {"Cut", Cut},
        {"Copytext", Copytext},
        {"Paste", Paste},
        {"Undo", Undo},
        {"MyFind", MyFind},
        {"MyReplace", MyReplace},
        {"StartHere", StartHere},
        {"Select_all", Select_all},
        {"OpenNC", OpenNC},
        {"SaveAs", SaveAs},
        {"Save", Save},
        {"NewFile", NewFile},
        {"SaveSD", SaveSD},
        {"Reopen", Reopen},
        {"RunP", RunP},
        {"PauseP", PauseP},
        {"StopP", StopP},
        {"SPCW", SPCW},
        {"SPCCW", SPCCW},
        {"Flood", Flood},
        {"Mist", Mist},
        {"HomeBt", HomeBt},
        {"CycleA", CycleA},
        {"THCbt", THCbt},
        {"Configure", Configure},
        {"CoordSystem", CoordSystem},
        {"ToolLib", ToolLib},
        {"SetVar", SetVar},
        {"Maintenance", Maintenance},
        {"OPForatureTondo", OPForatureTondo},
        {"OpForatureLineari", OpForatureLineari},
        {"OpScanner3D", OpScanner3D},
        {"TaglioTubi", TaglioTubi},
        {"RefreshSD", RefreshSD},
        {"NewFolderSD", NewFolderSD},
        {"DeleteSD", DeleteSD},
        {"StartSD", StartSD},
        {"SDTv", SDTv},
        {"MDI", MDI},
        {"JogImage", jogPad},
        {"SimPanel", SimPanel},
    };
    for (std::size_t i = 0; i < Zero.size(); ++i)
        e.emplace_back(zeroNames[i], Zero[i]);
    for (std::size_t i = 0; i < Aux.size(); ++i)
        e.emplace_back(auxNames[i], Aux[i]);
    for (std::size_t i = 0; i < Macro.size(); ++i)
        e.emplace_back(macroNames[i], Macro[i]);
    for (std::string_view name : jogButtonNames)
        e.emplace_back(name, JogButtons);
    return e;
}

} // namespace sparvel
