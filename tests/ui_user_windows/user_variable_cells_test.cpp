// The grids' cell decisions: the check of a typed number against a cell's
// range, the editor's ranges and how values are shown.

#include "ui/dialogs/user_variable_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparvel {
namespace {

TEST(CheckNumEdit, TakenInsideTheRangeRefusedOtherwiseWithTheReason) {
    using R = TypedRefusal;
    struct Case {
        std::string text;
        NumEditRange range;
        int decimals;
        R refusal;
        double value; // when taken
    };
    const std::vector<Case> cases{
        {"5", {0, 10}, 3, R::None, 5},
        {"10", {0, 10}, 3, R::None, 10},
        {"11", {0, 10}, 3, R::OutOfRange, 0},
        {"-0.5", {0, 10}, 3, R::OutOfRange, 0},
        {"3,5", {0, 10}, 3, R::None, 3.5}, // a comma is the point
        {"-10,5", {0, 0}, 2, R::None, -10.5},
        {"1.234,5", {0, 0}, 3, R::NotANumber, 0}, // never a thousands separator
        {"123456789", {0, 0}, 0, R::None, 123456789}, // both ends 0: no limits
        {"2000000000", {0, 0}, 0, R::OutOfRange, 0},  // but no more than a limit takes
        {"2.5", {0, 5}, 0, R::TooManyDecimals, 0},
        {"abc", {0, 10}, 3, R::NotANumber, 0},
        {"", {0, 0}, 3, R::Empty, 0},
        {" 2.5 ", {0, 10}, 3, R::None, 2.5},
        {"50", {10, 10}, 3, R::OutOfRange, 0},
    };
    for (const Case& c : cases) {
        const TypedValue r = checkNumEdit(c.text, c.range, c.decimals);
        EXPECT_EQ(r.refusal, c.refusal) << c.text;
        if (r.taken()) {
            EXPECT_EQ(r.value, c.value) << c.text;
        }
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
    EXPECT_FALSE(checkNumEdit("6", editorCellRange(kEditorDecimalsColumn, v), 0).taken());
    // A definition without limits takes any default.
    EXPECT_TRUE(
        checkNumEdit("1000000", editorCellRange(kEditorDefaultColumn, TUserVariable{}), 0).taken());
}

TEST(FormatVariableValue, FixedWithTheDecimalsExponentBeyondTwelveDigits) {
    EXPECT_EQ(formatVariableValue(2.5, 3), "2.500");
    EXPECT_EQ(formatVariableValue(-1, 0), "-1");
    EXPECT_EQ(formatVariableValue(999999999999.0, 1), "999999999999.0");
    EXPECT_EQ(formatVariableValue(1e12, 2), "1.00E+12");
}

} // namespace
} // namespace sparvel
