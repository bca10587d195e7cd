// Cutter radius compensation: entry moves, corners, arcs and the refusals.

#include <gtest/gtest.h>

#include <cmath>

#include "machine_fixture.h"
#include "platform/numbers.h"

namespace sparvel::interp {
namespace {

using test::Lines;
using test::MachineHarness;

TEST(CutterComp, EntryMoveEndsOnTheTangentAtTheRadiusFromTheProgrammedPoint) {
    MachineHarness h;
    h.calls({"G0 X0 Y10", "F100", "G41 D1", "G1 X10 Y0"});
    const auto& s = h.setup();
    const double ex = s.current_x, ey = s.current_y;
    EXPECT_NEAR(std::hypot(ex - 10, ey - 0), 3.0, 1e-9);
    // Tangent: the radius to the end point is square to the path from the start.
    EXPECT_NEAR((ex - 0) * (ex - 10) + (ey - 10) * (ey - 0), 0.0, 1e-9);
    // Left of the travel from (0, 10) towards (10, 0).
    EXPECT_GT((10 - 0) * (ey - 10) - (0 - 10) * (ex - 0), 0.0);
    EXPECT_EQ(s.program_x, 10.0);
    EXPECT_EQ(s.program_y, 0.0);
}

TEST(CutterComp, EntryCloserThanTheRadiusIsGouging) {
    MachineHarness h;
    EXPECT_EQ(h.result({"F100", "G41 D1", "G1 X2 Y2"}), NCE_CUTTER_GOUGING_WITH_CUTTER_RADIUS_COMP);
    MachineHarness r;
    EXPECT_EQ(r.result({"F100", "G41 D1", "G1 X3"}), NCE_CUTTER_GOUGING_WITH_CUTTER_RADIUS_COMP);
}

TEST(CutterComp, ClockwiseSquareOnTheLeftTurnsAroundEveryOutsideCorner) {
    MachineHarness h;
    int32_t result = 0;
    h.run({"F100", "G0 X0 Y-10", "G41 D1", "G1 X0 Y0"}, result);
    ASSERT_EQ(result, RS274NGC_OK);
    const Lines expected[] = {
        {"0 ARC_FEED(-3.0000, 0.0000, 0.0000, 0.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)",
         "0 STRAIGHT_FEED(-3.0000, 10.0000, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {"0 ARC_FEED(0.0000, 13.0000, 0.0000, 10.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)",
         "0 STRAIGHT_FEED(10.0000, 13.0000, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {"0 ARC_FEED(13.0000, 10.0000, 10.0000, 10.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)",
         "0 STRAIGHT_FEED(13.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)"},
    };
    const char* sides[] = {"G1 X0 Y10", "G1 X10 Y10", "G1 X10 Y0"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(h.calls({sides[i]}), expected[i]) << sides[i];
}

TEST(CutterComp, LeftTurnsOnTheRightTurnAroundTheCorners) {
    MachineHarness h;
    EXPECT_EQ(h.calls({"F100", "G0 X0 Y-20", "G42 D1", "G1 X0 Y-10", "G1 X0 Y0", "G1 X-10 Y0"}),
              (Lines{"0 ARC_FEED(0.0000, 3.0000, 0.0000, 0.0000, 1, 0.0000, 0.0000, 0.0000, "
                     "0.0000)",
                     "0 STRAIGHT_FEED(-10.0000, 3.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}));
    // A right turn puts the tool inside the corner.
    EXPECT_EQ(h.line("G1 X-10 Y10"), NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP);
}

TEST(CutterComp, InwardCornersAreRefusedBeyondTheTolerance) {
    struct Case {
        const char* move;
        int32_t result;
    };
    // After a move along +X with the tool on the left, a left turn is inward.
    // Turning 0.04 rad inward is within the tolerance of 0.05 rad.
    const Case cases[] = {
        {"G1 X20 Y10", NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP},
        {"G1 X20 Y0.4", RS274NGC_OK},
        {"G1 X20 Y0.6", NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP},
        {"G1 X20 Y-0.4", RS274NGC_OK}, // outward
    };
    for (const Case& c : cases) {
        MachineHarness h;
        EXPECT_EQ(h.result({"F100", "G0 X-10 Y-10", "G41 D1", "G1 X0 Y0", "G1 X10 Y0", c.move}),
                  c.result)
            << c.move;
    }
}

TEST(CutterComp, StraightOnWithoutACornerIsOneFeed) {
    MachineHarness h;
    EXPECT_EQ(h.calls({"F100", "G0 X-10 Y-10", "G41 D1", "G1 X0 Y0", "G1 X10 Y0", "G1 X20 Y0"}),
              (Lines{"0 STRAIGHT_FEED(20.0000, 3.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}));
    // A move only along Z keeps the tool where it is.
    EXPECT_EQ(h.calls({"G1 Z-2"}),
              (Lines{"0 STRAIGHT_FEED(20.0000, 3.0000, -2.0000, 0.0000, 0.0000, 0.0000)"}));
    // A rapid is offset the same way, never with a corner arc.
    EXPECT_EQ(h.calls({"G0 X20 Y-10"}),
              (Lines{"0 STRAIGHT_TRAVERSE(0, 23.0000, -10.0000, -2.0000, 0.0000, 0.0000, "
                     "0.0000)"}));
}

TEST(CutterComp, NegativeDiameterSwapsTheSide) {
    MachineHarness left;
    left.calls({"F100", "G0 X-10 Y0", "G41 D3", "G1 X0 Y0"});
    EXPECT_EQ(left.setup().cutter_comp_side, RIGHT);
    EXPECT_EQ(left.setup().cutter_comp_radius, 3.0);
    MachineHarness right;
    right.calls({"F100", "G0 X-10 Y0", "G42 D1", "G1 X0 Y0"});
    EXPECT_NEAR(left.setup().current_x, right.setup().current_x, 1e-12);
    EXPECT_NEAR(left.setup().current_y, right.setup().current_y, 1e-12);
}

TEST(CutterComp, RadiusComesFromTheToolInTheSpindleWithoutD) {
    MachineHarness h;
    h.calls({"T4 M6", "G41"});
    EXPECT_EQ(h.setup().cutter_comp_radius, 30.0);
    EXPECT_EQ(h.setup().tool_table_index, 4);
}

TEST(CutterComp, PlaneAndStateRefusals) {
    struct Case {
        Lines lines;
        int32_t result;
    };
    const Case cases[] = {
        {{"G18", "G41 D1"}, NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_OUT_OF_XY_PLANE},
        {{"G41 D1", "G18"}, NCE_CANNOT_USE_XZ_PLANE_WITH_CUTTER_RADIUS_COMP},
        {{"G41 D1", "G19"}, NCE_CANNOT_USE_YZ_PLANE_WITH_CUTTER_RADIUS_COMP},
        {{"G41 D1", "G41 D1"}, NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_WHEN_ON},
        {{"G41 D1", "G42 D1"}, NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_WHEN_ON},
        {{"F100", "G41 D1", "G38.2 Z-5"}, NCE_CANNOT_PROBE_WITH_CUTTER_RADIUS_COMP_ON},
        {{"G41 D1", "G30"}, NCE_CANNOT_USE_G28_OR_G30_WITH_CUTTER_RADIUS_COMP},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        EXPECT_EQ(h.result(c.lines), c.result) << c.lines.back();
    }
}

TEST(CutterComp, G40MakesTheNextMoveUncompensatedAndForgetsTheProgrammedPoint) {
    MachineHarness h;
    h.calls({"F100", "G0 X-10 Y0", "G41 D1", "G1 X0 Y0", "G40"});
    EXPECT_EQ(h.setup().program_x, UNKNOWN);
    EXPECT_EQ(h.calls({"G1 X5 Y5"}),
              (Lines{"0 STRAIGHT_FEED(5.0000, 5.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}));
    // Switching on again starts with an entry move.
    h.calls({"G41 D1", "G1 X20 Y5"});
    EXPECT_NEAR(std::hypot(h.setup().current_x - 20, h.setup().current_y - 5), 3.0, 1e-9);
}

TEST(CutterComp, EntryArcEndsOffsetFromTheProgrammedEnd) {
    struct Case {
        const char* start;
        const char* side;
        const char* arc;
        double toolX, toolY; // tool centre at the end
    };
    // Arcs of radius 10 about (0, 0): inside the arc the tool starts and ends
    // 3 nearer the centre, outside 3 further.
    const Case cases[] = {
        {"G0 X7 Y0", "G41 D1", "G3 X0 Y10 R10", 0.0, 7.0},
        {"G0 X7 Y0", "G41 D1", "G3 X0 Y10 I-7 J0", 0.0, 7.0},
        {"G0 X13 Y0", "G42 D1", "G3 X0 Y10 R10", 0.0, 13.0},
        {"G0 X7 Y0", "G42 D1", "G2 X0 Y-10 R10", 0.0, -7.0},
        {"G0 X13 Y0", "G41 D1", "G2 X0 Y-10 R10", 0.0, -13.0},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        h.calls({"F100", c.start, c.side, c.arc});
        EXPECT_NEAR(h.setup().current_x, c.toolX, 1e-9) << c.side << " " << c.arc;
        EXPECT_NEAR(h.setup().current_y, c.toolY, 1e-9) << c.side << " " << c.arc;
        EXPECT_EQ(h.setup().program_x, 0.0);
        EXPECT_EQ(std::fabs(h.setup().program_y), 10.0);
    }
}

TEST(CutterComp, EntryArcRefusals) {
    struct Case {
        Lines lines;
        int32_t result;
    };
    const Case cases[] = {
        // Tool radius 30 inside an arc of radius 20.
        {{"F100", "G0 X20 Y0", "G41 D4", "G3 X0 Y40 R20"},
         NCE_TOOL_RADIUS_NOT_LESS_THAN_ARC_RADIUS_WITH_COMP},
        // End point within the tool radius.
        {{"F100", "G0 X0 Y0", "G41 D1", "G3 X2 Y0 R5"}, NCE_CUTTER_GOUGING_WITH_CUTTER_RADIUS_COMP},
        // Centre offsets that do not fit the offset end.
        {{"F100", "G0 X10 Y0", "G41 D1", "G3 X0 Y10 I-10 J0"},
         NCE_RADIUS_TO_END_OF_ARC_DIFFERS_FROM_RADIUS_TO_START},
        {{"F100", "G0 X0 Y0", "G42 D1", "G3 X100 Y0 R10"}, NCE_RADIUS_TOO_SMALL_TO_REACH_END_POINT},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        EXPECT_EQ(h.result(c.lines), c.result) << c.lines.back();
    }
}

TEST(CutterComp, FollowingArcKeepsTheToolAtTheRadius) {
    // Along +X on the left, then an anticlockwise half circle about (10, 10):
    // the tool runs inside it, 3 from the programmed path.
    MachineHarness h;
    EXPECT_EQ(
        h.calls({"F100", "G0 X-10 Y0", "G41 D1", "G1 X0 Y0", "G1 X10 Y0", "G3 X10 Y20 I0 J10"}),
        (Lines{"0 ARC_FEED(10.0000, 17.0000, 10.0000, 10.0000, 1, 0.0000, 0.0000, 0.0000, "
               "0.0000)"}));
    EXPECT_EQ(h.setup().program_y, 20.0);
    // Back along -X from there: the tool leaves the arc tangentially, one feed.
    EXPECT_EQ(h.calls({"G1 X0 Y20"}).size(), 1u);
    EXPECT_NEAR(h.setup().current_x, 0.0, 1e-9);
    EXPECT_NEAR(h.setup().current_y, 17.0, 1e-9);
}

TEST(CutterComp, FollowingArcAfterAConvexCornerStartsWithACornerArc) {
    // Along +X on the right, then a clockwise arc turning right at once: the
    // tool is outside the corner, so it first turns about the corner point.
    MachineHarness h;
    EXPECT_EQ(h.calls({"F100", "G0 X-10 Y0", "G42 D1", "G1 X0 Y0", "G1 X10 Y0", "G2 X20 Y0 I5 J0"}),
              (Lines{"0 ARC_FEED(13.0000, 0.0000, 10.0000, 0.0000, 1, 0.0000, 0.0000, 0.0000, "
                     "0.0000)",
                     "0 ARC_FEED(17.0000, 0.0000, 15.0000, 0.0000, -1, 0.0000, 0.0000, 0.0000, "
                     "0.0000)"}));
}

TEST(CutterComp, ConcaveArcCornerIsRefusedAfterRecordingTheProgrammedEnd) {
    MachineHarness h;
    EXPECT_EQ(
        h.result({"F100", "G0 X-10 Y0", "G41 D1", "G1 X0 Y0", "G1 X10 Y0", "G3 X10 Y20 I-10 J10"}),
        NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP);
    EXPECT_EQ(h.setup().program_x, 10.0);
    EXPECT_EQ(h.setup().program_y, 20.0);
}

TEST(CutterComp, InverseTimeFeedCoversTheCornerArcAndTheLine) {
    MachineHarness h;
    h.calls({"F100", "G0 X0 Y-10", "G41 D1", "G1 X0 Y0", "G1 X0 Y10", "G93"});
    // The corner arc is a quarter of a circle of radius 3, then a line of 10.
    const Lines calls = h.calls({"G1 X10 Y10 F2"});
    ASSERT_EQ(calls.size(), 3u);
    const double length = 3 * PI / 2 + 10;
    EXPECT_EQ(calls[0], "0 SET_FEED_RATE(" + formatFixed(length * 2, 4) + ")");
}

} // namespace
} // namespace sparvel::interp
