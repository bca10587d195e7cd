// Canned cycles: the hole sequences, retract modes, repeats, incremental mode,
// the three planes, remembered values and the refusals.

#include <gtest/gtest.h>

#include "machine_fixture.h"

namespace sparvel::interp {
namespace {

using test::Lines;
using test::MachineHarness;

// Builds the trace line expected for a rapid to (x, y, z), printed to four decimals. The argument
// before x and the three after z are fixed at zero, so it only fits moves that leave those at
// zero.
std::string traverse(double x, double y, double z) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "0 STRAIGHT_TRAVERSE(0, %.4f, %.4f, %.4f, 0.0000, 0.0000, 0.0000)", x, y, z);
    return text;
}

// This is the feed counterpart of traverse. The recorded STRAIGHT_FEED has no argument before x.
std::string feed(double x, double y, double z) {
    char text[128];
    std::snprintf(text, sizeof text, "0 STRAIGHT_FEED(%.4f, %.4f, %.4f, 0.0000, 0.0000, 0.0000)", x,
                  y, z);
    return text;
}

// Both runs start at Z10, above R2. The cycle crosses to the hole at 10, drops to R and feeds to
// -5. Only the last rapid differs: back to 10 under G98, or to 2 under G99, and current_z is left
// at that height.
TEST(CannedCycles, G81RetractsToTheOldHeightInG98AndToTheRPlaneInG99) {
    MachineHarness old;
    EXPECT_EQ(old.calls({"G0 X5 Y5 Z10", "F100", "G98", "G81 X0 Y0 Z-5 R2"}),
              (Lines{traverse(0, 0, 10), traverse(0, 0, 2), feed(0, 0, -5), traverse(0, 0, 10)}));
    EXPECT_EQ(old.setup().current_z, 10.0);
    MachineHarness rPlane;
    EXPECT_EQ(rPlane.calls({"G0 X5 Y5 Z10", "F100", "G99", "G81 X0 Y0 Z-5 R2"}),
              (Lines{traverse(0, 0, 10), traverse(0, 0, 2), feed(0, 0, -5), traverse(0, 0, 2)}));
    EXPECT_EQ(rPlane.setup().current_z, 2.0);
}

// From Z0 the tool is below R2, so the first rapid rises to R at the old XY, (5, 5, 2). Even under
// G98 the retract then lands on 2, not on the start height 0.
TEST(CannedCycles, StartBelowTheRPlaneGoesUpToItFirst) {
    MachineHarness h;
    EXPECT_EQ(h.calls({"G0 X5 Y5 Z0", "F100", "G98", "G81 X0 Y0 Z-5 R2"}),
              (Lines{traverse(5, 5, 2), traverse(0, 0, 2), feed(0, 0, -5), traverse(0, 0, 2)}));
}

// G91 makes each word relative. R-8 is taken from the start Z10, putting R at 2; Z-7 is taken from
// R, putting the bottom at -5. X10 is added per repeat, so L3 drills at X10, 20 and 30. Only the
// first crossing is at 10; each retract lands on R, so later crossings are at 2.
TEST(CannedCycles, RepeatsInIncrementalModeCountFromTheStartHeight) {
    MachineHarness h;
    EXPECT_EQ(h.calls({"G0 X0 Y0 Z10", "F100", "G91 G81 X10 Z-7 R-8 L3"}),
              (Lines{traverse(10, 0, 10), traverse(10, 0, 2), feed(10, 0, -5), traverse(10, 0, 2),
                     traverse(20, 0, 2), feed(20, 0, -5), traverse(20, 0, 2), traverse(30, 0, 2),
                     feed(30, 0, -5), traverse(30, 0, 2)}));
    EXPECT_EQ(h.setup().current_x, 30.0);
    EXPECT_EQ(h.setup().cycle_l, 3);
}

// With R2 and Q2 the peck bottoms are 0, -2, -4, then -5, where the next step would pass Z. After
// each peck the tool rapids to R and back down to 0.254 above the last bottom (-2 + 0.254 =
// -1.746), then feeds on.
TEST(CannedCycles, G83PecksWithAClearanceAboveEachDepth) {
    MachineHarness h;
    EXPECT_EQ(h.calls({"G0 X0 Y0 Z10", "F100", "G99 G83 X0 Y0 Z-5 R2 Q2"}),
              (Lines{traverse(0, 0, 10), traverse(0, 0, 2), feed(0, 0, 0), traverse(0, 0, 2),
                     traverse(0, 0, 0.254), feed(0, 0, -2), traverse(0, 0, 2),
                     traverse(0, 0, -1.746), feed(0, 0, -4), traverse(0, 0, 2),
                     traverse(0, 0, -3.746), feed(0, 0, -5), traverse(0, 0, 2)}));
}

// The hole axis follows the plane: Z in G17, Y in G18 and X in G19. In G18, "Z1 X2 Y-5" places the
// hole at X2 Z1 and feeds along Y to -5.
TEST(CannedCycles, TheSameCycleInEachPlane) {
    struct Case {
        const char* plane;
        const char* cycle;
        Lines expected;
    };
    // Start at X0 Y0 Z0, below the R plane: first up to it on the hole axis.
    const Case cases[] = {
        {"G17",
         "G81 X1 Y2 Z-5 R3",
         {traverse(0, 0, 3), traverse(1, 2, 3), feed(1, 2, -5), traverse(1, 2, 3)}},
        {"G18",
         "G81 Z1 X2 Y-5 R3",
         {traverse(0, 3, 0), traverse(2, 3, 1), feed(2, -5, 1), traverse(2, 3, 1)}},
        {"G19",
         "G81 Y1 Z2 X-5 R3",
         {traverse(3, 0, 0), traverse(3, 1, 2), feed(-5, 1, 2), traverse(3, 1, 2)}},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        EXPECT_EQ(h.calls({"G0 X0 Y0 Z0", "F100", c.plane, c.cycle}), c.expected) << c.plane;
    }
}

// This block's output is not checked. It only sets up the modal G82 with its depth, R plane, dwell
// and the G98 retract for the next block.
TEST(CannedCycles, LaterBlocksReuseTheRememberedValues) {
    MachineHarness h;
    h.calls({"G0 X0 Y0 Z10", "F100", "G98 G82 X0 Y0 Z-5 R2 P1.5"});
    // Only the position: the same depth, R plane and dwell.
    EXPECT_EQ(h.calls({"X10"}), (Lines{traverse(10, 0, 10), traverse(10, 0, 2), feed(10, 0, -5),
                                       "0 DWELL(1.5000)", traverse(10, 0, 10)}));
    // cycle_cc keeps the absolute bottom, -5, and cycle_r keeps the R plane, 2, for later blocks
    // to reuse.
    EXPECT_EQ(h.setup().motion_mode, G_82);
    EXPECT_EQ(h.setup().cycle_cc, -5.0);
    EXPECT_EQ(h.setup().cycle_r, 2.0);
    // G80 ends it: axis words alone are a straight move again.
    EXPECT_EQ(h.calls({"G80", "G0 X20"}), (Lines{traverse(20, 0, 10)}));
}

// Every case crosses at 10, drops to R2 and works down to -5. G84 reverses the spindle under
// speed-feed synch, then restores clockwise. G86 stops the spindle before the rapid out. G87
// orients the spindle and shifts by I3 J4 to (4, 4). G88 stops the program with no retract move.
// Under M5, G85 and G89 touch no spindle and feed out.
TEST(CannedCycles, SpindleCyclesStopAndRestartTheSpindleInItsDirection) {
    struct Case {
        const char* spindle;
        const char* cycle;
        Lines expected;
    };
    const Case cases[] = {
        {"M3",
         "G84 X1 Z-5 R2",
         {traverse(1, 0, 10), traverse(1, 0, 2), "0 START_SPEED_FEED_SYNCH()", feed(1, 0, -5),
          "0 STOP_SPINDLE_TURNING()", "0 START_SPINDLE_COUNTERCLOCKWISE()", feed(1, 0, 2),
          "0 STOP_SPEED_FEED_SYNCH()", "0 STOP_SPINDLE_TURNING()", "0 START_SPINDLE_CLOCKWISE()"}},
        {"M4",
         "G86 X1 Z-5 R2 P1",
         {traverse(1, 0, 10), traverse(1, 0, 2), feed(1, 0, -5), "0 DWELL(1.0000)",
          "0 STOP_SPINDLE_TURNING()", traverse(1, 0, 2), "0 START_SPINDLE_COUNTERCLOCKWISE()"}},
        {"M3",
         "G87 X1 Z-5 R2 I3 J4 K-3",
         {traverse(1, 0, 10), traverse(1, 0, 2), traverse(4, 4, 2), "0 STOP_SPINDLE_TURNING()",
          "0 ORIENT_SPINDLE(0.0000, 2.0000)", traverse(4, 4, -5), traverse(1, 0, -5),
          "0 START_SPINDLE_CLOCKWISE()", feed(1, 0, -3), feed(1, 0, -5), "0 STOP_SPINDLE_TURNING()",
          "0 ORIENT_SPINDLE(0.0000, 2.0000)", traverse(4, 4, -5), traverse(4, 4, 2),
          traverse(1, 0, 2), "0 START_SPINDLE_CLOCKWISE()"}},
        {"M4",
         "G88 X1 Z-5 R2 P1",
         {traverse(1, 0, 10), traverse(1, 0, 2), feed(1, 0, -5), "0 DWELL(1.0000)",
          "0 STOP_SPINDLE_TURNING()", "0 PROGRAM_STOP()", "0 START_SPINDLE_COUNTERCLOCKWISE()"}},
        {"M5",
         "G85 X1 Z-5 R2",
         {traverse(1, 0, 10), traverse(1, 0, 2), feed(1, 0, -5), feed(1, 0, 2)}},
        {"M5",
         "G89 X1 Z-5 R2 P2",
         {traverse(1, 0, 10), traverse(1, 0, 2), feed(1, 0, -5), "0 DWELL(2.0000)", feed(1, 0, 2)}},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        // Each case gets a fresh harness and the same setup, so no spindle state carries from one
        // case to the next.
        EXPECT_EQ(h.calls({"G0 X0 Y0 Z10", "F100 S500", c.spindle, "G99", c.cycle}), c.expected)
            << c.cycle;
    }
}

// 10 - 8 = 2 for R and 2 - 15 = -13 for the bottom. Only the presence of the feed to -11 is
// checked, not its place in the trace.
TEST(CannedCycles, IncrementalG87CountsKFromTheBottom) {
    MachineHarness h;
    const Lines calls = h.calls({"G0 X0 Y0 Z10", "F100 S500 M3", "G99 G91 G87 Z-15 R-8 I1 J0 K2"});
    // r = 2, bottom = -13: the middle is 2 above the bottom.
    EXPECT_NE(std::find(calls.begin(), calls.end(), feed(0, 0, -11)), calls.end());
}

// G64 sets the program's mode. The cycle's first and last recorded calls change the motion control
// mode, and the canon still reports CANON_CONTINUOUS afterwards.
TEST(CannedCycles, RunsOnTheExactPathAndRestoresTheProgramsMode) {
    MachineHarness h;
    const Lines calls = h.calls({"G0 X0 Y0 Z10", "F100", "G64", "G81 X1 Z-5 R2"});
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "0 SET_MOTION_CONTROL_MODE(2)");
    EXPECT_EQ(calls.back(), "0 SET_MOTION_CONTROL_MODE(3)");
    EXPECT_EQ(h.canon.GET_EXTERNAL_MOTION_CONTROL_MODE(), CANON_CONTINUOUS);
}

// Each last block is refused for one reason: no F, no R, L0, no hole-axis word for the plane, R
// below the bottom, a missing P, Q, I, J or K, or a spindle that is off. G84 is also refused with
// M4, even with a speed set.
TEST(CannedCycles, Refusals) {
    struct Case {
        Lines lines;
        int32_t result;
    };
    const Case cases[] = {
        {{"G81 X0 Z-5 R2"}, NCE_CANNOT_DO_CYCLE_WITH_ZERO_FEED_RATE},
        {{"F100", "G81 X0 Z-5"}, NCE_R_CLEARANCE_PLANE_UNSPECIFIED_IN_CYCLE},
        {{"F100", "G81 X0 Z-5 R2 L0"}, NCE_CANNOT_DO_ZERO_REPEATS_OF_CYCLE},
        {{"F100", "G81 X0 R2"}, NCE_Z_VALUE_UNSPECIFIED_IN_XY_PLANE_CANNED_CYCLE},
        {{"F100", "G19", "G81 Y0 R2"}, NCE_X_VALUE_UNSPECIFIED_IN_YZ_PLANE_CANNED_CYCLE},
        {{"F100", "G18", "G81 X0 R2"}, NCE_Y_VALUE_UNSPECIFIED_IN_XZ_PLANE_CANNED_CYCLE},
        {{"F100", "G81 X0 Z-5 R-6"}, NCE_R_LESS_THAN_Z_IN_CYCLE_IN_XY_PLANE},
        {{"F100", "G19", "G81 Y0 X-5 R-6"}, NCE_R_LESS_THAN_X_IN_CYCLE_IN_YZ_PLANE},
        {{"F100", "G18", "G81 X0 Y-5 R-6"}, NCE_R_LESS_THAN_Y_IN_CYCLE_IN_XZ_PLANE},
        {{"F100", "G82 X0 Z-5 R2"}, NCE_DWELL_TIME_P_WORD_MISSING_WITH_G82},
        {{"F100 M3", "G86 X0 Z-5 R2"}, NCE_DWELL_TIME_P_WORD_MISSING_WITH_G86},
        {{"F100 M3", "G88 X0 Z-5 R2"}, NCE_DWELL_TIME_P_WORD_MISSING_WITH_G88},
        {{"F100", "G89 X0 Z-5 R2"}, NCE_DWELL_TIME_P_WORD_MISSING_WITH_G89},
        {{"F100", "G83 X0 Z-5 R2"}, NCE_Q_WORD_MISSING_WITH_G83},
        {{"F100 M3", "G87 X0 Z-5 R2 J1 K1"}, NCE_I_WORD_MISSING_WITH_G87},
        {{"F100 M3", "G87 X0 Z-5 R2 I1 K1"}, NCE_J_WORD_MISSING_WITH_G87},
        {{"F100 M3", "G87 X0 Z-5 R2 I1 J1"}, NCE_K_WORD_MISSING_WITH_G87},
        {{"F100", "G84 X0 Z-5 R2"}, NCE_SPINDLE_NOT_TURNING_CLOCKWISE_IN_G84},
        {{"F100 S100 M4", "G84 X0 Z-5 R2"}, NCE_SPINDLE_NOT_TURNING_CLOCKWISE_IN_G84},
        {{"F100", "G86 X0 Z-5 R2 P1"}, NCE_SPINDLE_NOT_TURNING_IN_G86},
        {{"F100", "G87 X0 Z-5 R2 I1 J1 K1"}, NCE_SPINDLE_NOT_TURNING_IN_G87},
        {{"F100", "G88 X0 Z-5 R2 P1"}, NCE_SPINDLE_NOT_TURNING_IN_G88},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        int32_t result = 0;
        const Lines calls = h.run(c.lines, result);
        EXPECT_EQ(result, c.result) << c.lines.back();
        // A refused cycle has moved nothing.
        EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& l) {
            return l.find("STRAIGHT_") != std::string::npos;
        })) << c.lines.back();
    }
}

} // namespace
} // namespace sparvel::interp
