/*
 * Holds two tables, each built once on first use and kept for the program's life. commands() lists
 * one record per command: its name, the list it belongs to, a label marked with N_ for
 * translation, a second text for some, a key sequence for some and a flag set for latching ones.
 * placements() lists, for each menu, tool bar, popup and panel, the command names it shows in
 * order, with kSeparator between groups. findPlacement looks a placement up by its name.
 */
#include "ui/main_window/action_table.h"

#include "platform/translation.h"

#include <algorithm>

namespace sparvel {
namespace {

using L = ActionList;

std::vector<Command> makeCommands() {
    // The order here is the order of commands(), and a command may appear in several placements,
    // Compile in three. The last field is true for Simulate, THCbt, the three view toggles,
    // EnableMachine and Aux1 to Aux4.
    std::vector<Command> table = {
        // Program text and simulation.
        {"Compile", L::Iso, N_("Compile"), "", "F9"},
        {"Simulate", L::Iso, N_("Simulate"), "", "", true},
        {"SimFW", L::Iso, N_("FWD one"), "", ""},
        {"SimBW", L::Iso, N_("Back one"), "", ""},
        {"SimToHere", L::Iso, N_("Simulate to here"), "", "F4"},
        {"Cut", L::Iso, N_("Cut"), "", "Ctrl+X"},
        {"Copytext", L::Iso, N_("Copy"), "", "Ctrl+C"},
        {"Paste", L::Iso, N_("Paste"), "", "Ctrl+V"},
        {"Undo", L::Iso, N_("Undo"), "", "Ctrl+Z"},
        {"MyFind", L::Iso, N_("Find"), "", "Ctrl+F"},
        {"MyReplace", L::Iso, N_("Replace"), "", ""},
        {"StartHere", L::Iso, N_("Set Start Block"), "", ""},
        {"Select_all", L::Iso, N_("Select all"), "", "Ctrl+A"},
        // Files.
        {"OpenNC", L::File, N_("Open NC"), "", ""},
        {"SaveAs", L::File, N_("Save as"), "", ""},
        {"Save", L::File, N_("Save"), "", ""},
        {"NewFile", L::File, N_("New"), "", ""},
        {"SaveSD", L::File, N_("Save on SD"), "", ""},
        // The machine.
        {"ZeroX", L::Ctrl, N_("X"), N_("Zero X"), ""},
        {"ZeroY", L::Ctrl, N_("Y"), N_("Zero Y"), ""},
        {"ZeroZ", L::Ctrl, N_("Z"), N_("Zero Z"), ""},
        {"ZeroA", L::Ctrl, N_("A"), N_("Zero A"), ""},
        {"ZeroB", L::Ctrl, N_("B"), N_("Zero B"), ""},
        {"ZeroC", L::Ctrl, N_("C"), N_("Zero C"), ""},
        {"RunP", L::Ctrl, N_("Run"), "", ""},
        {"PauseP", L::Ctrl, N_("Pause"), "", ""},
        {"StopP", L::Ctrl, N_("Stop"), "", ""},
        {"SPCW", L::Ctrl, N_("Spindle CW"), "", ""},
        {"SPCCW", L::Ctrl, N_("Spindle CCW"), "", ""},
        {"Flood", L::Ctrl, N_("Flood"), "", ""},
        {"Mist", L::Ctrl, N_("Mist"), "", ""},
        {"HomeBt", L::Ctrl, N_("Home"), "", ""},
        {"CycleA", L::Ctrl, N_("Working cycle"), "", ""},
        {"MacroA", L::Ctrl, N_("Macro A"), "", ""},
        {"MacroB", L::Ctrl, N_("Macro B"), "", ""},
        {"MacroC", L::Ctrl, N_("Macro C"), "", ""},
        {"MacroD", L::Ctrl, N_("Macro D"), "", ""},
        {"THCbt", L::Ctrl, N_("THC"), "", "", true},
        // Set-up.
        {"Configure", L::Config, N_("Configuration"), "", ""},
        {"CoordSystem", L::Config, N_("Coordinate systems"), N_("System coordinates"), ""},
        {"ToolLib", L::Config, N_("Tool library"), "", ""},
        {"SetVar", L::Config, N_("User variables"), N_("User Variables"), ""},
        {"Maintenance", L::Config, N_("Maintenance"), "", ""},
        // Operations.
        {"OPForatureTondo", L::Op, N_("Circular drilling"), "", ""},
        {"OpForatureLineari", L::Op, N_("Linear drilling"), "", ""},
        {"OpScanner3D", L::Op, N_("3D scanner"), N_("3D Scanner"), ""},
        {"TaglioTubi", L::Op, N_("Taglio Tubi"), "", ""},
        // The card.
        {"RefreshSD", L::SD, N_("Update"), "", ""},
        {"NewFolderSD", L::SD, N_("New Folder"), "", ""},
        {"DeleteSD", L::SD, N_("Delete"), N_("Delete"), ""},
        {"StartSD", L::SD, N_("Start program"), N_("Start program"), ""},
        // Menu items and buttons outside the six lists.
        {"Reopen", L::Other, N_("Reopen"), "", ""},
        {"Exit1", L::Other, N_("Exit"), "", ""},
        {"ShowContouringNodes", L::Other, N_("Show contouring nodes"), "", "", true},
        {"ShowWorkExtents", L::Other, N_("Show work extents"), "", "", true},
        {"FollowTool", L::Other, N_("Follow tool"), "", "", true},
        {"Help1", L::Other, N_("&Help"), "", "F1"},
        {"ProductWeb1", L::Other, N_("Sparvel web"), "", ""},
        {"Checkforupdates1", L::Other, N_("Check for updates"), "", ""},
        {"About1", L::Other, N_("&About"), "", ""},
        {"changelog", L::Other, N_("Changelog"), "", ""},
        {"ViewButton", L::Other, N_("View"), "", ""},
        {"ToolButton35", L::Other, N_("Debug"), "", ""},
        {"EnableMachine", L::Other, N_("Enable/Disable machine"), "", "", true},
        {"ToolButton14", L::Other, N_("Feed finder"), "", ""},
    };
    // Aux1 to Aux8 are appended after the listed commands, each with its own name as label, not
    // passed through N_. i <= 4 sets the flag for Aux1 to Aux4 only, so i = 5 gives Aux5 with the
    // flag false.
    for (int i = 1; i <= 8; ++i) {
        // A static array of literals, so the names it hands out stay valid after the loop.
        static const char* const names[] = {"Aux1", "Aux2", "Aux3", "Aux4",
                                            "Aux5", "Aux6", "Aux7", "Aux8"};
        // The first four are latching buttons on the machine bar.
        table.push_back({names[i - 1], L::Ctrl, names[i - 1], "", "", i <= 4});
    }
    return table;
}

std::vector<Placement> makePlacements() {
    // Every name in these lists is a command from makeCommands. Menus carry a title (the help menu
    // just "?"), while tool bars, the popup and the panels have an empty one.
    const auto S = kSeparator;
    return {
        {"FileMenu", N_("&File"), {"NewFile", "OpenNC", "Reopen", S, "Save", "SaveAs", S, "Exit1"}},
        {"SetupMenu", N_("&Setup"), {"Configure", "CoordSystem", "ToolLib", "Maintenance"}},
        {"ViewMenu", N_("&View"), {"ShowContouringNodes", "ShowWorkExtents", "FollowTool"}},
        {"OperationsMenu",
         N_("&Operations"),
         {"OPForatureTondo", "OpForatureLineari", "OpScanner3D", "CycleA", "TaglioTubi"}},
        {"HelpMenu", "?", {"Help1", "ProductWeb1", "Checkforupdates1", "About1", "changelog"}},
        {"ToolBar1",
         "",
         {"NewFile", "OpenNC", "Save", "SaveSD", S, "Configure", "CoordSystem", "ToolLib", "SetVar",
          S, "Compile", "ViewButton", S, "OpScanner3D", "ToolButton35", "THCbt"}},
        {"MachineToolBar",
         "",
         {"EnableMachine", S, "SPCW", "SPCCW", S, "Flood", "Mist", "HomeBt", S, "Aux1", "Aux2",
          "Aux3", "Aux4", "Aux5", "Aux6", "Aux7", "Aux8", S, "MacroA", "MacroB", "MacroC",
          "MacroD"}},
        {"EditorToolBar",
         "",
         {"Compile", "Simulate", "Cut", "Copytext", "Paste", "Undo", "MyFind", "MyReplace",
          "ToolButton14"}},
        {"EditorPopup",
         "",
         {"Cut", "Copytext", "Paste", "Undo", "Select_all", S, "Compile", "SimToHere",
          "StartHere"}},
        {"SDToolBar", "", {"RefreshSD", "NewFolderSD", "DeleteSD", "StartSD"}},
        {"RunPanel", "", {"RunP", "StopP", "PauseP"}},
        {"ReadoutPanel", "", {"ZeroX", "ZeroY", "ZeroZ", "ZeroA", "ZeroB", "ZeroC"}},
    };
}

} // namespace

const std::vector<Command>& commands() {
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe; the returned reference stays valid until exit.
    static const std::vector<Command> table = makeCommands();
    return table;
}

const std::vector<Placement>& placements() {
    static const std::vector<Placement> table = makePlacements();
    return table;
}

const Placement* findPlacement(std::string_view place) {
    const auto& table = placements();
    // A linear search by place name. The pointer refers into the static table, so it stays valid,
    // and an unknown name gives nullptr.
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const Placement& p) { return p.place == place; });
    return it == table.end() ? nullptr : &*it;
}

} // namespace sparvel
