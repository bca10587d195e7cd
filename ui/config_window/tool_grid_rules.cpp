/*
 * Converts between the offsets and tool-library grids' cell texts and the settings behind them,
 * and decides which keys and tool actions are allowed. Reads go through cellOrZero, so an empty
 * cell counts as 0. Any other text that is no number stops the whole read with a CellError at its
 * grid position, and no partial result is handed out. Grid positions count the header row and the
 * name or marker column, so the first data cell is row 1, column 1.
 */
#include "ui/config_window/tool_grid_rules.h"

#include "config/tool_file.h"
#include "platform/numbers.h"

#include <cmath>

namespace sparvel {

// Control keys pass untouched; a paste passes only when the whole clipboard reads as a number, so
// a clipboard holding "1-2" never reaches the cell.
char32_t FilterForFloat(char32_t key, int caret, const std::string& clipboard) {
    switch (key) {
    case kKeyCtrlC:
    case kKeyBackspace:
    case kKeyTab:
    case kKeyEnter:
        return key;
    case kKeyCtrlV:
        return cellNumber(clipboard) ? key : 0;
    default:
        return typedNumberKey(key, caret);
    }
}

std::optional<double> cellNumber(const std::string& text) {
    return readTypedNumber(text);
}

std::string numberEditText(const std::string& cell, int decimals) {
    return formatFixed(cellNumber(cell).value_or(0.0), decimals);
}

const std::array<const char*, kOffsetRows>& offsetRowNames() {
    static const std::array<const char*, kOffsetRows> names{"",
                                                            "G92",
                                                            "G54      (1)",
                                                            "G55      (2)",
                                                            "G56      (3)",
                                                            "G57      (4)",
                                                            "G58      (5)",
                                                            "G59      (6)",
                                                            "G59.1   (7)",
                                                            "G59.2   (8)",
                                                            "G59.3   (9)"};
    return names;
}

const std::array<const char*, kOffsetColumns>& offsetColumnNames() {
    static const std::array<const char*, kOffsetColumns> names{"", "X", "Y", "Z", "A", "B", "C"};
    return names;
}

// Cell row 0 is G92 and row n + 1 is coordinate system n, the grid's own order below its header,
// each value with 3 decimals.
OffsetCells offsetCells(const WorkOffsets& offsets) {
    OffsetCells cells;
    for (int c = 0; c < kAxisCount; ++c) {
        cells[0][c] = formatFixed(offsets.G92Offset[c], 3);
        for (int n = 0; n < kCoordinateSystems; ++n) {
            cells[n + 1][c] = formatFixed(offsets.CSOffsetValues[n][c], 3);
        }
    }
    return cells;
}

namespace {

// Only the empty text differs from cellNumber: the grids read it as 0 instead of refusing it.
std::optional<double> cellOrZero(const std::string& text) {
    if (text.empty()) {
        return 0.0;
    }
    return cellNumber(text);
}

} // namespace

std::optional<CellError> offsetsFromCells(const OffsetCells& cells, const OffsetCells& shown,
                                          std::vector<ParameterValue>& changed) {
    // Gathered apart and moved into changed only after every cell has read, so a refused read
    // leaves the caller's vector untouched.
    std::vector<ParameterValue> next;
    for (int r = 0; r < kOffsetRows - 1; ++r) {
        for (int c = 0; c < kAxisCount; ++c) {
            const std::optional<double> v = cellOrZero(cells[r][c]);
            if (!v) {
                return CellError{r + 1, c + 1, cells[r][c]};
            }
            // The cell's editor writes back "1.2350" for a shown "1.235".
            if (*v == cellOrZero(shown[r][c])) {
                continue;
            }
            next.push_back({r == 0 ? g92Parameter(c) : workOffsetParameter(r, c), *v});
        }
    }
    changed = std::move(next);
    return std::nullopt;
}

std::vector<ToolRow> toolGridRows(const TToolTable& table) {
    std::vector<ToolRow> rows;
    for (const TToolEntry& t : toolRows(table)) {
        rows.push_back({std::to_string(t.Slot), formatFixed(t.length, 3),
                        formatFixed(t.diameter, 3), t.comment, t.units == 1 ? "IN" : "mm", t.ID});
    }
    if (rows.empty()) {
        rows.push_back(blankToolRow());
    }
    return rows;
}

ToolRow blankToolRow() {
    return {"", "", "", "", "mm", 0};
}

ToolRow newToolRow() {
    return {"0", "0", "0", "", "mm", 0};
}

// Slots are compared as texts, so "5" and "05" do not clash, and rows holding "0" never count; the
// outer loop stops one short because the last row has nothing after it to compare.
bool CheckDoubleSlot(const std::vector<ToolRow>& rows) {
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i].slot == "0") {
            continue;
        }
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[i].slot == rows[j].slot) {
                return true;
            }
        }
    }
    return false;
}

ToolRowsResult toolEntries(const std::vector<ToolRow>& rows) {
    ToolRowsResult result;
    for (size_t r = 0; r < rows.size(); ++r) {
        const ToolRow& row = rows[r];
        const int gridRow = static_cast<int>(r) + 1;
        const std::optional<double> slot = cellOrZero(row.slot);
        const std::optional<double> length = cellOrZero(row.length);
        const std::optional<double> diameter = cellOrZero(row.diameter);
        // The slot must be a whole number from 0 to the largest int32_t, so "2.5" or "-3" is
        // refused at column 1 instead of being cut down; only the first bad cell of the first bad
        // row is reported.
        if (!slot || *slot < 0 || *slot > 2147483647.0 || *slot != std::floor(*slot)) {
            result.error = CellError{gridRow, 1, row.slot};
        } else if (!length) {
            result.error = CellError{gridRow, 2, row.length};
        } else if (!diameter) {
            result.error = CellError{gridRow, 3, row.diameter};
        }
        if (result.error) {
            // Entries from earlier rows are dropped so the caller never gets a partial table.
            result.entries.clear();
            return result;
        }
        TToolEntry t;
        t.ID = row.id;
        t.Slot = static_cast<int32_t>(*slot);
        t.length = *length;
        t.diameter = *diameter;
        // The comment keeps at most its first 255 bytes; "IN" is stored as units 1, any other unit
        // text as 0.
        t.comment = row.comment.substr(0, 255);
        t.units = row.unit == "IN" ? 1 : 0;
        result.entries.push_back(std::move(t));
    }
    return result;
}

ToolActionEnabling enabledToolActions(const ToolActionState& s) {
    // Every action needs automatic tool change (mode 2) and a connected, idle, homed and enabled
    // machine. Load and Manual load then need the row's tool to differ from the active one.
    // Measure needs it to be the active one, not 0, with measurement allowed. Active tool 3 with
    // row tool 5 enables Load and Manual load only.
    const bool ready =
        s.toolChangeMode == 2 && s.connected && s.boardIdle && s.xyzHomed && s.machineEnabled;
    const bool other = s.rowTool != s.activeTool;
    return {ready && other, ready && !other && s.rowTool != 0 && !s.disableToolMeasurement,
            ready && other};
}

// Tool 5 gives "T5M6".
std::string ChangeToolLine(int32_t tool) {
    return "T" + std::to_string(tool) + "M6";
}

} // namespace sparvel
