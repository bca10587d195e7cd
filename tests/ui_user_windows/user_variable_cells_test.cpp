// The grids' cell decisions: the check of a typed number against a cell's
// range, the editor's ranges and how values are shown.

#include "ui/dialogs/user_variable_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparvel {
namespace {

TEST(CheckNumEdit, InsideTheRangeTakenOutsideSetToTheNearerEndAndRefused) {
    struct Case {
        std::string text;
        NumEditRange range;
        double value;
        bool valid;
    };
    const std::vector<Case> cases{
        {"5", {0, 10}, 5, true},
        {"10", {0, 10}, 10, true},
        {"11", {0, 10}, 10, false},
        {"-0.5", {0, 10}, 0, false},
        {"123456789", {0, 0}, 123456789, true}, // both ends 0: no limits
        {"-7.25", {0, 0}, -7.25, true},
        {"abc", {0, 10}, 3, false}, // keeps the cell's value
        {"", {0, 0}, 3, false},
        {" 2.5 ", {0, 10}, 2.5, true},
    };
    for (const Case& c : cases) {
        const NumEditResult r = checkNumEdit(c.text, c.range, 3);
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.valid, c.valid) << c.text;
    }
}

TEST(EditorCellRange, DecimalsZeroToFiveAndEachLimitBoundByTheOther) {
    TUserVariable v;
    v.minv = -5;
    v.maxv = 20;
    const std::vector<std::tuple<int, double, double>> cases{
        {kEditorDecimalsColumn, 0, 5},
        {kEditorMaxColumn, -5, 1e9},
        {kEditorMinColumn, -1e9, 20},
        {kEditorDefaultColumn, -5, 20},
    };
    for (const auto& [column, min, max] : cases) {
        const NumEditRange r = editorCellRange(column, v);
        EXPECT_EQ(r.min, min) << column;
        EXPECT_EQ(r.max, max) << column;
    }
    EXPECT_FALSE(checkNumEdit("6", editorCellRange(kEditorDecimalsColumn, v), 0).valid);
    // A definition without limits takes any default.
    EXPECT_TRUE(
        checkNumEdit("1e6", editorCellRange(kEditorDefaultColumn, TUserVariable{}), 0).valid);
}

TEST(FormatVariableValue, FixedWithTheDecimalsExponentBeyondTwelveDigits) {
    EXPECT_EQ(formatVariableValue(2.5, 3), "2.500");
    EXPECT_EQ(formatVariableValue(-1, 0), "-1");
    EXPECT_EQ(formatVariableValue(999999999999.0, 1), "999999999999.0");
    EXPECT_EQ(formatVariableValue(1e12, 2), "1.00E+12");
}

} // namespace
} // namespace sparvel
