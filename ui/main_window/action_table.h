#pragma once
// Every command of the main window: its name (the QAction's objectName), the
// list whose enabling rules govern it, its caption and hint (source texts,
// translated when shown), its shortcut and whether it toggles; and where each
// command appears: menus, tool bars, the editor's pop-up menu and the panels.
// Plain data, so that the placement is one table a test can hold against the
// window.

#include <string_view>
#include <vector>

namespace sparvel {

enum class ActionList { Iso, File, Ctrl, Config, Op, SD, Other };

struct Command {
    std::string_view name;
    ActionList list;
    std::string_view caption;
    std::string_view hint;     // empty: the caption
    std::string_view shortcut; // QKeySequence text in the portable form
    bool checkable = false;
};

const std::vector<Command>& commands();

// A place where commands appear, and its items in order. An item is an action
// name, or kSeparator.
struct Placement {
    std::string_view place; // object name of the menu, tool bar or panel
    std::string_view title; // menu title (source text); empty for bars and panels
    std::vector<std::string_view> items;
};

inline constexpr std::string_view kSeparator = "-";

const std::vector<Placement>& placements();
const Placement* findPlacement(std::string_view place);

} // namespace sparvel
