#include "platform/update_pacer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sparvel;

// A refresh every 50 ms against a 200 ms pacer, as a compile reports its
// lines: the first one shows, then one every interval, and the end always.
TEST(UpdatePacer, ShowsTheFirstThenOnePerIntervalAndAlwaysTheEnd) {
    struct Step {
        uint32_t atMs;
        bool final;
        bool shown;
        uint32_t waitBefore; // waitMs(atMs) asked before due()
    } steps[] = {
        {1000, false, true, 0},  {1050, false, false, 150}, {1150, false, false, 50},
        {1199, false, false, 1}, {1200, false, true, 0},    {1250, false, false, 150},
        {1260, true, true, 140}, {1300, false, false, 160}, {1460, false, true, 0},
    };
    UpdatePacer pacer(200);
    for (const Step& s : steps) {
        EXPECT_EQ(pacer.waitMs(s.atMs), s.waitBefore) << s.atMs;
        EXPECT_EQ(pacer.due(s.atMs, s.final), s.shown) << s.atMs;
    }
}

TEST(UpdatePacer, ResetAndTheTickCountWrap) {
    UpdatePacer pacer(200);
    EXPECT_TRUE(pacer.due(0xFFFFFF00u));
    EXPECT_FALSE(pacer.due(0xFFFFFF80u));
    // 320 ms after the first refresh, across the wrap: past the interval.
    EXPECT_TRUE(pacer.due(0x40u));
    EXPECT_EQ(pacer.waitMs(0x41u), 199u);
    // A new piece of work shows its first refresh at once.
    pacer.reset();
    EXPECT_EQ(pacer.waitMs(0x41u), 0u);
    EXPECT_TRUE(pacer.due(0x41u));
}
