// Backlash take-up, arcs, probing, homing and the soft-limit range.

#include "ncgen_fixture.h"

#include <algorithm>
#include <cmath>

namespace sparvel::testing {
namespace {

TEST_F(NCGenTest, AReversalInsertsATakeUpMoveAfterTheStoppedHeldMove) {
    host.config.EnableBacklash = true;
    host.config.Axis[0].Backlash = 0.05; // 10 steps at 200 steps/mm
    host.directions = 0x3F;              // every axis last travelled forwards
    init();
    feed(10);
    feed(20); // same direction: nothing to take up
    feed(5);  // X reverses
    gen.CloseNCGen();
    const auto r = drain();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_FALSE(r[0].stop);
    EXPECT_EQ(r[1].x, 4000);
    EXPECT_TRUE(r[1].stop);
    EXPECT_EQ(r[2].CMD, TCCommand::cmBacklashMove);
    EXPECT_EQ(r[2].x, -10);
    EXPECT_EQ(r[2].y, 0);
    EXPECT_EQ(r[2].speed, 20000);
    EXPECT_EQ(r[2].lref, 1);
    EXPECT_EQ(r[3].x, 1000);
}

TEST_F(NCGenTest, TheFirstMoveTakesUpWhenTheBoardLastMovedTheOtherWay) {
    host.config.EnableBacklash = true;
    host.config.Axis[0].Backlash = 0.05;
    host.directions = 0; // X last moved backwards
    init();
    gen.AddTraverse(TNCPosition{}, pos(10), 3, 0);
    const auto r = drain();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].CMD, TCCommand::cmBacklashMove);
    EXPECT_EQ(r[0].x, 10);
    EXPECT_EQ(r[1].CMD, TCCommand::cmLinearT);
}

TEST_F(NCGenTest, TakeUpRunsAtTheSpeedOfTheAxisWithTheLargestTakeUp) {
    host.config.EnableBacklash = true;
    host.config.Axis[0].Backlash = 0.05;    // 10 steps
    host.config.Axis[1].Backlash = 0.2;     // 40 steps
    host.config.Axis[1].MaxVelocity = 3000; // 10000 steps/s
    host.directions = 0x3F;
    init();
    feed(-1, -1); // both reverse: X -10, Y -40
    const auto r = drain();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].x, -10);
    EXPECT_EQ(r[0].y, -40);
    EXPECT_EQ(r[0].speed, 10000);
}

TEST_F(NCGenTest, NoTakeUpWhenDisabled) {
    host.config.Axis[0].Backlash = 0.05;
    init();
    feed(10);
    feed(0);
    gen.CloseNCGen();
    EXPECT_EQ(drain().size(), 2u);
}

// The preview's count is the number of records the run sends, take-ups
// included, so that the progress of a run reaches 100 % with its last record:
// straight moves, traverses and arcs (whose pieces reverse X and Y).
TEST_F(NCGenTest, ThePreviewCountsTheTakeUpsTheRunSends) {
    host.config.EnableBacklash = true;
    host.config.Axis[0].Backlash = 0.05;
    host.config.Axis[1].Backlash = 0.1;
    host.directions = 0x3F;
    auto program = [&] {
        init();
        gen.AddTraverse(TNCPosition{}, pos(-5, 3), 1, 0);
        feed(20, 3);
        feed(20, -4);
        feed(-5, 8);
        gen.AddArcFeedCCW(TNCPosition{}, pos(15, 8), 5, 8, 0, 0, 0, 600, false, 5, 1);
        gen.AddArcFeedCW(TNCPosition{}, pos(15, 8), 5, 8, 0, 0, 0, 600, false, 6, 1);
        gen.AddTraverse(TNCPosition{}, pos(0, 0), 7, 0);
        gen.CloseNCGen();
    };
    program();
    const auto sent = drain();
    const auto takeUps = std::count_if(sent.begin(), sent.end(), [](const TSparvelCommand& r) {
        return r.CMD == TCCommand::cmBacklashMove;
    });
    ASSERT_GT(takeUps, 4) << "the arcs reverse X and Y";

    host.mode = TInterpreterMode::imGraphic;
    program();
    EXPECT_EQ(host.counted, static_cast<int>(sent.size()));
}

// Arcs small enough that no piece is halved: one record per piece.
TEST_F(NCGenTest, ArcsAreCutIntoPiecesOfAtMost45Degrees) {
    for (int k = 0; k < 3; ++k)
        host.config.Axis[k].resolution = 100000;
    const double r = 0.02; // a 45-degree piece bulges 0.0015 mm
    struct Case {
        const char* name;
        bool clockwise;
        double startDeg, endDeg;
        size_t pieces;
    };
    const Case cases[] = {
        {"quarter clockwise", true, 90, 0, 2},
        {"quarter counter-clockwise", false, 0, 90, 2},
        {"three quarters clockwise", true, 0, 90, 6},
        {"full circle", true, 0, 0, 8},
        {"full circle counter-clockwise", false, 180, 180, 8},
        {"30 degrees", false, 0, 30, 1},
    };
    const double rad = std::acos(-1.0) / 180;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.board =
            toIPosition({static_cast<int32_t>(std::lround(r * std::cos(c.startDeg * rad) * 100000)),
                         static_cast<int32_t>(std::lround(r * std::sin(c.startDeg * rad) * 100000)),
                         0, 0, 0, 0});
        init();
        const TNCPosition start =
            pos(r * std::cos(c.startDeg * rad), r * std::sin(c.startDeg * rad));
        const double e1 = r * std::cos(c.endDeg * rad), e2 = r * std::sin(c.endDeg * rad);
        if (c.clockwise)
            gen.AddArcFeedCW(TNCPosition{}, start, e1, e2, 0, 0, 0, 600, false, 1, 1);
        else
            gen.AddArcFeedCCW(TNCPosition{}, start, e1, e2, 0, 0, 0, 600, false, 1, 1);
        gen.CloseNCGen();
        const auto records = drain();
        EXPECT_EQ(records.size(), c.pieces);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().x, std::lround(e1 * 100000));
        EXPECT_EQ(records.back().y, std::lround(e2 * 100000));
    }
}

TEST_F(NCGenTest, ArcPiecesStayWithinTheChordToleranceAndFlowWithoutStops) {
    for (int k = 0; k < 3; ++k)
        host.config.Axis[k].resolution = 10000;
    host.board = toIPosition({100000, 0, 0, 0, 0, 0});
    init();
    gen.AddArcFeedCCW(TNCPosition{}, pos(10), 10, 0, 0, 0, 0, 600, false, 5, 1);
    gen.CloseNCGen();
    const auto r = drain();
    // Eight 45-degree pieces, each bulging 0.76 mm, halved five times.
    ASSERT_EQ(r.size(), 256u);
    double prevX = 10, prevY = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const double x = r[i].x / 10000.0, y = r[i].y / 10000.0;
        EXPECT_NEAR(std::hypot(x, y), 10, 0.002) << i;
        EXPECT_LT(10 - std::hypot((x + prevX) / 2, (y + prevY) / 2), 0.004) << i;
        EXPECT_EQ(r[i].stop, i + 1 == r.size()) << i;
        EXPECT_EQ(r[i].lref, 5);
        prevX = x;
        prevY = y;
    }
    EXPECT_EQ(r.back().x, 100000);
    EXPECT_EQ(r.back().y, 0);
}

TEST_F(NCGenTest, ArcPlanesMapTheirAxesAndTheThirdAxisAdvancesEvenly) {
    struct Case {
        int32_t plane;
        TNCPosition start, end;
    };
    // A quarter counter-clockwise about the plane's origin, the third axis
    // rising by 4 mm.
    const Case cases[] = {
        {1, pos(10, 0, 0), pos(0, 10, 4)},
        {2, pos(0, 10, 0), pos(4, 0, 10)},
        {3, pos(0, 0, 10), pos(10, 4, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        host.board = toIPosition({static_cast<int32_t>(c.start.x * 200),
                                  static_cast<int32_t>(c.start.y * 200),
                                  static_cast<int32_t>(c.start.z * 200), 0, 0, 0});
        init();
        const double ends[3][3] = {
            {c.end.x, c.end.y, c.end.z}, {c.end.y, c.end.z, c.end.x}, {c.end.z, c.end.x, c.end.y}};
        const auto& e = ends[c.plane - 1];
        gen.AddArcFeedCCW(TNCPosition{}, c.start, e[0], e[1], e[2], 0, 0, 600, false, 1, c.plane);
        gen.CloseNCGen();
        const auto r = drain();
        ASSERT_GT(r.size(), 2u);
        EXPECT_EQ(r.back().x, std::lround(c.end.x * 200));
        EXPECT_EQ(r.back().y, std::lround(c.end.y * 200));
        EXPECT_EQ(r.back().z, std::lround(c.end.z * 200));
        // Halfway through the pieces, the third axis is halfway up.
        const auto& mid = r[r.size() / 2 - 1];
        const int32_t third = c.plane == 1 ? mid.z : c.plane == 2 ? mid.x : mid.y;
        EXPECT_NEAR(third, 400, 2);
    }
}

TEST_F(NCGenTest, ArcPointsLieAboutTheCentreAsHeldInSinglePrecision) {
    // The centre 5.005 is held as the float 5.00500011. About it, the
    // 315-degree point of this half circle is 5.00853586, 5575 steps at 1113
    // steps/mm; about the unrounded double centre it would be 5.00853539,
    // 5574 steps. An optimiser that keeps the double behind the float's
    // conversion moves the point, and the board with it, by a step.
    host.config.Axis[0].resolution = 1113;
    host.board = toIPosition({5 * 1113, 5 * 200, 0, 0, 0, 0});
    init();
    gen.AddArcFeedCCW(TNCPosition{}, pos(5, 5), 5.01, 5, 0, 5.005, 5, 600, false, 1, 1);
    gen.CloseNCGen();
    const auto r = drain();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].x, 5575);
    EXPECT_EQ(r[3].x, std::lround(5.01 * 1113));
}

TEST_F(NCGenTest, ArcsKeepTheRotaryAxesWhereTheyAreWithTheirOffset) {
    const TNCPosition offset = pos(0, 0, 0, 5, 0, 0);
    host.board = toIPosition({2000, 0, 0, 1500, 0, 0});
    init();
    gen.AddArcFeedCCW(offset, pos(10, 0, 0, 10), 0, 10, 0, 0, 0, 600, false, 1, 1);
    gen.CloseNCGen();
    for (const auto& r : drain())
        EXPECT_EQ(r.a, 1500);
}

TEST_F(NCGenTest, ArcSpeedOnSmallRadii) {
    host.config.EnableArcVelOpt = true;
    host.config.MaxArcRadius = 5;
    host.config.MinArcVel = 300;
    struct Case {
        double radius, feed, arcSpeed;
    };
    for (const Case c :
         {Case{2, 1000, 400}, Case{1, 1000, 300}, Case{6, 1000, 1000}, Case{2, 200, 200}}) {
        SCOPED_TRACE(c.radius);
        host.board = toIPosition({static_cast<int32_t>(c.radius * 200), 0, 0, 0, 0, 0});
        init();
        gen.AddArcFeedCCW(TNCPosition{}, pos(c.radius), 0, c.radius, 0, 0, 0, c.feed, false, 1, 1);
        EXPECT_DOUBLE_EQ(gen.CurrentSpeed(), c.arcSpeed);
    }
}

TEST_F(NCGenTest, ASpeedChangeAtAnArcStopsTheMovesAroundIt) {
    // A feed along +X runs tangentially into a counter-clockwise arc about
    // (10, 10): only a speed change can stop the junction.
    struct Case {
        double arcFeed;
        bool stopsBefore;
    };
    for (const Case c : {Case{610, false}, Case{1000, true}}) {
        SCOPED_TRACE(c.arcFeed);
        init();
        feed(10, 0, 0, 0, 0, 0, 600);
        gen.AddArcFeedCCW(TNCPosition{}, pos(10), 20, 10, 0, 10, 10, c.arcFeed, false, 2, 1);
        const auto r = drain();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0].stop, c.stopsBefore);
    }

    // An arc slowed to 400 mm/min by its small radius: the move after it stops
    // the arc's last piece only when its feed differs by more than 5 %.
    host.config.EnableArcVelOpt = true;
    host.config.MaxArcRadius = 5;
    for (const Case c : {Case{420, false}, Case{1000, true}}) {
        SCOPED_TRACE(c.arcFeed);
        init();
        feed(10, 0, 0, 0, 0, 0, 1000);
        gen.AddArcFeedCCW(TNCPosition{}, pos(10), 12, 2, 0, 10, 2, 1000, false, 2, 1);
        drain();
        feed(12, 10, 0, 0, 0, 0, c.arcFeed);
        const auto r = drain();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].stop, c.stopsBefore);
    }
}

TEST_F(NCGenTest, AProbeToTheCurrentPositionIsRefused) {
    host.board = toIPosition({2000, 0, 0, 0, 0, 0});
    init();
    EXPECT_FALSE(gen.AddProbeCmd(TNCPosition{}, 10, 0, 0, 0, 0, 100, 1));
    EXPECT_FALSE(gen.AddProbeCmd(TNCPosition{}, 10, 0, 0, 0, 5, 100, 1));
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(host.counted, 0);
}

TEST_F(NCGenTest, AProbeMovesXYZAAtItsFeedAndLeavesBAndCWhereTheyAre) {
    init();
    feed(0, 0, 0, 0, 5, -3); // B 500, C -300 steps
    gen.AddSpindleCW(1, 1, 2);
    EXPECT_TRUE(gen.AddProbeCmd(TNCPosition{}, 0, 0, -10, 0, 10, 60, 3));
    const auto r = drain();
    ASSERT_EQ(r.size(), 3u);
    const auto& probe = r[2];
    EXPECT_EQ(probe.CMD, TCCommand::cmProbe);
    EXPECT_EQ(probe.z, -2000);
    EXPECT_EQ(probe.b, 500);
    EXPECT_EQ(probe.c, -300);
    EXPECT_EQ(probe.speed, 200);     // 10 mm at 60 mm/min: 2000 steps in 10 s
    EXPECT_EQ(gen.IPosition().z, 0); // the board's report moves it later
    host.board = toIPosition({0, 0, -1500, 0, 500, -300});
    gen.SynchNCPosition();
    EXPECT_EQ(gen.IPosition().z, -1500);

    // Without a usable length the probe is timed by its axis-space length.
    EXPECT_TRUE(gen.AddProbeCmd(TNCPosition{}, 0, 0, -10.5, 0, 0, 60, 4));
    EXPECT_EQ(drain().at(0).speed, 200);
}

TEST_F(NCGenTest, AfterASyncTheNextMoveIsTimedFromWhereTheMachineReallyIs) {
    // A probe towards X -50 trips at X -40. A move back to X -2 covers 38 mm:
    // timed from the point before the probe it would look 2 mm long and run
    // at X's full speed instead of its feed.
    init();
    ASSERT_TRUE(gen.AddProbeCmd(TNCPosition{}, -50, 0, 0, 0, 50, 600, 1));
    host.board = toIPosition({-8000, 0, 0, 0, 0, 0});
    gen.SynchNCPosition();
    feed(-2, 0, 0, 0, 0, 0, 600, 2);
    gen.CloseNCGen();
    const auto r = drain();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].x, -400);
    EXPECT_EQ(r[1].speed, 2000); // 7600 steps in 3.8 s
    EXPECT_DOUBLE_EQ(gen.pathAnalyzer().LastDistance(), 38);
}

TEST_F(NCGenTest, HomingSetsTheHomedAxesToTheirRestingPosition) {
    host.config.Axis[0].HomePosition = -5;
    host.config.Axis[0].HomeVelocity1 = 0; // stays on the switch
    host.config.Axis[1].HomePosition = 100;
    host.config.Axis[1].HomeOffset = 2.5;
    host.config.Axis[1].HomeVelocity1 = 20; // moves off the switch
    host.board = toIPosition({7, 8, 9, 0, 0, 0});
    init();
    gen.NCAddDoHome(0x03, 0, 100, 1, 1);
    EXPECT_EQ(gen.IPosition().x, -1000);
    EXPECT_EQ(gen.IPosition().y, 500);
    EXPECT_EQ(gen.IPosition().z, 9);
}

TEST_F(NCGenTest, SoftLimitsCoverTheWholeReachedRange) {
    host.config.Axis[0].MinLim = -10;
    host.config.Axis[0].MaxLim = 9.998; // 1999.6 steps, not rounded
    struct Case {
        const char* name;
        double x;
        bool rapid;
        bool out;
    };
    const Case cases[] = {
        {"inside", 9.995, false, false},
        {"one step past the exact limit", 10, false, true},
        {"below the lower limit by a rapid", -10.005, true, true},
        {"on the lower limit", -10, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init();
        if (c.rapid)
            gen.AddTraverse(TNCPosition{}, pos(c.x), 1, 0);
        else
            feed(c.x);
        feed(0, 5); // back inside: the range remembers
        EXPECT_EQ(gen.CheckIposLimits(), c.out);
    }
    host.board = toIPosition({0, 0, 0, 0, 0, 0});
    host.config.Axis[3].MinLim = 0;
    host.config.Axis[3].MaxLim = 0;
    host.board.a = 1;
    init();
    EXPECT_TRUE(gen.CheckIposLimits()); // the start position counts too
}

TEST_F(NCGenTest, AMoveBeyondTheStepRangeFailsTheSoftLimitCheck) {
    // Such a move is never sent; the check must not pass the program as if it
    // stayed inside the travel limits.
    host.config.Axis[0].MinLim = -1e12;
    host.config.Axis[0].MaxLim = 1e12;
    init();
    feed(5);
    EXPECT_FALSE(gen.CheckIposLimits());
    feed(1e11);
    feed(1);
    EXPECT_TRUE(gen.CheckIposLimits());
    init(); // a new generation starts clean
    EXPECT_FALSE(gen.CheckIposLimits());
    gen.AddTraverse(TNCPosition{}, pos(-1e11), 1, 0);
    EXPECT_TRUE(gen.CheckIposLimits());
}

TEST_F(NCGenTest, TargetsAndArcsBeyondTheStepRangeAreRefusedWholeAndReported) {
    // 200 steps/mm: the step range ends a little past 1.07e7 mm.
    struct Case {
        const char* name;
        double x, y;   // end
        double cx, cy; // centre; NAN for a straight feed
        bool clockwise;
        bool refused;
    };
    const Case cases[] = {
        {"feed within", 5, 0, NAN, NAN, false, false},
        {"feed beyond", 1e11, 0, NAN, NAN, false, true},
        // A mistyped radius: cut, it would take minutes and gigabytes.
        {"arc of radius 1e13", 2e13, 0, 1e13, 0, true, true},
        {"arc of radius 5e14", 1e15, 0, 5e14, 0, true, true},
        // Both ends within, but the long way round passes beyond.
        {"ends within, sweep beyond", 6e6, -6e6, 6e6, 0, true, true},
        {"ends within, short way", 6e6, -6e6, 6e6, 0, false, false},
        {"small arc", 10, 0, 5, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.config.Axis[0].MinLim = host.config.Axis[1].MinLim = -1e16;
        host.config.Axis[0].MaxLim = host.config.Axis[1].MaxLim = 1e16;
        host.board = TIPosition{};
        init();
        if (std::isnan(c.cx))
            feed(c.x, c.y);
        else if (c.clockwise)
            gen.AddArcFeedCW(TNCPosition{}, pos(0), c.x, c.y, 0, c.cx, c.cy, 600, false, 7, 1);
        else
            gen.AddArcFeedCCW(TNCPosition{}, pos(0), c.x, c.y, 0, c.cx, c.cy, 600, false, 7, 1);
        gen.CloseNCGen();
        EXPECT_EQ(gen.takeStepRangeRefusal(), c.refused);
        EXPECT_FALSE(gen.takeStepRangeRefusal()) << "the note is taken once";
        if (c.refused)
            EXPECT_TRUE(drain().empty()) << "part of a refused move was sent";
        else
            EXPECT_FALSE(drain().empty());
    }
}

TEST_F(NCGenTest, AnAxisAtZeroWithAnUnusableResolutionStillRefusesTheMove) {
    // Zero is zero steps only on an axis whose resolution is a number.
    for (const double resolution : {INFINITY, NAN}) {
        SCOPED_TRACE(resolution);
        host.config.Axis[3].resolution = resolution;
        host.board = TIPosition{};
        init();
        feed(5, 0);
        gen.CloseNCGen();
        EXPECT_TRUE(gen.takeStepRangeRefusal());
        EXPECT_TRUE(drain().empty());
    }
}

} // namespace
} // namespace sparvel::testing
