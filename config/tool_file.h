#pragma once
// The tool table and its file "rs274ngc.tool_default": a header line, an empty
// line, then one tool a line, CR LF line ends, decimal point.

#include "config_types.h"
#include "file_line_refusal.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

using TToolTable = std::array<TToolEntry, kToolTableSize>;

// 255 lines of tools make some tens of kilobytes; one far beyond that, with
// room for long comments and lines past the 255th, is not a tool file and is
// refused unread.
inline constexpr uint64_t kLargestToolFile = uint64_t{16} << 20;

inline constexpr std::string_view kToolFileHeader =
    "POCKET  FMS     TLO     DIAM    HOLDER  TOOL DESCRIPTION";

// One tool as "%-8d%-8d%8.3f%9.3f%-7d%s" of Slot, ID, length, diameter, 0, comment.
std::string formatToolLine(const TToolEntry& tool);
// The whole file for the tools of a table: its non-empty entries 1..255 in
// table order, which are the rows the tool grid shows.
std::string formatToolFile(const TToolTable& table);

struct ParsedToolFile {
    std::vector<TToolEntry> tools; // one per line from the third on
    bool tooMany = false;          // lines beyond the 255th tool were left out
    std::vector<RefusedFileLine> refused;
};
// The first two lines are never parsed. Each further line gives Slot, ID, length,
// diameter and units from its first five numbers (units may be left out) and the
// comment from the text after the fifth number (in a file this program wrote,
// the fifth touches the diameter), cut to 255 characters. A line without the
// four numbers, with a length or diameter that is not finite, or with the slot
// of an earlier line is refused and stays empty, as a blank line does.
ParsedToolFile parseToolFile(std::string_view text);

// The table rebuilt whole from the tools given (entry k + 1 from tools[k]); every
// other entry is emptied. At most 255 tools.
void rebuildToolTable(TToolTable& table, const std::vector<TToolEntry>& tools);

// The non-empty entries 1..255 in table order: the rows of the tool grid.
std::vector<TToolEntry> toolRows(const TToolTable& table);

// True when two rows hold the same slot number; slot 0 (no slot) never counts.
bool hasDuplicateSlot(const std::vector<TToolEntry>& rows);

} // namespace sparvel
