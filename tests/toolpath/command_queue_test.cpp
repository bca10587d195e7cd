/*
 * Checks CommandQueue, which shares a caller-owned critical section: records keep their order
 * through wrap and growth, nothing goes in or comes out before create(), a second create() empties
 * it, ClearCommands() removes it, and a producer thread's records reach a polling consumer once
 * each.
 */
#include "platform/critical_section.h"
#include "toolpath/command_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace sparvel {
namespace {

// The line number in lref is the sequence mark each test checks on the way out.
TSparvelCommand record(int32_t line) {
    TSparvelCommand r;
    r.CMD = TCCommand::cmLinearF;
    r.lref = line;
    return r;
}

TEST(CommandQueue, RecordsComeOutInOrderAcrossGrowth) {
    TCriticalSection lock;
    CommandQueue queue(lock);
    queue.create();
    // Interleave pushes and pops so the ring wraps before it grows.
    int32_t next = 0, expected = 0;
    // Each round nets 800 more queued than popped, so 4000 remain after five rounds, which the
    // count check expects.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 1500; ++i)
            ASSERT_TRUE(queue.push(record(next++)));
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(queue.pop()->lref, expected++);
    }
    EXPECT_EQ(queue.count(), static_cast<size_t>(next - expected));
    while (auto r = queue.pop())
        ASSERT_EQ(r->lref, expected++);
    EXPECT_EQ(expected, next);
}

TEST(CommandQueue, WithoutAQueueRecordsAreDroppedAndNothingComesOut) {
    TCriticalSection lock;
    CommandQueue queue(lock);
    EXPECT_FALSE(queue.exists());
    EXPECT_FALSE(queue.push(record(1)));
    EXPECT_FALSE(queue.pop());
    queue.create();
    queue.push(record(1));
    queue.push(record(2));
    queue.create(); // leftovers are freed, the new queue is empty
    EXPECT_TRUE(queue.exists());
    EXPECT_EQ(queue.count(), 0u);
    queue.push(record(3));
    queue.ClearCommands();
    EXPECT_FALSE(queue.exists());
    EXPECT_EQ(queue.count(), 0u);
}

TEST(CommandQueue, AConsumerThreadGetsEveryRecordOnceInOrder) {
    TCriticalSection lock;
    CommandQueue queue(lock);
    queue.create();
    constexpr int32_t kRecords = 100000;
    std::thread producer([&] {
        for (int32_t i = 0; i < kRecords; ++i)
            queue.push(record(i));
    });
    int32_t expected = 0;
    // Polls until every number arrives, since pop comes back empty whenever the consumer outruns
    // the producer.
    while (expected < kRecords) {
        if (auto r = queue.pop()) {
            ASSERT_EQ(r->lref, expected);
            ++expected;
        }
    }
    producer.join();
    EXPECT_EQ(queue.count(), 0u);
}

} // namespace
} // namespace sparvel
