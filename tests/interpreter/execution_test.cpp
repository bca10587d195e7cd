// Block checks, the order of execution, moves and arcs in the three planes,
// inverse-time feeds and the coordinate systems, as canonical-call traces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp_fixture.h"

namespace sparvel::interp {
namespace {

using Lines = std::vector<std::string>;

// Runs `setup` lines (each must succeed), then `line`; its result and the
// canonical calls it alone made.
struct Outcome {
    // The code of the read when the read failed, otherwise the code of executing the last line.
    int32_t result;
    // Canonical calls traced while that line alone ran, one formatted string each, in the order
    // they were issued.
    Lines calls;
};

// Setup lines share the harness, so they build up the modal state, offsets and position the tested
// line starts from. The traced lines are copied into the Outcome, so a later runAfter on the same
// harness leaves earlier outcomes intact.
Outcome runAfter(test::InterpHarness& h, const Lines& setup, const std::string& line) {
    for (const std::string& s : setup) {
        const int32_t r = h.line(s);
        // EXPECT rather than ASSERT: a failing setup line is reported with its text and code, and
        // the tested line still runs. A setup line that ends the program (RS274NGC_EXIT) also
        // counts as success.
        EXPECT_TRUE(r == RS274NGC_OK || r == RS274NGC_EXIT) << s << " gave " << r;
    }
    // Clearing here drops the calls of the setup lines, so calls holds only what the tested line
    // issued.
    h.trace.lines.clear();
    const int32_t result = h.line(line);
    return {result, h.trace.lines};
}

// The tested line only goes through rs274ngc_read, so these codes come from checking the block
// before anything runs. A line that reads cleanly, such as G28 without axes or G53 with a probe
// move, returns RS274NGC_OK here.
TEST(BlockChecks, CombinationsOfWordsAreRefusedWhileReading) {
    struct Case {
        Lines setup;
        std::string line;
        int32_t code;
    };
    // Some pairs pin a boundary. P2.0001 for G10 L2 counts as an integer while P2.5 does not, and
    // P0 and P10 both fall outside the range. G53 is refused under G91 whether G91 came on an
    // earlier line or the same one, but an explicit G90 on the G53 line makes it acceptable.
    const Case cases[] = {
        {{}, "G2", NCE_ALL_AXES_MISSING_WITH_MOTION_CODE},
        {{}, "X10", NCE_CANNOT_USE_AXIS_VALUES_WITHOUT_A_G_CODE_THAT_USES_THEM},
        {{"G0 X1", "G80"}, "X10", NCE_CANNOT_USE_AXIS_VALUES_WITHOUT_A_G_CODE_THAT_USES_THEM},
        {{}, "G80 X10", NCE_CANNOT_USE_AXIS_VALUES_WITH_G80},
        {{}, "G92", NCE_ALL_AXES_MISSING_WITH_G92},
        {{}, "G0 G92 X1", NCE_CANNOT_USE_TWO_G_CODES_THAT_BOTH_USE_AXIS_VALUES},
        {{}, "G28", RS274NGC_OK},
        {{"G91"}, "G53 G0 X0", NCE_CANNOT_USE_G53_INCREMENTAL},
        {{}, "G53 G91 G0 X0", NCE_CANNOT_USE_G53_INCREMENTAL},
        {{"G91"}, "G53 G90 G0 X0", RS274NGC_OK},
        {{}, "G53 G2 X1 R1", NCE_MUST_USE_G0_OR_G1_WITH_G53},
        {{}, "G53 G38.2 Z-10", RS274NGC_OK},
        {{}, "G4", NCE_DWELL_TIME_MISSING_WITH_G4},
        {{}, "G10 L2 P2.5", NCE_P_VALUE_NOT_AN_INTEGER_WITH_G10_L2},
        {{}, "G10 L2 P2.0001", RS274NGC_OK},
        {{}, "G10 L2 P10", NCE_P_VALUE_OUT_OF_RANGE_WITH_G10_L2},
        {{}, "G10 L2 P0", NCE_P_VALUE_OUT_OF_RANGE_WITH_G10_L2},
        {{}, "G10 L1 P2", NCE_LINE_WITH_G10_DOES_NOT_HAVE_L2},
        {{}, "M3 M8 M90 M17 M48", NCE_TOO_MANY_M_CODES_ON_LINE},
        {{}, "D1", NCE_D_WORD_WITH_NO_G41_OR_G42},
        {{}, "G43.1 K1 H1", NCE_H_WORD_WITH_NO_G43},
        {{}, "G0 X1 I1", NCE_I_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT},
        {{}, "G0 X1 R1", NCE_R_WORD_WITH_NO_G_CODE_THAT_USES_IT},
        {{}, "G0 X1 P1", NCE_P_WORD_WITH_NO_G4_G10_G82_G86_G88_G89},
        {{}, "G0 X1 L1", NCE_L_WORD_WITH_NO_CANNED_CYCLE_OR_G10},
        {{}, "G0 X1 J1", NCE_J_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT},
        {{}, "G0 X1 K1", NCE_K_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT},
        {{}, "G0 X1 Q1", NCE_Q_WORD_WITH_NO_G83},
        {{}, "G81 X1 Z0 R1 A1", NCE_CANNOT_PUT_AN_A_IN_CANNED_CYCLE},
        {{}, "G81 X1 Z0 R1 B1", NCE_CANNOT_PUT_A_B_IN_CANNED_CYCLE},
        {{}, "G81 X1 Z0 R1 C1", NCE_CANNOT_PUT_A_C_IN_CANNED_CYCLE},
        {{}, "M98 P1 L1", RS274NGC_OK},
    };
    for (const Case& c : cases) {
        // A fresh harness per case stops modal state set by one case's setup, such as G91, from
        // leaking into the next case.
        test::InterpHarness h;
        // Setup lines are fully read and executed and must succeed, so a case never starts from a
        // half-applied state.
        for (const std::string& s : c.setup)
            ASSERT_EQ(h.line(s), RS274NGC_OK) << s;
        // No execute follows, so the tested line's settings never reach the setup.
        EXPECT_EQ(h.interp.rs274ngc_read(c.line), c.code) << c.line;
    }
}

// The words are written in a different order from the calls they produce. The message comes first
// and the G0 motion last, with feed, spindle speed, tool selection, spindle start, coolant and
// dwell between them in that order.
TEST(ExecutionOrder, WordsOfOneLineAreConvertedInTheFixedOrder) {
    test::InterpHarness h;
    // Starting from the origin, the G0 X1 leaves X at 1 for the next line.
    const Outcome o = runAfter(h, {}, "G0 X1 M3 S1000 F200 G4 P0.5 M8 (msg, hello) T2");
    EXPECT_EQ(o.result, RS274NGC_OK);
    EXPECT_EQ(o.calls, (Lines{
                           "0 MESSAGEO( hello)",
                           "0 SET_FEED_RATE(200.0000)",
                           "0 SET_SPINDLE_SPEED(1000.0000)",
                           "0 SELECT_TOOL(2)",
                           "0 START_SPINDLE_CLOCKWISE()",
                           "0 FLOOD_ON()",
                           "0 DWELL(0.5000)",
                           "0 STRAIGHT_TRAVERSE(0, 1.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)",
                       }));
    // A G1 on its own moves to where it is, at the feed of its line.
    const Outcome feed = runAfter(h, {}, "G1 F500");
    // X 1.0000 is the position left by the previous line's G0. SET_FEED_RATE precedes the move
    // because feed is converted earlier in the fixed order.
    EXPECT_EQ(feed.calls,
              (Lines{"0 SET_FEED_RATE(500.0000)",
                     "0 STRAIGHT_FEED(1.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}));
}

// S comes before motion in the fixed order, so the spindle speed is issued and stored before G1
// fails for lack of a feed rate, and nothing is undone.
TEST(ExecutionOrder, AFailingStepKeepsWhatEarlierStepsDid) {
    test::InterpHarness h;
    const Outcome o = runAfter(h, {}, "S500 G1 X1");
    EXPECT_EQ(o.result, NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE);
    EXPECT_EQ(o.calls, (Lines{"0 SET_SPINDLE_SPEED(500.0000)"}));
    EXPECT_EQ(h.interp._setup.speed, 500.0);
    // T300 is checked against the slot limit on its own line; only its code is compared.
    EXPECT_EQ(runAfter(h, {}, "T300").result, NCE_SELECTED_TOOL_SLOT_NUMBER_TOO_LARGE);
}

// Each expected ARC_FEED lists the end in the plane's first and second axes, then the centre in
// those two axes, then the turn (-1 for G2, 1 for G3), then the third axis end, then A, B and C.
// The helix and plane cases show this layout.
TEST(Arcs, CentreAndRadiusFormsInEachPlaneWithTheirErrors) {
    struct Case {
        Lines setup;
        std::string line;
        double tolerance;
        int32_t code;
        std::string call; // the ARC_FEED issued, when the line succeeds
    };
    // F100 in setup gives the XY arcs a nonzero feed, and its own call is cleared along with the
    // setup trace.
    const Lines xy{"F100"};
    // A semicircle's centre from R carries the rounding of cos(asin(1)),
    // printed as it is.
    const Case cases[] = {
        {xy, "G2 X10 Y0 R5", 0.005, RS274NGC_OK,
         "0 ARC_FEED(10.0000, 0.0000, 5.0000, -0.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {xy, "G2 X10 Y0 R-5", 0.005, RS274NGC_OK,
         "0 ARC_FEED(10.0000, 0.0000, 5.0000, 0.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)"},
        // Positive R takes the shorter arc, negative the longer one.
        {xy, "G3 X10 Y10 R10", 0.005, RS274NGC_OK,
         "0 ARC_FEED(10.0000, 10.0000, 0.0000, 10.0000, 1, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {xy, "G3 X10 Y10 R-10", 0.005, RS274NGC_OK,
         "0 ARC_FEED(10.0000, 10.0000, 10.0000, 0.0000, 1, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {xy, "G2 X10 Y0 R4", 0.005, NCE_ARC_RADIUS_TOO_SMALL_TO_REACH_END_POINT, ""},
        {xy, "G2 X10 Y0 R0", 0.005, NCE_ARC_RADIUS_TOO_SMALL_TO_REACH_END_POINT, ""},
        {xy, "G2 X0 Y0 R5", 0.005, NCE_CURRENT_POINT_SAME_AS_END_POINT_OF_ARC, ""},
        {xy, "G3 X10 Y0 I5.01", 0.01, NCE_RADIUS_TO_END_OF_ARC_DIFFERS_FROM_RADIUS_TO_START, ""},
        {xy, "G3 X10 Y0 I5.01", 0.02, RS274NGC_OK,
         "0 ARC_FEED(10.0000, 0.0000, 5.0100, 0.0000, 1, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {xy, "G2 X10 Y0 I0 J0", 0.005, NCE_ZERO_RADIUS_ARC, ""},
        // A helix: the third axis and A travel with the arc.
        {xy, "G3 X0 Y0 Z-2 A90 J5", 0.005, RS274NGC_OK,
         "0 ARC_FEED(0.0000, 0.0000, 0.0000, 5.0000, 1, -2.0000, 90.0000, 0.0000, 0.0000)"},
        {xy, "G2 Z1 I1", 0.005, NCE_X_AND_Y_WORDS_MISSING_FOR_ARC_IN_XY_PLANE, ""},
        {xy, "G2 X1 Y1 R1 I1", 0.005, NCE_MIXED_RADIUS_IJK_FORMAT_FOR_ARC, ""},
        {xy, "G2 X1 Y1", 0.005, NCE_R_I_J_K_WORDS_ALL_MISSING_FOR_ARC, ""},
        {xy, "G2 X1 Y1 K1", 0.005, NCE_K_WORD_GIVEN_FOR_ARC_IN_XY_PLANE, ""},
        {{}, "G2 X10 Y0 R5", 0.005, NCE_CANNOT_MAKE_ARC_WITH_ZERO_FEED_RATE, ""},
        // YZ: (first, second, third) = (Y, Z, X), offsets (J, K).
        {{"F100", "G19"},
         "G2 Y10 Z0 R5",
         0.005,
         RS274NGC_OK,
         "0 ARC_FEED(10.0000, 0.0000, 5.0000, -0.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {{"F100", "G19", "G0 X3"},
         "G3 Y0 Z10 K5",
         0.005,
         RS274NGC_OK,
         "0 ARC_FEED(0.0000, 10.0000, 0.0000, 5.0000, 1, 3.0000, 0.0000, 0.0000, 0.0000)"},
        {{"F100", "G19"}, "G2 Y1 I1", 0.005, NCE_I_WORD_GIVEN_FOR_ARC_IN_YZ_PLANE, ""},
        {{"F100", "G19"}, "G2 X1 R1", 0.005, NCE_Y_AND_Z_WORDS_MISSING_FOR_ARC_IN_YZ_PLANE, ""},
        // XZ: (Z, X, Y), offsets (K, I).
        {{"F100", "G18"},
         "G3 Z10 X0 K5",
         0.005,
         RS274NGC_OK,
         "0 ARC_FEED(10.0000, 0.0000, 5.0000, 0.0000, 1, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {{"F100", "G18"},
         "G2 X10 I5",
         0.005,
         RS274NGC_OK,
         "0 ARC_FEED(0.0000, 10.0000, 0.0000, 5.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)"},
        {{"F100", "G18"}, "G2 X1 J1", 0.005, NCE_J_WORD_GIVEN_FOR_ARC_IN_XZ_PLANE, ""},
        {{"F100", "G18"}, "G2 Y1 R1", 0.005, NCE_X_AND_Z_WORDS_MISSING_FOR_ARC_IN_XZ_PLANE, ""},
    };
    for (const Case& c : cases) {
        // Each case starts at the origin in a fresh harness.
        test::InterpHarness h;
        // The tolerance is set before the setup lines run. With I5.01 from the origin to X10, the
        // start radius is 5.01 and the end radius 4.99, a difference of about 0.02: too much for
        // 0.01, accepted with 0.02. R4 cannot reach an end 10 away, because the chord exceeds the
        // diameter of 8.
        h.interp.RadiusTolerance_MM = c.tolerance;
        const Outcome o = runAfter(h, c.setup, c.line);
        EXPECT_EQ(o.result, c.code) << c.line;
        // A successful arc issues exactly one call, its ARC_FEED.
        if (c.code == RS274NGC_OK) {
            EXPECT_EQ(o.calls, Lines{c.call}) << c.line << " tolerance " << c.tolerance;
            // After the arc, the modal motion mode equals the block's motion-group code, so a
            // later line with axis words alone repeats the arc.
            EXPECT_EQ(h.interp._setup.motion_mode, h.interp._setup.block1.g_modes[1]);
        } else {
            // A refused arc traces no call at all, not even a feed rate.
            EXPECT_TRUE(o.calls.empty()) << c.line;
        }
    }
}

// G19 makes Y and Z the arc's plane and X its third axis.
TEST(Arcs, EndPointBecomesTheCurrentPositionInEveryPlane) {
    test::InterpHarness h;
    ASSERT_EQ(h.line("F100 G19 G0 X3 Y0 Z0"), RS274NGC_OK);
    // Going from Y0 to Y10 with R5 is a semicircle centred at Y 5, Z 0; A travels to 5 with it.
    ASSERT_EQ(h.line("G2 Y10 Z0 A5 R5"), RS274NGC_OK);
    const TSetup_struct& s = h.interp._setup;
    // X, the third axis, keeps the 3 it had before the arc.
    EXPECT_EQ(s.current_x, 3.0);
    EXPECT_EQ(s.current_y, 10.0);
    EXPECT_EQ(s.current_z, 0.0);
    EXPECT_EQ(s.AA_current, 5.0);
    // The modal arc repeats with axis words alone.
    ASSERT_EQ(h.line("Y0 R5"), RS274NGC_OK);
    // The modal G2 took the arc from Y10 back to Y0, and the canonical layer's own position agrees
    // with the interpreter's.
    EXPECT_EQ(s.current_y, 0.0);
    EXPECT_EQ(h.canon.GET_EXTERNAL_POSITION_Y(), 0.0);
}

// In G93 the move sets a feed of path length times F just before the motion. X10 with F2 gives 10
// × 2 = 20. The semicircle of radius 5 with F2 gives 5π × 2 ≈ 31.4159, the same as the full circle
// of radius 5 with F1, 2π × 5.
TEST(InverseTime, TheMoveSetsItsFeedJustBeforeIt) {
    struct Case {
        Lines setup;
        std::string line;
        int32_t code;
        Lines calls;
    };
    const Case cases[] = {
        {{},
         "G93 G1 X10 F2",
         RS274NGC_OK,
         {"0 SET_FEED_RATE(20.0000)",
          "0 STRAIGHT_FEED(10.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}},
        {{}, "G93 G1 X10", NCE_F_WORD_MISSING_WITH_INVERSE_TIME_G1_MOVE, {}},
        // A pure rotary move is measured in degrees.
        {{},
         "G93 G1 A90 F1",
         RS274NGC_OK,
         {"0 SET_FEED_RATE(90.0000)",
          "0 STRAIGHT_FEED(0.0000, 0.0000, 0.0000, 90.0000, 0.0000, 0.0000)"}},
        {{},
         "G93 G1 X0.01 F1",
         RS274NGC_OK,
         {"0 SET_FEED_RATE(0.1000)",
          "0 STRAIGHT_FEED(0.0100, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}},
        {{},
         "G93 G2 X10 Y0 R5 F2",
         RS274NGC_OK,
         {"0 SET_FEED_RATE(31.4159)",
          "0 ARC_FEED(10.0000, 0.0000, 5.0000, -0.0000, -1, 0.0000, 0.0000, 0.0000, 0.0000)"}},
        // A full circle (centre form, end at the start).
        {{},
         "G93 G3 X0 Y0 I5 F1",
         RS274NGC_OK,
         {"0 SET_FEED_RATE(31.4159)",
          "0 ARC_FEED(0.0000, 0.0000, 5.0000, 0.0000, 1, 0.0000, 0.0000, 0.0000, 0.0000)"}},
        {{}, "G93 G2 X10 Y0 R5", NCE_F_WORD_MISSING_WITH_INVERSE_TIME_ARC_MOVE, {}},
        // A G0 in inverse time takes no feed; the F word does not reach the feed.
        {{"F300"},
         "G93 G0 X5 F2",
         RS274NGC_OK,
         {"0 STRAIGHT_TRAVERSE(0, 5.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}},
        {{"G93"},
         "G94 G1 X5 F300",
         RS274NGC_OK,
         {"0 SET_FEED_RATE(300.0000)",
          "0 STRAIGHT_FEED(5.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}},
    };
    // A fresh harness per case, so each case begins from the same initialised state.
    for (const Case& c : cases) {
        test::InterpHarness h;
        const Outcome o = runAfter(h, c.setup, c.line);
        EXPECT_EQ(o.result, c.code) << c.line;
        // Calls are compared for failures too: an empty list means a refused inverse-time move
        // issues no feed call either.
        EXPECT_EQ(o.calls, c.calls) << c.line;
    }
}

// Builds a G54 offset with G10, a G92 offset and a tool length offset, then checks that G53 moves
// past all of them, with the tool length applied only on Z.
TEST(EndPoints, IncrementalAndMachineCoordinates) {
    test::InterpHarness h;
    ASSERT_EQ(h.line("G0 X5"), RS274NGC_OK);
    // Incremental: 10 is added to the X5 left by the line before, giving 15.
    ASSERT_EQ(h.line("G91 G0 X10"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.current_x, 15.0);
    // G90 on the same line as G10 L2 P1 sets the G54 offsets for Z and C to 5 and 7.
    ASSERT_EQ(h.line("G90 G10 L2 P1 Z5 C7"), RS274NGC_OK);
    ASSERT_EQ(h.line("G0 Z0 C0"), RS274NGC_OK);
    ASSERT_EQ(h.line("G92 Z2 C1"), RS274NGC_OK); // G92 offsets Z -2, C -1
    // Set directly on the setup with no canonical call, so only the G53 translation below sees it.
    h.interp._setup.tool_length_offset = 30;
    // Clears the trace so that back() below is the G53 move.
    h.trace.lines.clear();
    ASSERT_EQ(h.line("G53 G0 Z0 C0"), RS274NGC_OK);
    // Z: 0 - (5 - 2) - 30; C: 0 - (7 - 1), the tool length not applied.
    EXPECT_EQ(h.trace.lines.back(),
              "0 STRAIGHT_TRAVERSE(0, 15.0000, 0.0000, -33.0000, 0.0000, 0.0000, -6.0000)");
    // G53 lasts one block: the next line is back in work coordinates.
    ASSERT_EQ(h.line("G0 Z1"), RS274NGC_OK);
    // Z1 is a work-coordinate position again, not machine Z 1.
    EXPECT_EQ(h.interp._setup.current_z, 1.0);
}

// The parameter numbers follow the labels in the comments below.
TEST(CoordinateSystems, WorkOffsetsComeFromTheirParameters) {
    test::InterpHarness h;
    TSetup_struct& s = h.interp._setup;
    s.parameters[5241] = 100; // G55 X
    s.parameters[5383] = -7;  // G59.3 Z
    // From machine X 10 and Z 1, selecting G55 with an X offset of 100 makes X read 10 - 100 =
    // -90.
    const Outcome g55 = runAfter(h, {"G0 X10 Z1"}, "G55");
    EXPECT_EQ(
        g55.calls,
        (Lines{"0 SET_ORIGIN_OFFSETS(100.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 2, 1)"}));
    EXPECT_EQ(s.current_x, -90.0);
    // 5220 holds the number of the active system, 2 for G55.
    EXPECT_EQ(s.parameters[5220], 2.0);
    // Selecting the active system again still tells the layer.
    EXPECT_EQ(runAfter(h, {}, "G55").calls.size(), 1u);
    // G59.3 has offset X 0 and Z -7, so the position reads X 10 and Z 1 + 7 = 8, and the system
    // index is 9.
    ASSERT_EQ(h.line("G59.3"), RS274NGC_OK);
    EXPECT_EQ(s.origin_index, 9);
    EXPECT_EQ(s.current_x, 10.0);
    EXPECT_EQ(s.current_z, 8.0);
    // G59.3 appears as 593 in slot 8 of the active G codes.
    std::array<int32_t, RS274NGC_ACTIVE_G_CODES> g{};
    h.interp.rs274ngc_get_active_g_codes(g);
    EXPECT_EQ(g[8], 593);
}

// G10 L2 values are stored as given even under G91: X100 sets the offset to 100, not to 20 + 100.
TEST(CoordinateSystems, G10L2SetsTheStoredOffsetsInAbsoluteValues) {
    test::InterpHarness h;
    TSetup_struct& s = h.interp._setup;
    // Another system: only its parameters change.
    const Outcome other = runAfter(h, {"G0 X20", "G91"}, "G10 L2 P2 X100 A3");
    EXPECT_EQ(other.result, RS274NGC_OK);
    EXPECT_TRUE(other.calls.empty());
    EXPECT_EQ(s.parameters[5241], 100.0);
    EXPECT_EQ(s.parameters[5244], 3.0);
    EXPECT_EQ(s.current_x, 20.0);
    // The active system: the position moves by the change of its offset.
    const Outcome active = runAfter(h, {}, "G10 L2 P1 X100");
    // G54 is active, and its X offset goes from 0 to 100. The same machine X 20 now reads 20 - 100
    // = -80, and the layer receives the new offsets.
    EXPECT_EQ(
        active.calls,
        (Lines{"0 SET_ORIGIN_OFFSETS(100.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 1)"}));
    EXPECT_EQ(s.parameters[5221], 100.0);
    EXPECT_EQ(s.current_x, -80.0);
    EXPECT_EQ(s.parameters[5222], 0.0); // axes without a word keep their values
}

// After G0 X25 Y4, G92 X0 sets an offset of 25 - 0 = 25, stored in the setup and in parameter
// 5211. Only X, which had a word, changes its position.
TEST(CoordinateSystems, G92FamilyKeepsOffsetsAndTheirParameters) {
    test::InterpHarness h;
    TSetup_struct& s = h.interp._setup;
    const Outcome set = runAfter(h, {"G0 X25 Y4"}, "G92 X0");
    EXPECT_EQ(
        set.calls,
        (Lines{"0 SET_ORIGIN_OFFSETS(25.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 1)"}));
    EXPECT_EQ(s.axis_offset_x, 25.0);
    EXPECT_EQ(s.parameters[5211], 25.0);
    EXPECT_EQ(s.current_x, 0.0);
    EXPECT_EQ(s.current_y, 4.0);

    // G92.2 zeroes the offset in effect but keeps parameter 5211, so X reads its unshifted 25
    // again.
    ASSERT_EQ(h.line("G92.2"), RS274NGC_OK);
    EXPECT_EQ(s.axis_offset_x, 0.0);
    EXPECT_EQ(s.parameters[5211], 25.0);
    EXPECT_EQ(s.current_x, 25.0);

    // G92.3 restores the offset from the parameter that G92.2 kept, and issues it.
    const Outcome restore = runAfter(h, {}, "G92.3");
    EXPECT_EQ(
        restore.calls,
        (Lines{"0 SET_ORIGIN_OFFSETS(25.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 1)"}));
    EXPECT_EQ(s.axis_offset_x, 25.0);
    EXPECT_EQ(s.current_x, 0.0);

    // G92.1 clears both the offset and its parameter.
    const Outcome clear = runAfter(h, {}, "G92.1");
    EXPECT_EQ(
        clear.calls,
        (Lines{"0 SET_ORIGIN_OFFSETS(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 1)"}));
    EXPECT_EQ(s.axis_offset_x, 0.0);
    EXPECT_EQ(s.parameters[5211], 0.0);
    EXPECT_EQ(s.current_x, 25.0);
}

// G55 X5 puts machine X at 50 + 5 = 55, and G92 X0 then adds an offset of 5 on top.
TEST(CoordinateSystems, ProgramEndReturnsToG54WithoutG92) {
    test::InterpHarness h;
    TSetup_struct& s = h.interp._setup;
    s.parameters[5221] = 10; // G54 X
    s.parameters[5241] = 50; // G55 X
    ASSERT_EQ(h.line("G55 G0 X5"), RS274NGC_OK);
    ASSERT_EQ(h.line("G92 X0 G18 M7 M49 G93"), RS274NGC_OK);
    ASSERT_EQ(h.line("M8"), RS274NGC_OK);
    h.trace.lines.clear();
    // M30 resets in this order: G54 offsets without the G92 part (10, not 15), the XY plane, both
    // overrides back on after M49, spindle stop, mist and flood off, pallet shuttle, then program
    // end. It returns RS274NGC_EXIT rather than OK.
    EXPECT_EQ(h.line("M30"), RS274NGC_EXIT);
    EXPECT_EQ(h.trace.lines,
              (Lines{"0 SET_ORIGIN_OFFSETS(10.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1, 1)",
                     "0 SELECT_PLANE(1)", "0 ENABLE_FEED_OVERRIDE()", "0 ENABLE_SPEED_OVERRIDE()",
                     "0 STOP_SPINDLE_TURNING()", "0 MIST_OFF()", "0 FLOOD_OFF()",
                     "0 PALLET_SHUTTLE()", "0 PROGRAM_END()"}));
    EXPECT_EQ(s.origin_index, 1);
    EXPECT_EQ(s.parameters[5220], 1.0);
    EXPECT_EQ(s.axis_offset_x, 0.0);
    EXPECT_EQ(s.current_x, 45.0); // machine X 55 in G54
    // The G93 set before M30 does not survive it.
    EXPECT_EQ(s.feed_mode, UNITS_PER_MINUTE);
    EXPECT_EQ(s.plane, CANON_PLANE_XY);
}

// Each code's call is checked with the argument value the layer receives. G20 is refused with no
// call, and the length units stay millimetres.
TEST(ModalCodes, ControlModeAndUnits) {
    test::InterpHarness h;
    const Outcome o = runAfter(h, {}, "G64");
    EXPECT_EQ(o.calls, Lines{"0 SET_MOTION_CONTROL_MODE(3)"});
    EXPECT_EQ(runAfter(h, {}, "G61.1").calls, Lines{"0 SET_MOTION_CONTROL_MODE(1)"});
    EXPECT_EQ(runAfter(h, {}, "G21").calls, Lines{"0 USE_LENGTH_UNITS(2)"});
    const Outcome inch = runAfter(h, {}, "G20");
    EXPECT_EQ(inch.result, NCE_UNITS_INCH_UNSUPPORTED);
    EXPECT_TRUE(inch.calls.empty());
    EXPECT_EQ(h.interp._setup.length_units, CANON_UNITS_MM);
}

} // namespace
} // namespace sparvel::interp
