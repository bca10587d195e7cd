/*
 * Checks the plain rules behind the coordinate and tool grids: which keys a number cell lets
 * through, how a number is shown for editing, how an offsets grid becomes a list of changed
 * parameters, how repeated slots are found, how a tool table becomes rows and back, and when the
 * tool buttons are enabled. Each test calls one free function with plain values and compares what
 * it returns, so no window or board is needed.
 */
#include "ui/config_window/tool_grid_rules.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(ToolGridRulesTest, NumberKeyFilter) {
    // One keystroke: the key, the caret position, the clipboard text (read only for Ctrl+V) and
    // what the filter lets through.
    struct Case {
        char32_t key;
        int caret;
        std::string clipboard;
        char32_t put; // 0: dropped
    };
    // A minus passes at caret 0 or 1 but not at 2, and a comma comes back as a point. Ctrl+V
    // passes only when the clipboard holds a single number: "1,5" passes, but "1,234.5" has two
    // separators and is refused.
    const Case cases[] = {
        {U'5', 0, "", U'5'},
        {U'a', 0, "", 0},
        // A comma is the decimal point; a second separator, or a blank, goes
        // in as typed, so the whole text is refused rather than joined.
        {U',', 1, "", U'.'},
        {U'.', 1, "", U'.'},
        {U' ', 2, "", U' '},
        {U'-', 0, "", U'-'},
        {U'-', 1, "", U'-'},
        {U'-', 2, "", 0},
        {kKeyCtrlV, 0, "12.5", kKeyCtrlV},
        {kKeyCtrlV, 0, "1,5", kKeyCtrlV},
        {kKeyCtrlV, 0, "abc", 0},
        {kKeyCtrlV, 0, "1,234.5", 0},
        {kKeyBackspace, 1, "", kKeyBackspace},
        {kKeyTab, 0, "", kKeyTab},
        {kKeyEnter, 0, "", kKeyEnter},
        {kKeyCtrlC, 0, "", kKeyCtrlC},
    };
    for (const Case& c : cases) {
        // The key is printed as an int, so a failing case shows its key code and caret.
        EXPECT_EQ(FilterForFloat(c.key, c.caret, c.clipboard), c.put)
            << static_cast<int>(c.key) << " at " << c.caret;
    }
}

TEST(ToolGridRulesTest, EditTextHasFourDecimals) {
    // "12.5" is padded to four decimals; text that is not a number, or no text at all, falls back
    // to zero.
    EXPECT_EQ(numberEditText("12.5"), "12.5000");
    EXPECT_EQ(numberEditText("abc"), "0.0000");
    EXPECT_EQ(numberEditText(""), "0.0000");
}

TEST(ToolGridRulesTest, OnlyChangedOffsetsAreTakenAndABadCellIsRefusedWithItsPlace) {
    WorkOffsets o;
    o.G92Offset[0] = 1.25;
    o.CSOffsetValues[1][2] = -3.5;       // G55 Z
    o.CSOffsetValues[0][0] = 1.23456;    // G54 X
    // The shown cells have three decimals, so 1.23456 rounds to "1.235". The cell rows here are
    // G92 in row 0, G54 in row 1 and G55 in row 2.
    const OffsetCells shown = offsetCells(o);
    EXPECT_EQ(shown[0][0], "1.250");
    EXPECT_EQ(shown[2][2], "-3.500");
    EXPECT_EQ(shown[1][0], "1.235");
    // The row names and the active row count drawn rows, one more than the cell index: G55 sits in
    // cell row 2 but in drawn row 3.
    EXPECT_STREQ(offsetRowNames()[3], "G55      (2)");
    EXPECT_EQ(activeOffsetRow(2), 3); // G55 (origin 2) is drawn in row 3

    std::vector<ParameterValue> changed;
    // A grid compared with itself gives no error and no change.
    EXPECT_FALSE(offsetsFromCells(shown, shown, changed));
    EXPECT_TRUE(changed.empty()) << "a grid left as shown changes no offset";

    // An emptied cell counts as 0. A text that parses to the number already shown ("1.2350"
    // against "1.235") is no change, so only the two cells with new numbers come back, each with
    // its new value.
    OffsetCells cells = shown;
    cells[2][2] = "";        // G55 Z emptied: 0
    cells[9][5] = "7";       // G59.3 C
    cells[1][0] = "1.2350";  // G54 X as its editor writes it back: the same number
    cells[0][1] = "0.0000";  // G92 Y: the same number
    EXPECT_FALSE(offsetsFromCells(cells, shown, changed));
    EXPECT_EQ(changed, (std::vector<ParameterValue>{{5243, 0}, {5386, 7}}));

    // Cell [4][1] is reported as row 5, column 2: drawn places, one past the index each way.
    cells[4][1] = "1-2";
    std::vector<ParameterValue> untouched{{1, 1}};
    const auto error = offsetsFromCells(cells, shown, untouched);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->row, 5);
    EXPECT_EQ(error->column, 2);
    // On a refusal the vector keeps what it held before the call.
    EXPECT_EQ(untouched, (std::vector<ParameterValue>{{1, 1}})) << "nothing taken from a refused grid";
}

TEST(ToolGridRulesTest, DuplicateSlots) {
    // Builds one row per slot text. Every other field is the same, so only the slots can differ.
    auto rows = [](std::vector<std::string> slots) {
        std::vector<ToolRow> r;
        for (auto& s : slots) {
            r.push_back({s, "0", "0", "", "mm", 0});
        }
        return r;
    };
    EXPECT_TRUE(CheckDoubleSlot(rows({"1", "2", "2"})));
    EXPECT_FALSE(CheckDoubleSlot(rows({"1", "2", "3"})));
    // A repeated slot "0" is not a duplicate, and a single row has nothing to clash with.
    EXPECT_FALSE(CheckDoubleSlot(rows({"0", "1", "0"})));
    EXPECT_FALSE(CheckDoubleSlot(rows({"1"})));
    // Texts as typed: "01" and "1" are different texts.
    EXPECT_FALSE(CheckDoubleSlot(rows({"01", "1"})));
}

TEST(ToolGridRulesTest, TableToGridAndBack) {
    ConfigSnapshot s;
    // An empty library still shows one blank row, in mm.
    ASSERT_EQ(toolGridRows(s.ToolLibrary).size(), 1u) << "an empty table shows one row";
    EXPECT_EQ(toolGridRows(s.ToolLibrary)[0].unit, "mm") << "the unit its tool is saved in";
    // The tool stored at 3 gives the first row. Its units value 1 shows as "IN", and 0 shows as
    // "mm".
    s.ToolLibrary[3] = {7, 2, 12.5, 6, "End mill", 1};
    s.ToolLibrary[9] = {0, 5, 1, 2, "Drill", 0};
    std::vector<ToolRow> rows = toolGridRows(s.ToolLibrary);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].slot, "2");
    EXPECT_EQ(rows[0].length, "12.500");
    EXPECT_EQ(rows[0].unit, "IN");
    EXPECT_EQ(rows[1].unit, "mm");

    // A new row with an empty length saves a length of 0. The unit switched to "IN" saves as units
    // 1.
    rows.push_back(newToolRow());
    rows[2].slot = "8";
    rows[2].length = "";
    rows[1].unit = "IN";
    ToolRowsResult r = toolEntries(rows);
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].ID, 7) << "the ID stays with its tool";
    EXPECT_EQ(r.entries[1].units, 1) << "the unit chosen is kept";
    EXPECT_DOUBLE_EQ(r.entries[2].length, 0);

    // A lone "-" in the diameter of row index 1 is reported as row 2, column 3, and no entries
    // come back at all.
    rows[1].diameter = "-";
    r = toolEntries(rows);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->row, 2);
    EXPECT_EQ(r.error->column, 3);
    EXPECT_TRUE(r.entries.empty());

    rows[1].diameter = "1";
    rows[0].comment = std::string(300, 'x');
    // The comment is cut to 255 characters.
    EXPECT_EQ(toolEntries(rows).entries[0].comment.size(), 255u);
}

TEST(ToolGridRulesTest, ToolActionEnabling) {
    ToolActionState ready{2, true, true, true, true, 3, 3, false};
    auto is = [](ToolActionEnabling e, bool load, bool measure, bool manual) {
        return e.LoadTool == load && e.MeasureTool == measure && e.ManualLoad == manual;
    };
    // In ready the row's tool is the active one, so only Measure is offered. Tool 4 in the row
    // offers Load and Manual load instead.
    EXPECT_TRUE(is(enabledToolActions(ready), false, true, false));
    ToolActionState other = ready;
    other.rowTool = 4;
    EXPECT_TRUE(is(enabledToolActions(other), true, false, true));
    ToolActionState zero = ready;
    zero.rowTool = zero.activeTool = 0;
    EXPECT_TRUE(is(enabledToolActions(zero), false, false, false));
    ToolActionState noMeasure = ready;
    noMeasure.disableToolMeasurement = true;
    EXPECT_TRUE(is(enabledToolActions(noMeasure), false, false, false));
    // Starting from the state where Load is on, clearing any one of these four flags turns every
    // action off.
    for (bool ToolActionState::*flag :
         {&ToolActionState::connected, &ToolActionState::boardIdle, &ToolActionState::xyzHomed,
          &ToolActionState::machineEnabled}) {
        ToolActionState s = other;
        s.*flag = false;
        EXPECT_TRUE(is(enabledToolActions(s), false, false, false));
    }
    ToolActionState manualMode = other;
    manualMode.toolChangeMode = 1;
    EXPECT_TRUE(is(enabledToolActions(manualMode), false, false, false));
    // Changing to tool 12 sends the line "T12M6".
    EXPECT_EQ(ChangeToolLine(12), "T12M6");
}

} // namespace
} // namespace sparvel
