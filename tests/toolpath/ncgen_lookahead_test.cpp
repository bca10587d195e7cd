// Step conversion, speeds, the one-move look-ahead and record routing.

#include "ncgen_fixture.h"

#include <cmath>
#include <limits>

namespace sparvel::testing {
namespace {

// Each case turns X millimetres into steps at the case's resolution. The value is held as a float
// before it is rounded half to even. So 2.5 + 1e-9, which a double would round to 3, becomes
// exactly 2.5 and then 2.
TEST_F(NCGenTest, StepsRoundTiesToEvenAfterReducingToSinglePrecision) {
    struct Case {
        double x, resolution, toolOffset, z;
        int32_t xSteps, zSteps;
    };
    const Case cases[] = {
        {0.25, 2, 0, 0, 0, 0},           // 0.5 -> 0
        {0.75, 2, 0, 0, 2, 0},           // 1.5 -> 2
        {1.25, 2, 0, 0, 2, 0},           // 2.5 -> 2
        {-0.75, 2, 0, 0, -2, 0},         // -1.5 -> -2
        {2.5 + 1e-9, 1, 0, 0, 2, 0},     // nearer 3 in double, exactly 2.5 in single
        {1, 200, 0.0125, 0.0, 200, 2},   // Z carries the tool offset: 2.5 -> 2
        {1, 200, 0.0125, 0.005, 200, 4}, // (0.005 + 0.0125) x 200 = 3.5 -> 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Only X's resolution varies here. Z stays at 200 steps/mm, so Z steps are (z + tool
        // offset) x 200.
        host.config.Axis[0].resolution = c.resolution;
        host.tlo = c.toolOffset;
        // Resolution and tool offset are set before init, which starts a fresh generation for each
        // case.
        init();
        gen.AddTraverse(TNCPosition{}, pos(c.x, 0, c.z), 7, 0);
        // A traverse to a point far from the first target always moves. Its arrival forces the
        // record for the first target out of the look-ahead.
        gen.AddTraverse(TNCPosition{}, pos(100, 100, 100), 8,
                        0); // always a move, so the first is flushed
        const auto records = drain();
        const TSparvelCommand& r = records.front();
        // When the first target rounds onto the start, the first record drained is the second
        // traverse, whose line reference is 8.
        if (c.xSteps == 0 && c.zSteps == 0) {
            // A target that rounds onto the current position is no move at all.
            EXPECT_EQ(r.lref, 8);
            continue;
        }
        EXPECT_EQ(r.x, c.xSteps);
        EXPECT_EQ(r.z, c.zSteps);
    }
}

// X, Y and Z use 200 steps per unit and A and C use 100, so the traverse's X is (1 + 1) x 200 =
// 400 and its C is (6 + 1) x 100 = 700.
TEST_F(NCGenTest, OffsetsAreAddedBeforeConversionToProbesAsToEveryMove) {
    host.tlo = 10;
    init();
    const TNCPosition offset = pos(1, 2, 3, 4, 5, 6);
    gen.AddTraverse(offset, pos(1, 1, 1, 1, 1, 1), 1, 0x3F);
    gen.AddProbeCmd(offset, 0, 0, 0, 0, 5, 100, 2);
    const auto r = drain();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].CMD, TCCommand::cmLinearT);
    EXPECT_EQ(r[0].AxisFlags, 0x3F);
    // The traverse is marked as stopping because the next record is a probe rather than a move
    // that could flow on from it.
    EXPECT_TRUE(r[0].stop);
    EXPECT_EQ(r[0].x, 400);
    EXPECT_EQ(r[0].y, 600);
    EXPECT_EQ(r[0].z, 2800); // (1 + 3 + 10) x 200
    EXPECT_EQ(r[0].a, 500);
    EXPECT_EQ(r[0].c, 700);
    EXPECT_EQ(r[1].CMD, TCCommand::cmProbe);
    EXPECT_EQ(r[1].x, 200);
    EXPECT_EQ(r[1].z, 2600); // (0 + 3 + 10) x 200: the tool offset too
    EXPECT_EQ(r[1].a, 400);
}

// Speed is the steps of the axis that moves furthest, divided by the path time. In the diagonal
// case, 50 mm at 600 mm/min takes 5 s, and Y's 8000 steps give 1600. It is capped by that axis's
// maximum; X's cap is 20000 steps/s.
TEST_F(NCGenTest, FeedSpeedIsTheMainAxisStepsOverThePathTimeWithinAxisMaxima) {
    struct Case {
        const char* name;
        TNCPosition target;
        double feed;
        double yMaxVelocity;
        int32_t speed;
    };
    const Case cases[] = {
        {"X 10 mm at 600 mm/min: 1 s for 2000 steps", pos(10), 600, 6000, 2000},
        {"diagonal 30/40: 5 s, Y is the main axis", pos(30, 40), 600, 6000, 1600},
        {"too fast for X: its maximum", pos(10), 12000, 6000, 20000},
        {"too fast for the slower Y: Y's maximum", pos(30, 40), 60000, 3000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only Y's maximum changes between cases. A Y maximum of 3000 mm/min at 200 steps/mm is
        // 10000 steps/s.
        host.config.Axis[1].MaxVelocity = c.yMaxVelocity;
        init();
        gen.AddLinearFeed(TNCPosition{}, c.target, c.feed, false, 1);
        // Closing routes the single held move, which otherwise waits in the look-ahead.
        gen.CloseNCGen();
        const auto r = drain();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].speed, c.speed);
    }
}

TEST_F(NCGenTest, RotaryOnlyMoveWithoutWorkpieceLengthStillKeepsItsFeed) {
    // B turns about the Y axis through the tool: the workpiece does not move
    // under the tool, yet the move must take the programmed 9 s, not run at
    // B's full speed.
    init();
    // B turns 90 degrees at 100 steps per degree, which is 9000 steps. At 600 per minute, 90 takes
    // 9 s. The false return shows that no earlier move had to be stopped.
    const bool stopped = feed(0, 0, 0, 0, 90, 0, 600);
    gen.CloseNCGen();
    auto r = drain();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].b, 9000);
    EXPECT_EQ(r[0].speed, 1000); // B is the main axis: 9000 steps in 9 s
    EXPECT_FALSE(stopped);

    // Rotation left out of the analysis: the same holds.
    host.config.DisableRotationA = true;
    init();
    feed(0, 10, 0, 0, 0, 0, 600);
    // Only A changes in this move, and A's rotation is left out of the analysis. The move is still
    // timed from its 90 degrees, giving 9000 steps in 9 s.
    feed(0, 10, 0, 90, 0, 0, 600);
    gen.CloseNCGen();
    r = drain();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].speed, 1000);
}

TEST_F(NCGenTest, CollinearMovesFlowAndTheLastStopsAtTheEnd) {
    init();
    // feed returns whether the move already held had to be stopped. With nothing held before, it
    // returns false.
    EXPECT_FALSE(feed(10));
    EXPECT_TRUE(drain().empty()); // held for the look-ahead
    EXPECT_FALSE(feed(20));
    auto r = drain();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].x, 2000);
    EXPECT_FALSE(r[0].stop);
    // Closing returns true here because a held move remained to be routed.
    EXPECT_TRUE(gen.CloseNCGen());
    r = drain();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].x, 4000);
    EXPECT_TRUE(r[0].stop);
    EXPECT_FALSE(gen.CloseNCGen()); // nothing left to route
    EXPECT_TRUE(drain().empty());
}

TEST_F(NCGenTest, ACornerStopsFromTheContouringAngleOn) {
    host.config.Contouring = 90;
    struct Case {
        double turnDeg;
        bool stops;
    };
    for (const Case c : {Case{60, false}, Case{89, false}, Case{90, true}, Case{135, true}}) {
        SCOPED_TRACE(c.turnDeg);
        init();
        feed(10);
        // The second move turns by turnDeg from +X. Its end is 10 mm from (10, 0) in that
        // direction.
        const double t = c.turnDeg * std::acos(-1.0) / 180;
        EXPECT_EQ(feed(10 + 10 * std::cos(t), 10 * std::sin(t)), c.stops);
        const auto r = drain();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].stop, c.stops);
    }
}

TEST_F(NCGenTest, AFeedMoveToTheCurrentPositionProducesNothing) {
    // The board reports 2000 steps, which is X 10 mm. The feed to X 10 therefore has zero length.
    host.board = toIPosition({2000, 0, 0, 0, 0, 0});
    init();
    EXPECT_FALSE(feed(10));
    EXPECT_FALSE(gen.CloseNCGen());
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(gen.IPosition().x, 2000);
}

// Expected order: the held feed is stopped by the traverse and emitted. The traverse goes out at
// once. The next feed is held until the spindle command stops it.
TEST_F(NCGenTest, EveryOtherOperationStopsTheHeldMoveFirst) {
    init();
    feed(10);
    gen.AddTraverse(TNCPosition{}, pos(0), 2, 0);
    feed(10);
    gen.AddSpindleCW(1, 3, 3);
    const auto r = drain();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].CMD, TCCommand::cmLinearF);
    EXPECT_TRUE(r[0].stop);
    EXPECT_EQ(r[1].CMD, TCCommand::cmLinearT);
    EXPECT_TRUE(r[2].stop);
    EXPECT_EQ(r[3].CMD, TCCommand::cmSetSpindleCW);
    EXPECT_EQ(r[3].bits, 1);
    EXPECT_EQ(r[3].mask, 3);
    EXPECT_FALSE(gen.CloseNCGen()); // the held record is the spindle command
}

// A change from 1000 to 1040 is 4 %, so the held move stays held. A change from 1040 to 1100 is
// about 5.8 %, so the held move is emitted with stop set.
TEST_F(NCGenTest, OnlyAFeedChangeOfMoreThanFivePercentEndsThePath) {
    init();
    feed(10, 0, 0, 0, 0, 0, 1000);
    gen.AddFeed(1040, 1000, 2);
    EXPECT_TRUE(drain().empty());
    gen.AddFeed(1100, 1040, 3);
    const auto r = drain();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].stop);
    // After the flush, the feed change itself is the last command.
    EXPECT_EQ(gen.LastCommand().CMD, TCCommand::cmFeed);
    EXPECT_FALSE(gen.CloseNCGen());
}

// Each call's last argument is its line reference. That reference is 1 to 11 in call order, and
// the loop at the end checks it.
TEST_F(NCGenTest, MachineFunctionRecords) {
    init();
    gen.AddDelay(1.5, 1);
    // A delay is stored in milliseconds, so 1.5 s gives 1500. The 2.5 ms delay rounds half to even
    // and gives 2.
    gen.AddDelay(0.0025, 2); // 2.5 ms -> 2
    // The spindle speed of 1200.5 is stored as 1200.
    gen.AddSpindleSpeed(1200.5f, 3);
    gen.AddToolSelect(7, 4);
    gen.AddToolChange(7, 5);
    gen.EndToolChange(7, 6);
    gen.AddInternalCommand(TInternalCMD::ciWaitTool, 7);
    gen.AddSetOrigin(pos(1, 2, 3, 4, 5, 6), 2, 8);
    gen.NCAddDoHome(0x05, 0x01, 1234, 3, 9);
    gen.AddWaitInputCommand(0x10, 0x30, 10);
    gen.AddPause(11);
    const auto r = drain();
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[0].CMD, TCCommand::cmDelay);
    EXPECT_EQ(r[0].speed, 1500);
    EXPECT_EQ(r[1].speed, 2);
    EXPECT_EQ(r[2].CMD, TCCommand::cmSetSpindleSpeed);
    EXPECT_EQ(r[2].speed, 1200);
    EXPECT_EQ(r[3].CMD, TCCommand::cmToolSel);
    EXPECT_EQ(r[3].toolID, 7);
    EXPECT_EQ(r[4].CMD, TCCommand::cmToolChange);
    EXPECT_EQ(r[5].CMD, TCCommand::cmEndToolChange);
    EXPECT_EQ(r[6].ICmd, TInternalCMD::ciWaitTool);
    EXPECT_EQ(r[7].CMD, TCCommand::cmSetOrigin);
    EXPECT_EQ(r[7].Origin.b, 5);
    EXPECT_EQ(r[7].CoSys, 2);
    EXPECT_EQ(gen.CurrOrigin().c, 6);
    EXPECT_EQ(r[8].CMD, TCCommand::cmHome);
    EXPECT_EQ(r[8].bits, 0x05);
    EXPECT_EQ(r[8].probedir, 0x01);
    EXPECT_EQ(r[8].speed, 1234);
    EXPECT_EQ(r[8].maxis, 3);
    EXPECT_EQ(r[9].CMD, TCCommand::cmWaitInput);
    EXPECT_EQ(r[9].mask, 0x30);
    EXPECT_EQ(r[10].CMD, TCCommand::cmPauseProg);
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].lref, static_cast<int32_t>(i + 1));
}

// The wait flag is raised only when a run turns the torch height control off. Enabling it, or
// turning it off in the preview, leaves the flag clear.
TEST_F(NCGenTest, TorchOffDuringARunRaisesTheWaitFlag) {
    struct Case {
        TInterpreterMode mode;
        bool enabled;
        bool flag;
    };
    for (const Case c : {Case{TInterpreterMode::imExecute, false, true},
                         Case{TInterpreterMode::imExecute, true, false},
                         Case{TInterpreterMode::imGraphic, false, false}}) {
        host.mode = c.mode;
        host.thcTurnOff = false;
        init();
        gen.AddEnableTHC(c.enabled, 4);
        EXPECT_EQ(host.thcTurnOff, c.flag);
        // Records are drained only in execute mode. The preview does not queue them.
        if (c.mode == TInterpreterMode::imExecute) {
            const auto r = drain();
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].CMD, TCCommand::cmEnableTHC);
            EXPECT_EQ(r[0].bits, c.enabled ? 1 : 0);
        }
    }
}

TEST_F(NCGenTest, RecordsAreQueuedInARunAndCountedOrWrittenOtherwise) {
    RecordingSink sink;
    gen.setSDCommandSink(&sink);

    // The preview counts each record, here the feed and the pause, without queuing it. No SD file
    // is open, so nothing is written either.
    host.mode = TInterpreterMode::imGraphic;
    init();
    feed(10);
    gen.AddPause(2);
    EXPECT_EQ(host.counted, 2);
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_TRUE(sink.records.empty());

    // With an SD file, each record is both counted and written to the sink. Written records keep
    // their computed speed.
    host.sdFile = true;
    host.counted = 0;
    init();
    feed(10);
    gen.CloseNCGen();
    EXPECT_EQ(host.counted, 1);
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].speed, 2000); // compiled for the card: timed

    // A run queues its records instead. The sink still holds only the one earlier record.
    host.mode = TInterpreterMode::imExecute;
    host.counted = 0;
    init();
    feed(10);
    gen.CloseNCGen();
    EXPECT_EQ(host.counted, 0);
    EXPECT_EQ(queue.count(), 1u);
    EXPECT_EQ(sink.records.size(), 1u);
}

TEST_F(NCGenTest, ARunWithoutMotionEndsWithAnEmptyQueueAndLeftoversAreFreed) {
    init();
    feed(10);
    gen.AddPause(2);
    ASSERT_EQ(queue.count(), 2u);
    // A new init empties the queue of the previous run but keeps the queue in place.
    init();
    EXPECT_TRUE(queue.exists());
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_FALSE(gen.CloseNCGen());
    EXPECT_TRUE(queue.exists());

    // After ClearCommands, later records leave no queue behind.
    gen.ClearCommands(); // the run has ended: records made now go nowhere
    gen.AddPause(3);
    EXPECT_FALSE(queue.exists());
    EXPECT_EQ(queue.count(), 0u);
}

// Every program or line starts from the offset in force on the machine, the
// preview as the run, and follows its own G43s from there; only a run hands an
// offset on, as a record the run thread takes once the board has got so far.
TEST_F(NCGenTest, ProgramsStartFromTheMachinesToolOffsetAndOnlyARunHandsOneOn) {
    host.tlo = 50; // left on the machine by the last run
    for (const TInterpreterMode mode : {TInterpreterMode::imGraphic, TInterpreterMode::imExecute}) {
        SCOPED_TRACE(static_cast<int>(mode));
        host.mode = mode;
        init();
        // The offset of 50 left on the machine applies from the first move. Z -1 gives (-1 + 50) x
        // 200 = 9800 steps.
        gen.AddTraverse(TNCPosition{}, pos(0, 0, -1), 1, 0);
        EXPECT_EQ(gen.IPosition().z, 9800);
        gen.UseToolOffset(5, 2);
        // After G43 with offset 5, Z 1 gives (1 + 5) x 200 = 1200 steps.
        gen.AddTraverse(TNCPosition{}, pos(0, 0, 1), 3, 0);
        EXPECT_EQ(gen.IPosition().z, 1200);
        EXPECT_EQ(host.tlo, 50) << "the machine's offset changes only as the board gets there";
        gen.CloseNCGen();
        std::vector<TCCommand> codes;
        std::vector<double> offsets;
        for (const TSparvelCommand& r : drain()) {
            codes.push_back(r.CMD);
            if (r.CMD == TCCommand::cmUseToolOffset)
                offsets.push_back(r.toolOffset);
        }
        // Only a run passes the new offset on, as a record between the two traverses. The preview
        // emits none.
        if (mode == TInterpreterMode::imExecute) {
            EXPECT_EQ(codes, (std::vector<TCCommand>{TCCommand::cmLinearT,
                                                     TCCommand::cmUseToolOffset,
                                                     TCCommand::cmLinearT}));
            EXPECT_EQ(offsets, std::vector<double>{5});
        } else {
            EXPECT_TRUE(offsets.empty());
        }
    }
}

// NaN, infinity and 1e12 mm are all refused. At 200 steps/mm, 1e12 mm is 2e14 steps, past the
// int32 range. No record is emitted and X stays at 0.
TEST_F(NCGenTest, TargetsThatAreNotNumbersAreRefused) {
    init();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(feed(nan));
    gen.AddTraverse(TNCPosition{}, pos(0, inf), 2, 0);
    gen.AddTraverse(TNCPosition{}, pos(1e12), 3, 0); // beyond the step range
    EXPECT_FALSE(gen.AddProbeCmd(TNCPosition{}, nan, 0, 0, 0, 1, 100, 4));
    EXPECT_FALSE(
        gen.AddArcFeedCW(TNCPosition{}, TNCPosition{}, 10, 0, 0, nan, 0, 600, false, 5, 1));
    gen.CloseNCGen();
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(gen.IPosition().x, 0);
}

} // namespace
} // namespace sparvel::testing
