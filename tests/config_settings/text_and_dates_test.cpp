#include "config/settings/ansi_text.h"
#include "config/settings/date_time.h"

#include <gtest/gtest.h>

using namespace sparvel;

TEST(DayCount, CalendarDatesAsStoredInTheFiles) {
    struct Case {
        int y, mo, d, h, mi;
        double expected;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0.0},
        {1900, 1, 1, 0, 0, 2.0},
        {2026, 3, 2, 12, 0, 46083.5},
        {2026, 3, 2, 18, 0, 46083.75},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(dayCountOf(c.y, c.mo, c.d, c.h, c.mi), c.expected) << c.y;
    EXPECT_GT(nowDayCount(), 46000.0);
}

TEST(Cp1252, ConversionBothWays) {
    struct Case {
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"città è", "citt\xE0 \xE8"},
        {"€ 5", "\x80 5"},
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
    }
    // What the code page lacks, and broken sequences, become '?'.
    EXPECT_EQ(utf8ToCp1252("\xE2\x86\x92 \xC3"), "? ?");
    EXPECT_EQ(cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");
}
