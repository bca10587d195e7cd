/*
 * Checks the length-prefixed short string: it keeps at most 255 characters, so index 254 is the
 * last character kept.
 */
#include "platform/short_string.h"

#include <gtest/gtest.h>

using namespace sparvel;

TEST(ShortString, BuildsReadsAndCutsAt255) {
    EXPECT_EQ(toStdString(makeShortString("")), "");
    auto s = makeShortString("Sparvel");
    EXPECT_EQ(s.length, 7);
    EXPECT_EQ(toStdString(s), "Sparvel");
    std::string longText(300, 'x');
    longText[254] = 'y';
    auto cut = makeShortString(longText);
    EXPECT_EQ(cut.length, 255);
    EXPECT_EQ(toStdString(cut).back(), 'y');
    EXPECT_EQ(cutToShortString(longText).size(), 255u);
    EXPECT_EQ(cutToShortString("abc"), "abc");
}
