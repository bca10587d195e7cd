#pragma once
// The rules of the coordinate-systems and tool-library grids, without the
// grids: the number key filter, the cell texts, the duplicate-slot gate, the
// conversion between the grids' texts and the settings, and when the tool
// actions may run.

#include "config/config_snapshot.h"
#include "config/offsets.h"
#include "config/tool_file.h"
#include "config/typed_number.h"
#include "interpreter/canon_types.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sparvel {

// --- number key filter (offset cells, tool length and diameter) -------------
inline constexpr char32_t kKeyCtrlC = 3;
inline constexpr char32_t kKeyBackspace = 8;
inline constexpr char32_t kKeyTab = 9;
inline constexpr char32_t kKeyEnter = 13;
inline constexpr char32_t kKeyCtrlV = 22;

// FilterForFloat: the character a typed key puts into the cell, 0 when it is
// dropped; the program's rule for typed numbers (config/typed_number.h), so a
// comma becomes the point, and a second separator passes to be refused with
// the whole text when the cell is left. Control keys pass as they are; Ctrl+V
// passes when `clipboard` reads as a number. `caret` is the cell editor's
// caret position.
char32_t FilterForFloat(char32_t key, int caret, const std::string& clipboard);

// A cell's number, read as typed numbers are ("1,5" is 1.5); nullopt when the
// text is no number ("", "-", "1-2", "1.2.3").
std::optional<double> cellNumber(const std::string& text);
// The text a number cell offers its editor and shows: `decimals` decimals,
// 0 when the cell holds no number ("0.0000" with 4).
std::string numberEditText(const std::string& cell, int decimals = 4);
// The decimals and range a number cell takes from the operator: its editor's 4
// decimals, and no more than a field without limits takes.
inline constexpr NumberField kNumberCell{4, 0, 0};
// A tool's slot: a whole number, 0 for a row not given a tool yet, up to the
// highest tool a program can select. Typed otherwise ("2,5", "-3") it is
// refused whole, never read as the digits it holds.
inline constexpr NumberField kSlotCell{0, 0, interp::CANON_TOOL_MAX};
// A tool's length: the tool file keeps 3 decimals, and so does the cell, so
// that what is typed is what is kept.
inline constexpr NumberField kLengthCell{3, 0, 0};
// A tool's diameter, which cannot be below 0; 3 decimals as its length.
inline constexpr NumberField kDiameterCell{3, 0, kLargestTypedNumber};

// --- offsets grid -------------------------------------------------------------
inline constexpr int kOffsetRows = 11; // header, G92, G54..G59.3
inline constexpr int kOffsetColumns = 7;
const std::array<const char*, kOffsetRows>& offsetRowNames(); // row 0 is empty
const std::array<const char*, kOffsetColumns>& offsetColumnNames();

using OffsetCells = std::array<std::array<std::string, 6>, kOffsetRows - 1>; // rows 1..10
// UpdateOffsetGrid: G92 in row 1, the systems in rows 2..10, 3 decimals.
OffsetCells offsetCells(const WorkOffsets& offsets);

// A cell that cannot be read back; `row` and `column` are grid positions.
struct CellError {
    int row = 0;
    int column = 0;
    std::string text;
};
// GetOffsetFromGrid: the cells whose number is no longer the one `shown`, as
// the interpreter's parameters; a cell left as shown is not taken, so its offset
// keeps every digit the 3 decimals hide. An empty cell gives 0; a cell that is
// not a number refuses the whole read and names the cell, so no offset is
// taken half-typed.
std::optional<CellError> offsetsFromCells(const OffsetCells& cells, const OffsetCells& shown,
                                          std::vector<ParameterValue>& changed);
// The row whose name is drawn on red: the interpreter's active system.
inline int activeOffsetRow(int originIndex) {
    return originIndex + 1;
}

// --- tool grid ------------------------------------------------------------------
struct ToolRow {
    std::string slot, length, diameter, comment, unit;
    // The entry the row came from, so a save keeps its ID; 0 for a new row.
    int32_t id = 0;
};
// UpdateToolLibrary: the non-empty entries in table order; one blank row when
// there are none, showing the unit its tool is saved in.
std::vector<ToolRow> toolGridRows(const TToolTable& table);
// The row of an empty table, to type the first tool into.
ToolRow blankToolRow();
// addToolClick.
ToolRow newToolRow();
// CheckDoubleSlot: two rows hold the same slot text other than "0".
bool CheckDoubleSlot(const std::vector<ToolRow>& rows);
// ConfirmTools: the rows as table entries, in grid order. A cell that is not
// a number is refused with its grid position (rows count from 1 below the
// header); an empty cell gives 0.
struct ToolRowsResult {
    std::vector<TToolEntry> entries;
    std::optional<CellError> error;
};
ToolRowsResult toolEntries(const std::vector<ToolRow>& rows);

// --- tool actions -----------------------------------------------------------------
struct ToolActionState {
    int toolChangeMode = 0; // toolChangeMode: 2 automatic
    bool connected = false;
    bool boardIdle = false;
    bool xyzHomed = false;
    bool machineEnabled = false;
    int32_t activeTool = 0;
    int32_t rowTool = 0; // the slot of the grid's current row
    bool disableToolMeasurement = false;
};
struct ToolActionEnabling {
    bool LoadTool = false;
    bool MeasureTool = false;
    bool ManualLoad = false;
};
ToolActionEnabling enabledToolActions(const ToolActionState& s);
// The MDI line of "Load Tool".
std::string ChangeToolLine(int32_t tool);

} // namespace sparvel
