/*
 * Checks the clock used for waits: a VirtualClock whose sleeps only move its count forward, its
 * onSleep hook that lets a test act between polls, elapsedMs across the 32-bit wrap, and a real
 * clock that truly sleeps.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace sparvel;

// Starting at 1000, 13000 sleeps of 2 ms reach 26000 ms elapsed, so the count ends at 27000; the
// real-time bound shows sleepMs only moves the count.
TEST(VirtualClock, LongWaitsTakeNoRealTime) {
    VirtualClock clock(1000);
    auto realStart = std::chrono::steady_clock::now();
    // The firmware update waits 26 s for the board, polling every 2 ms.
    uint32_t start = clock.tickCountMs();
    int polls = 0;
    while (elapsedMs(start, clock.tickCountMs()) < 26000) {
        clock.sleepMs(2);
        ++polls;
    }
    auto real = std::chrono::steady_clock::now() - realStart;
    EXPECT_EQ(polls, 13000);
    EXPECT_EQ(clock.tickCountMs(), 27000u);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(real).count(), 500);
}

TEST(VirtualClock, OnSleepLetsATestActBetweenPolls) {
    VirtualClock clock;
    bool answered = false;
    // The hook sees the new count after each sleep, so it fires at 300, which is after 150 sleeps
    // of 2 ms.
    clock.onSleep = [&](uint32_t now) {
        if (now >= 300)
            answered = true;
    };
    uint32_t start = clock.tickCountMs();
    while (!answered && elapsedMs(start, clock.tickCountMs()) < 500)
        clock.sleepMs(2);
    EXPECT_TRUE(answered);
    EXPECT_EQ(clock.tickCountMs(), 300u);
    EXPECT_EQ(clock.sleepCount(), 150u);
}

TEST(Clock, ElapsedSurvivesTheTickCountWrap) {
    // 0xFFFFFF00 plus 0x200 wraps past zero to 0x100, yet elapsedMs still gives 0x200.
    VirtualClock clock(0xFFFFFF00u);
    uint32_t start = clock.tickCountMs();
    clock.advance(0x200);
    EXPECT_EQ(elapsedMs(start, clock.tickCountMs()), 0x200u);
}

TEST(SteadyClock, MovesForwardAndSleeps) {
    SteadyClock& clock = static_cast<SteadyClock&>(realClock());
    uint32_t start = clock.tickCountMs();
    clock.sleepMs(20);
    // Allows 19 rather than 20 to leave a millisecond of slack in the tick count.
    EXPECT_GE(elapsedMs(start, clock.tickCountMs()), 19u);
}
