#include "tool_file.h"

#include "text_file.h"

#include "platform/numbers.h"
#include "platform/scan_format.h"
#include "platform/short_string.h"

#include <algorithm>
#include <set>

namespace sparvel {

namespace {

std::string padRight(std::string text, size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string padLeft(std::string text, size_t width) {
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the text after the first `count` blank-separated words begins, or npos.
size_t afterWords(std::string_view line, int count) {
    size_t pos = 0;
    for (int w = 0; w < count; ++w) {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (pos == line.size())
            return std::string_view::npos;
        while (pos < line.size() && !isBlank(line[pos]))
            ++pos;
    }
    return pos;
}

TToolEntry parseToolLine(std::string_view line) {
    TToolEntry t;
    int slot = 0, id = 0, units = 0;
    double length = 0, diameter = 0;
    int got = DeFormat(line, "%d %d %lf %lf %d", &slot, &id, &length, &diameter, &units);
    t.Slot = got >= 1 ? slot : 0;
    t.ID = got >= 2 ? id : 0;
    t.length = got >= 3 ? length : 0;
    t.diameter = got >= 4 ? diameter : 0;
    t.units = got >= 5 ? units : 0;
    std::string_view comment;
    size_t start = got == 5 ? afterWords(line, 5) : std::string_view::npos;
    if (start != std::string_view::npos) {
        comment = line.substr(start);
        while (!comment.empty() && isBlank(comment.front()))
            comment.remove_prefix(1);
    } else if (got != 5 && line.size() > 40) {
        // Not a line this program wrote: the comment's column is all we know.
        comment = line.substr(40);
    }
    t.comment = cutToShortString(comment);
    return t;
}

} // namespace

std::string formatToolLine(const TToolEntry& tool) {
    return padRight(std::to_string(tool.Slot), 8) + padRight(std::to_string(tool.ID), 8) +
           padLeft(formatFixed(tool.length, 3), 8) + padLeft(formatFixed(tool.diameter, 3), 9) +
           padRight("0", 7) + tool.comment;
}

std::string formatToolFile(const TToolTable& table) {
    std::string text(kToolFileHeader);
    text += "\r\n\r\n";
    for (const TToolEntry& tool : toolRows(table)) {
        text += formatToolLine(tool);
        text += "\r\n";
    }
    return text;
}

ParsedToolFile parseToolFile(std::string_view text) {
    ParsedToolFile parsed;
    std::vector<std::string_view> lines = splitLines(text);
    for (size_t k = 2; k < lines.size(); ++k) {
        if (parsed.tools.size() == static_cast<size_t>(kMaxTools)) {
            parsed.tooMany = true;
            break;
        }
        parsed.tools.push_back(parseToolLine(lines[k]));
    }
    return parsed;
}

void rebuildToolTable(TToolTable& table, const std::vector<TToolEntry>& tools) {
    table.fill(TToolEntry{});
    size_t n = std::min<size_t>(tools.size(), kMaxTools);
    for (size_t k = 0; k < n; ++k) {
        table[k + 1] = tools[k];
        table[k + 1].comment = cutToShortString(table[k + 1].comment);
    }
}

std::vector<TToolEntry> toolRows(const TToolTable& table) {
    std::vector<TToolEntry> rows;
    for (int e = 1; e <= kLastSearchedTool; ++e)
        if (!ToolEmpty(table[e]))
            rows.push_back(table[e]);
    return rows;
}

bool hasDuplicateSlot(const std::vector<TToolEntry>& rows) {
    std::set<int32_t> seen;
    for (const TToolEntry& row : rows)
        if (row.Slot != 0 && !seen.insert(row.Slot).second)
            return true;
    return false;
}

} // namespace sparvel
