/*
 * Finds the first line holding M2 or M30 outside a comment. programEndLine cuts the text at each
 * '\n' and passes the line to endsProgram. endsProgram skips "(…)" comments and stops at ';'.
 */
#include "ui_base/session/program_end.h"

#include <cctype>

namespace sparvel {
namespace {

bool endsProgram(std::string_view line) {
    bool inComment = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inComment) {
            // A comment ends at the first ')'; parentheses do not nest here.
            inComment = c != ')';
            continue;
        }
        if (c == '(') {
            inComment = true;
            continue;
        }
        // ';' comments out the rest of the line, so nothing after it counts.
        if (c == ';')
            return false;
        if (c != 'M' && c != 'm')
            continue;
        size_t j = i + 1;
        while (j < line.size() && (line[j] == ' ' || line[j] == '\t'))
            ++j;
        int number = 0;
        size_t digits = 0;
        // The cap stops the number growing: M30000 stops at 3000 with a digit still left, and the
        // test below then rejects it.
        while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])) && number < 1000) {
            number = number * 10 + (line[j] - '0');
            ++digits;
            ++j;
        }
        // M2.5 or M300 are other codes.
        const bool whole = j == line.size() || line[j] != '.';
        // "M02" and "m 30" pass; "M300" fails on its number and "M2.5" fails on the '.'.
        if (digits > 0 && whole && (number == 2 || number == 30) &&
            (j == line.size() || !std::isdigit(static_cast<unsigned char>(line[j]))))
            return true;
    }
    return false;
}

} // namespace

size_t programEndLine(std::string_view text) {
    size_t lineNumber = 1;
    // A last line without '\n' is still scanned, and a trailing '\n' adds no empty line. A '\r'
    // left at the end of a line does not affect the test.
    for (size_t start = 0; start < text.size(); ++lineNumber) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (endsProgram(text.substr(start, end - start)))
            return lineNumber;
        start = end + 1;
    }
    return 0;
}

} // namespace sparvel
