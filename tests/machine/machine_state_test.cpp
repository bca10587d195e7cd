/*
 * Tests MachineState's board lock coCCom and its status record. A BoardCall holds the lock
 * re-entrantly and gives write access to the record. The holder's thread sees its changes at once,
 * while other threads see them only once the call ends. The record is never read half-written, and
 * setCInfo waits for a call in progress. The last test checks the polling step and lock fields in
 * a LogBadExit line.
 */
#include "machine/machine_state.h"

#include "machine/event_log.h"
#include "tests/support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace sparvel {
namespace {

// Nested BoardCalls on one thread take coCCom twice, and the count returns to 0 once both end.
// coCommandQueue is re-entrant too.
TEST(MachineState, BoardLockIsReentrantOnItsOwnThread) {
    MachineState s;
    std::atomic<bool> done{false};
    std::thread t([&] {
        BoardCall outer(s);
        {
            BoardCall inner(s); // would hang here with a plain mutex
            EXPECT_EQ(s.coCCom.RecursionCount(), 2);
        }
        LockGuard<TCriticalSection> queue(s.coCommandQueue);
        LockGuard<TCriticalSection> again(s.coCommandQueue);
        done = true;
    });
    t.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(s.coCCom.RecursionCount(), 0);
}

TEST(MachineState, StatusFilledDuringACallIsPublishedWhenTheCallEnds) {
    MachineState s;
    auto otherThreadSeesX = [&s] {
        int32_t x = -1;
        std::thread([&] { x = s.CInfo().Position.x; }).join();
        return x;
    };
    // Held in an optional so that reset ends the call at a chosen point.
    std::optional<BoardCall> call(std::in_place, s);
    (*call)->Position.x = 1234;
    (*call)->MStatus = TControllerStatus::csExecute;
    EXPECT_EQ(s.CInfo().Position.x, 1234) << "the holder already sees the answer";
    // 0 is the initial record's value, since nothing has been published yet.
    EXPECT_EQ(otherThreadSeesX(), 0) << "others see the last published record";
    call.reset();
    EXPECT_EQ(otherThreadSeesX(), 1234);
    EXPECT_EQ(s.CInfo().MStatus, TControllerStatus::csExecute);
}

// Each call sets every checked field to the same k. A read mixing two calls' values would show
// unequal fields.
TEST(MachineState, ReadersNeverSeeAHalfWrittenStatus) {
    MachineState s;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int32_t k = 1; !stop.load(); ++k) {
            BoardCall call(s);
            call->Position = {k, k, k, k, k, k};
            call->CMDInBuffer = k;
            call->ErrNo = k;
        }
    });
    for (int i = 0; i < 20000; ++i) {
        MVCInfo info = s.CInfo();
        const int32_t k = info.Position.x;
        ASSERT_TRUE(info.Position.y == k && info.Position.c == k && info.CMDInBuffer == k &&
                    info.ErrNo == k)
            << "torn record at " << k;
    }
    stop = true;
    writer.join();
}

TEST(MachineState, SetCInfoWaitsForACallInProgress) {
    MachineState s;
    std::atomic<bool> replaced{false};
    std::thread other;
    {
        BoardCall call(s);
        other = std::thread([&] {
            MVCInfo info{};
            info.ErrNo = 7;
            s.setCInfo(info);
            replaced = true;
        });
        // Once the other thread has asked for the board lock, it waits there.
        EXPECT_TRUE(test_support::eventually([&] { return s.coCCom.LockCount() == 2; }))
            << "the record was set without the board lock";
        EXPECT_FALSE(replaced.load());
        call->ErrNo = 3;
    }
    other.join();
    // The 3 set during the call is published first, and setCInfo's record, applied afterwards,
    // replaces it.
    EXPECT_EQ(s.CInfo().ErrNo, 7);
}

TEST(MachineState, BadExitLineNamesThePollingStepAndTheBoardLock) {
    MachineState s;
    // The folder does not exist, so nothing is written and the line stays queued. The identity
    // translator leaves texts as they are.
    EventLog log("/nonexistent-folder",
                 std::make_shared<FixedLogClock>(LocalDateTime{2026, 5, 1, 8, 0, 0, 0}),
                 [](std::string_view t) { return std::string(t); });
    s.UpdateStatus = TUpdateStatus::usCheckConnection;
    log.LogBadExit(s.UpdateStatus, s.coCCom);
    EXPECT_EQ(log.pendingLines().back(),
              "2026-05-01 08:00:00  Errore in Thread Aggiornamento 5 0 0 0");
}

} // namespace
} // namespace sparvel
