/*
 * Tests DeFormat, a scanf-like reader that fills typed pointers from text and returns how many
 * targets it stored, or -1 when the input ends before any directive.
 */
#include "platform/scan_format.h"

#include <gtest/gtest.h>

using namespace sparvel;

TEST(DeFormat, ToolFileLinePattern) {
    int slot = 0, id = 0, units = 0;
    double length = 0, diameter = 0;
    // Text after the last directive, here the tool's name, is left unread and does not change the
    // count.
    EXPECT_EQ(DeFormat("  3   7  12.500  6.000  0   end mill", "%d %d %lf %lf %d", &slot, &id,
                       &length, &diameter, &units),
              5);
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(id, 7);
    EXPECT_DOUBLE_EQ(length, 12.5);
    EXPECT_DOUBLE_EQ(diameter, 6.0);
    EXPECT_EQ(units, 0);
}

TEST(DeFormat, StopsAtFirstMismatchAndCountsWhatWasStored) {
    int a = -1, b = -1;
    double x = -1;
    std::string s;
    struct Case {
        const char* input;
        int expected;
    };
    EXPECT_EQ(DeFormat("12 abc", "%d %d", &a, &b), 1);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -1);
    // Empty or blank input gives -1, while a mismatch before any store gives 0.
    EXPECT_EQ(DeFormat("", "%d", &a), -1);
    EXPECT_EQ(DeFormat("   ", "%d", &a), -1);
    EXPECT_EQ(DeFormat("x", "%d", &a), 0);
    EXPECT_EQ(DeFormat("P=1.5e2;", "P=%lf;", &x), 1);
    EXPECT_DOUBLE_EQ(x, 150.0);
    EXPECT_EQ(DeFormat("Q=1", "P=%lf", &x), 0);
    // The same target is given twice, so the second store wins.
    EXPECT_EQ(DeFormat("o100 sub", "%s %s", &s, &s), 2);
    EXPECT_EQ(s, "sub");
    EXPECT_EQ(DeFormat("-.5", "%lf", &x), 1);
    EXPECT_DOUBLE_EQ(x, -0.5);
    EXPECT_EQ(DeFormat("5.", "%lf", &x), 1);
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_EQ(DeFormat("12abc", "%d%s", &a, &s), 2);
    EXPECT_EQ(s, "abc");
    // A real read with %d stops at the point, as sscanf does.
    EXPECT_EQ(DeFormat("3.7", "%d", &a), 1);
    EXPECT_EQ(a, 3);
    // Wrong target kind for the directive: nothing stored.
    EXPECT_EQ(DeFormat("3", "%lf", &a), 0);
    // More directives than targets: the scan stops.
    EXPECT_EQ(DeFormat("1 2", "%d %d", &a), 1);
    EXPECT_EQ(DeFormat("100%", "%d%%", &a), 1);
}

TEST(DeFormat, NumbersIgnoreTheProcessLocaleAndSaturate) {
    int a = 0;
    double x = 0;
    // The comma ends the number, so 1,5 reads as 1.
    EXPECT_EQ(DeFormat("1,5", "%lf", &x), 1);
    EXPECT_DOUBLE_EQ(x, 1.0);
    // A value outside the int range is clamped to INT_MAX or INT_MIN.
    EXPECT_EQ(DeFormat("99999999999", "%d", &a), 1);
    EXPECT_EQ(a, 2147483647);
    EXPECT_EQ(DeFormat("-99999999999", "%d", &a), 1);
    EXPECT_EQ(a, -2147483647 - 1);
}
