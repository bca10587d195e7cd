#include "tool_file.h"

#include "platform/text_file.h"

#include "platform/numbers.h"
#include "platform/scan_format.h"
#include "platform/short_string.h"

#include "platform/translation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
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

struct Word {
    std::string_view text;
    size_t end; // position after the word in its line
};

std::vector<Word> words(std::string_view line, size_t most) {
    std::vector<Word> out;
    size_t pos = 0;
    while (out.size() < most) {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (pos == line.size())
            break;
        size_t start = pos;
        while (pos < line.size() && !isBlank(line[pos]))
            ++pos;
        out.push_back({line.substr(start, pos - start), pos});
    }
    return out;
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The diameter is written "%9.3f" and the holder column "%-7d" right after it,
// so in a file this program wrote the two touch ("6.0000" is 6.000 and 0).
// Splits such a word into the diameter and the holder.
bool splitGluedHolder(std::string_view word, std::string_view& diameter, std::string_view& holder) {
    size_t point = word.find('.');
    if (point == std::string_view::npos || word.size() <= point + 4)
        return false;
    if (!allDigits(word.substr(point + 1)))
        return false;
    diameter = word.substr(0, point + 4);
    holder = word.substr(point + 4);
    return true;
}

bool isBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), isBlank);
}

// A line read into `t`, or the reason it is refused.
std::optional<std::string_view> parseToolLine(std::string_view line, TToolEntry& t) {
    std::vector<Word> w = words(line, 5);
    auto integer = [&](size_t i, int32_t& out) {
        const std::optional<int64_t> v = i < w.size() ? parseInt(w[i].text) : std::nullopt;
        if (!v || *v < INT32_MIN || *v > INT32_MAX)
            return false;
        out = static_cast<int32_t>(*v);
        return true;
    };
    // Plain decimals only (no "inf", no "nan", none beyond a double): such a
    // length would reach every offset worked out from it.
    auto real = [](std::string_view text, double& out) {
        const std::optional<double> v = parseDouble(text);
        if (!v || !std::isfinite(*v))
            return false;
        out = *v;
        return true;
    };
    if (!integer(0, t.Slot) || !integer(1, t.ID) || w.size() < 4 || !real(w[2].text, t.length))
        return N_("slot, ID, length and diameter must each be a number");
    size_t commentAt = std::string_view::npos;
    std::string_view diameter, holder;
    if (splitGluedHolder(w[3].text, diameter, holder)) {
        if (real(diameter, t.diameter)) {
            t.units = static_cast<int32_t>(parseInt(holder).value_or(0));
            commentAt = w[3].end;
        }
    } else if (real(w[3].text, t.diameter)) {
        commentAt = w[3].end;
        // A file written by hand may keep the fifth number apart.
        if (w.size() > 4 && allDigits(w[4].text)) {
            t.units = static_cast<int32_t>(parseInt(w[4].text).value_or(0));
            commentAt = w[4].end;
        }
    }
    if (commentAt == std::string_view::npos)
        return N_("slot, ID, length and diameter must each be a number");
    // After the last number, not from a fixed column: a number wider than its
    // column pushes the comment right, and a fixed column would hand it a
    // leading blank on every save.
    std::string_view comment = line.substr(commentAt);
    while (!comment.empty() && isBlank(comment.front()))
        comment.remove_prefix(1);
    t.comment = cutToShortString(comment);
    return std::nullopt;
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
    std::map<int32_t, size_t> slotLines; // slot -> the line that gave it
    for (size_t k = 2; k < lines.size(); ++k) {
        if (parsed.tools.size() == static_cast<size_t>(kMaxTools)) {
            parsed.tooMany = true;
            break;
        }
        // A refused line keeps its place as an empty entry, as a blank one does.
        TToolEntry& t = parsed.tools.emplace_back();
        if (isBlankLine(lines[k]))
            continue;
        std::optional<std::string_view> refusal = parseToolLine(lines[k], t);
        // Tools are found by slot: a second tool in a slot could never be reached.
        if (!refusal && t.Slot != 0 && !slotLines.emplace(t.Slot, k + 1).second)
            refusal = N_("its slot is already given on an earlier line");
        if (refusal) {
            t = TToolEntry{};
            parsed.refused.push_back({k + 1, std::string(*refusal)});
        }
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
