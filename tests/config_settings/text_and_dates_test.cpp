/*
 * Tests of the date and text helpers behind the settings files. Day counts start at 1899-12-30,
 * with the time of day as a fraction. Text converts between UTF-8 and the Windows-1252 code page,
 * in a lossy form that writes '?' and an exact form that reports failure, and a check tells
 * well-formed UTF-8 from broken input.
 */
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
    // 0x81 has no character in Windows-1252, so it becomes U+FFFD, the replacement character.
    EXPECT_EQ(cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");
}

TEST(Cp1252, ExactFormsGiveEveryByteBack) {
    std::string every;
    for (int b = 1; b < 256; ++b)
        every += static_cast<char>(b);
    // Bytes the lossy form cannot map also come back here, since every byte from 1 to 255 must
    // survive the round trip.
    const std::string utf8 = cp1252ToUtf8Exact(every);
    EXPECT_TRUE(isUtf8(utf8));
    EXPECT_EQ(utf8ToCp1252Exact(utf8), every);
    EXPECT_EQ(cp1252ToUtf8Exact("(\xE0 \xB0 \x80)"), "(\xC3\xA0 \xC2\xB0 \xE2\x82\xAC)");
    // A character the code page lacks is no '?': the caller must choose.
    EXPECT_EQ(utf8ToCp1252Exact("\xE2\x86\x92"), std::nullopt);
    EXPECT_EQ(utf8ToCp1252Exact("\xC3"), std::nullopt);
}

TEST(Utf8, WellFormedOrNot) {
    for (const char* good : {"", "G0 X1", "citt\xC3\xA0", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"})
        EXPECT_TRUE(isUtf8(good)) << good;
    // These are rejected: a lone Latin-1 byte, a truncated lead byte, an overlong slash, an
    // encoded surrogate, a missing last byte, and 0xFF.
    for (const char* bad : {"citt\xE0", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xFF"})
        EXPECT_FALSE(isUtf8(bad)) << bad;
}
