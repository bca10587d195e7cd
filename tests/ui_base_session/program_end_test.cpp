/*
 * Checks that programEndLine gives the 1-based line of the first M2 or M30 word, or 0 when none
 * counts.
 */
#include "ui_base/session/program_end.h"

#include <gtest/gtest.h>

#include <string>

namespace sparvel {
namespace {

TEST(ProgramEnd, TheFirstM2OrM30OutsideACommentEndsTheProgram) {
    struct Case {
        std::string text;
        size_t line;
    };
    // Lowercase, a space after M and a leading zero still count; words in parentheses or after a
    // semicolon, M300, M20 and M2.5 do not.
    const Case cases[] = {
        {"G0 X1\nM30\n", 2},
        {"G0 X1\r\nG0 X2 m2\r\nM30\r\n", 2},
        {"G0 X1\nM 30", 2},
        {"N10 M02\n", 1},
        {"(M30 at the end)\nG0 X1\n", 0},
        {"G0 X1 ; M30\n", 0},
        {"M300\nM3 S1000\nM20\nM2.5\n", 0},
        {"(a) M30 (b)\n", 1},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programEndLine(c.text), c.line) << c.text;
}

} // namespace
} // namespace sparvel
