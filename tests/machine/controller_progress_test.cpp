// The records sent during a run: progress, retirement and its effects.

#include "controller_test_support.h"

#include "config/settings/maintenance_counters.h"

#include <thread>

namespace sparvel::test {
namespace {

struct ProgressTest : ControllerFixture {
    // The progress expected from GetProgramProgress is (sent − buffered) × 100 / count; the
    // buffered figure sits in the stored board status.
    void setProgress(int32_t count, int32_t sent, int32_t inBuffer) {
        state.PrgProgress.set(TProgramProgress{count, sent, 0, 0});
        MVCInfo info = state.CInfo();
        info.CMDInBuffer = inBuffer;
        state.setCInfo(info);
    }
    // Queues cmFeed records whose line references count up from firstLine, so CurrentRow shows how
    // far retirement got.
    void queue(int n, int32_t firstLine = 1) {
        for (int i = 0; i < n; ++i) {
            TSparvelCommand cmd;
            cmd.CMD = TCCommand::cmFeed;
            cmd.lref = firstLine + i;
            com.AddCMD(cmd);
        }
    }
};

TEST_F(ProgressTest, ProgressAndRetirementCounts) {
    struct Case {
        int32_t count, sent, inBuffer;
        int queued;
        int32_t progress;
        int32_t left; // records still queued
    };
    // The expected retirement is queued − buffered + 1, capped at what is queued: 120 − 100 + 1 =
    // 21 leaves 99. Progress 400 × 100 / 1000 = 40; 25000000 × 100 exceeds 32 bits yet must give
    // 83. A zero count, or more buffered than sent, gives 0 and retires nothing.
    const Case cases[] = {
        {1000, 500, 100, 120, 40, 99},     // 21 retired
        {1000, 500, 600, 10, 0, 10},       // more buffered than sent: 0, nothing retired
        {1000, 1000, 0, 5, 100, 0},        // all executed: all retired
        {0, 500, 0, 10, 0, 10},            // no program: nothing retired
        {30000000, 25000000, 0, 0, 83, 0}, // 2.5e9 would overflow 32 bits
        {2000000000, 2000000000, 0, 0, 100, 0},
    };
    for (const Case& k : cases) {
        // Each case starts from an empty queue.
        com.ClearCMDQueue();
        queue(k.queued);
        setProgress(k.count, k.sent, k.inBuffer);
        EXPECT_EQ(com.GetProgramProgress(), k.progress) << k.count << " " << k.sent;
        EXPECT_EQ(com.CommandsInBuffer(), k.left) << k.count << " " << k.sent;
    }
}

TEST_F(ProgressTest, CurrentRowIsTheLineOfTheNewestRetiredRecord) {
    queue(10, 101);
    setProgress(100, 10, 6);
    com.GetProgramProgress(); // retires 10 - 6 + 1 = 5
    EXPECT_EQ(com.CurrentRow(), 105);
    EXPECT_EQ(com.CommandsInBuffer(), 5);
    com.ResetCurrentRow();
    EXPECT_EQ(com.CurrentRow(), 0);
}

// A board that stops or meets a limit drops its buffer, and its count falls
// to nothing: what it held was never carried out, and retires neither then
// nor at the end. A run that ended at rest retires all it sent.
TEST_F(ProgressTest, WhatAStoppedBoardDroppedIsNotRetiredWhatAnIdleOneRanIs) {
    for (const TControllerStatus halted :
         {TControllerStatus::csStop, TControllerStatus::csStopPause, TControllerStatus::csLimit}) {
        SCOPED_TRACE(static_cast<int>(halted));
        com.ClearCMDQueue();
        com.ResetCurrentRow();
        state.ActiveTool = 1;
        queue(3, 11);
        TSparvelCommand tool;
        tool.CMD = TCCommand::cmToolSel;
        tool.toolID = 2;
        tool.lref = 14;
        com.AddCMD(tool);
        MVCInfo running = state.CInfo();
        running.MStatus = TControllerStatus::csExecute;
        state.setCInfo(running);
        setProgress(100, 4, 3);
        com.GetProgramProgress(); // retires 4 - 3 + 1 = 2
        EXPECT_EQ(com.CurrentRow(), 12);
        MVCInfo info = state.CInfo();
        // The halted board reports an empty buffer; by the count alone, that would retire
        // everything queued.
        info.MStatus = halted;
        info.CMDInBuffer = 0;
        state.setCInfo(info);
        com.GetProgramProgress();
        EXPECT_EQ(com.CommandsInBuffer(), 2);
        EXPECT_EQ(com.CurrentRow(), 12);
        EXPECT_EQ(state.ActiveTool.load(), 1) << "the tool the board never selected";
    }
    com.RetireAllSent();
    EXPECT_EQ(com.CommandsInBuffer(), 0);
    EXPECT_EQ(com.CurrentRow(), 14);
    EXPECT_EQ(state.ActiveTool.load(), 2);
}

TEST_F(ProgressTest, RetiredRecordsSetToolOriginAndTravel) {
    // 400 steps per unit on X, Y and Z, so travel in steps is divided by 400.
    TMaintenanceCounters counters(folder.str() + "Maintenance.ini",
                                  [] { return AxisValues{400, 400, 400, 1, 1, 1}; });
    counters.NewWork(AxisValues{});
    TControllerCom c{ControllerComContext{state, config, board, host, log, clock, &counters}};

    TSparvelCommand move;
    move.CMD = TCCommand::cmLinearF;
    move.lref = 10;
    move.x = 400;
    c.AddCMD(move);
    TSparvelCommand tool;
    tool.CMD = TCCommand::cmToolSel;
    tool.lref = 11;
    tool.toolID = 5;
    c.AddCMD(tool);
    TSparvelCommand origin;
    origin.CMD = TCCommand::cmSetOrigin;
    origin.lref = 12;
    origin.Origin = TNCPosition{1, 2, 3, 4, 5, 6};
    origin.CoSys = 2;
    c.AddCMD(origin);
    move.CMD = TCCommand::cmLinearT;
    move.lref = 13;
    move.x = 1200;
    move.y = -400;
    c.AddCMD(move);
    move.lref = 14; // still in the board's buffer
    c.AddCMD(move);

    // Records 10 to 13 retire and 14 stays. Progress is (5 − 2) × 100 / 100 = 3.
    setProgress(100, 5, 2); // retires 5 - 2 + 1 = 4
    EXPECT_EQ(c.GetProgramProgress(), 3);
    EXPECT_EQ(c.CurrentRow(), 13);
    EXPECT_EQ(state.ActiveTool.load(), 5);
    ASSERT_EQ(host.origins.size(), 1u);
    EXPECT_EQ(host.origins[0].first.z, 3);
    EXPECT_EQ(host.origins[0].second, 2);
    ASSERT_TRUE(counters.Endwork(false));
    // X travels |400 − 0| + |1200 − 400| = 1200 steps, / 400 = 3; Y travels 400 steps, / 400 = 1.
    EXPECT_DOUBLE_EQ(counters.record(kCounterAxisX).Partial, 3); // 0 -> 400 -> 1200 steps
    EXPECT_DOUBLE_EQ(counters.record(kCounterAxisX + 1).Partial, 1);
}

TEST_F(ProgressTest, RunThreadAppendsWhileTheWindowRetires) {
    constexpr int kRecords = 20000;
    // Count and sent are both 20000 with nothing buffered, so each record may retire as soon as it
    // is queued.
    setProgress(kRecords, kRecords, 0);
    std::thread runThread([this] { queue(kRecords, 1); });
    int32_t lastRow = 0;
    bool ordered = true;
    while (lastRow < kRecords) {
        com.GetProgramProgress();
        const int32_t row = com.CurrentRow();
        ordered = ordered && row >= lastRow;
        lastRow = row;
    }
    runThread.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(com.CommandsInBuffer(), 0);
}

} // namespace
} // namespace sparvel::test
