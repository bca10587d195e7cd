// The decisions around a run: the checks before it starts, the G10 lines that
// move the work origin, and the texts of the read-outs.

#include "ui/operator_acts/origin_lines.h"
#include "ui/operator_acts/readout_format.h"
#include "ui_base/session/run_checks.h"
#include "ui/panel/action_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace sparvel {
namespace {

using CS = TControllerStatus;

// Each row pairs a block with whether BlockHasM6 should report a tool change. The expected values
// show two ways to a match. One is the plain text before the first "(" containing M6 in any case,
// which is why M60, M61 and an M6 after ";" count. The other is an M6 word read as a number, which
// catches M06, "M 6", M6.0 and an M6 after a leading comment. N10 M16 and X6 M3 hold neither, and
// the empty block is no tool change.
TEST(BlockHasM6, CountsM6BeforeTheFirstCommentAndEveryM6Word) {
    const struct {
        const char* line;
        bool m6;
    } cases[] = {
        // The text before the first "(" holds M6, in any case.
        {"T2 M6", true},       {"t2 m6", true},           {"M3 S1000 M6", true},
        {"M60", true},         {"M61", true},             {"G0 X10 ; M6", true},
        // Only inside the comment that opens the line, or inside a later one.
        {"(M6) T2", false},    {"T2 (tool change M6)", false},
        // A tool change the text test alone would miss.
        {"(change) T2 M6", true}, {"M06", true},          {"M 6", true},
        {"M6.0 G43 H2", true},
        {"N10 M16", false},    {"G0 X6 M3", false},       {"", false},
    };
    // The block is streamed on failure so the report names the row that broke.
    for (const auto& c : cases)
        EXPECT_EQ(BlockHasM6(c.line), c.m6) << c.line;
}

// With the simulation on, every row expects the page to stay. With it off, csIdle lets the page
// change, csLimit lets it change only while no jog is held, and a run, a pause or a jog in
// progress keeps it.
TEST(operatorPageMayChange, OnlyAnIdleBoardOrALimitWithoutAHeldJogLetsThePageChange) {
    using S = TControllerStatus;
    const struct {
        bool simOn;
        S board;
        bool jogging;
        bool allowed;
    } cases[] = {
        {false, S::csIdle, false, true},   {false, S::csLimit, false, true},
        {false, S::csLimit, true, false},  {false, S::csExecute, false, false},
        {false, S::csPause, false, false}, {false, S::csJogging, true, false},
        {true, S::csIdle, false, false},   {true, S::csLimit, false, false},
    };
    // The board state is printed as its number, since the enum has no printer of its own.
    for (const auto& c : cases)
        EXPECT_EQ(operatorPageMayChange(c.simOn, c.board, c.jogging), c.allowed)
            << c.simOn << " " << static_cast<int>(c.board) << " " << c.jogging;
}

// Read together, the rows treat the second argument as the axis count less two: 0 checks X and Y,
// 1 adds Z, and 2 adds A, which this array has not homed. A value past the array, or a negative
// one, reports not homed.
TEST(CheckHomeDone, CountsTheConfiguredAxesOnly) {
    std::array<bool, 6> homed{true, true, true, false, false, false};
    EXPECT_TRUE(CheckHomeDone(homed, 0));  // X, Y
    EXPECT_TRUE(CheckHomeDone(homed, 1));  // X, Y, Z
    EXPECT_FALSE(CheckHomeDone(homed, 2)); // A not homed
    EXPECT_FALSE(CheckHomeDone(homed, 5)); // no such axis count
    EXPECT_FALSE(CheckHomeDone(homed, -3));
}

// The sensor sits at X 100, Y 50 with width 10. As a square (shape 0) it reaches 10 either way on
// each axis, edge included, so the corner 110, 60 is over it and 110.01 is not. As a circle (shape
// 1) that corner lies about 14.14 away, outside. The point 106, 58 is 6 and 8 off, exactly 10
// away, and counts.
TEST(CheckOverToolSensor, SquareEdgesCountCircleByDistance) {
    ConfigSnapshot c;
    c.SensorCoordX = 100;
    c.SensorCoordY = 50;
    c.SensorWidth = 10;
    c.SensorShape = 0;
    EXPECT_TRUE(CheckOverToolSensor(110, 60, c));  // the corner
    EXPECT_FALSE(CheckOverToolSensor(110.01, 50, c));
    c.SensorShape = 1;
    EXPECT_FALSE(CheckOverToolSensor(110, 60, c)); // outside the circle
    EXPECT_TRUE(CheckOverToolSensor(106, 58, c));  // 10 from the centre exactly
}

// Manual and automatic tool change run on three axes (AxisNumber 1, the count CheckHomeDone reads
// as X, Y, Z), with the sensor at X 500. Each row takes one snapshot and one changed input set,
// and expects an outcome and, for a refusal, its exact text.
TEST(RunPreChecks, FirstFailureWinsInTheOperatorsOrder) {
    ConfigSnapshot manual;
    manual.toolChangeMode = 1;
    manual.AxisNumber = 1;
    manual.SensorCoordX = 500;
    ConfigSnapshot automatic = manual;
    automatic.toolChangeMode = 2;
    // With the door on input 3, the rows expect inbits 0x08 (bit 3) to read as open and refuse the
    // run, while 0x04 leaves it closed. This snapshot leaves limit warnings unset, so the
    // out-of-limits row run against it goes.
    ConfigSnapshot door;
    door.cbDoorSecurity = 4; // input 3
    ConfigSnapshot limits;
    limits.WarnOffLimits = true;

    // The baseline passes every check: a connected, configured board with X, Y and Z homed and a
    // plain start line.
    RunCheckInputs ok;
    ok.connected = true;
    ok.configured = true;
    ok.homed = {true, true, true, false, false, false};
    ok.startLine = "G0 X0";

    // Each case copies the baseline and applies one change, so a row fails, if at all, on the
    // check it names.
    auto with = [&](auto change) {
        RunCheckInputs in = ok;
        change(in);
        return in;
    };
    const struct {
        const char* what;
        RunCheckInputs in;
        const ConfigSnapshot* config;
        RunCheck outcome;
        const char* text;
    } cases[] = {
        {"all fine", ok, &manual, RunCheck::Go, ""},
        {"no board", with([](auto& i) { i.connected = false; }), &manual, RunCheck::Refused,
         "Controller not detected"},
        {"a board without its configuration", with([](auto& i) { i.configured = false; }),
         &manual, RunCheck::Refused, kNotConfiguredText},
        {"manual, not homed", with([](auto& i) { i.homed[2] = false; }), &manual,
         RunCheck::Refused, "Manual tool change is not possible. Home axis first please."},
        {"manual, partial file with a subroutine", with([](auto& i) {
             // A start row past the first makes the run a partial file. With a subroutine in it,
             // both tool-change modes refuse, each with its own text.
             i.HasSub = true;
             i.StartBlockRow = 5;
         }),
         &manual, RunCheck::Refused,
         "Cannot execute partial file with subroutine in Manual Tool Change."},
        {"manual, M6 on row 1 is allowed", with([](auto& i) { i.startLine = "T1 M6"; }), &manual,
         RunCheck::Go, ""},
        {"manual, M6 on row 3", with([](auto& i) {
             // M6 on the starting block is let through when the start is row 1 and refused at row
             // 3. An M6 found only inside a comment goes.
             i.startLine = "T1 M6";
             i.StartBlockRow = 3;
         }),
         &manual, RunCheck::Refused, "Cannot start on block with M6 with Manual Tool Change."},
        {"manual, M6 only in a comment", with([](auto& i) {
             i.startLine = "(M6) G0 X1";
             i.StartBlockRow = 3;
         }),
         &manual, RunCheck::Go, ""},
        {"manual, over the sensor", with([](auto& i) { i.machineXMm = 505; }), &manual,
         RunCheck::Refused, "Cannot start when tool is over the tool change sensor."},
        {"automatic, not homed", with([](auto& i) { i.homed = {}; }), &automatic,
         RunCheck::Refused, "Cannot start. Home axis first please."},
        {"automatic, partial with a subroutine", with([](auto& i) {
             i.HasSub = true;
             i.StartBlockRow = 2;
         }),
         &automatic, RunCheck::Refused,
         "Cannot execute partial file with subroutine with Tool Change."},
        {"door open", with([](auto& i) { i.inbits = 0x08; }), &door, RunCheck::Refused,
         "The Door is opened. Cannot start."},
        {"door closed", with([](auto& i) { i.inbits = 0x04; }), &door, RunCheck::Go, ""},
        {"out of limits", with([](auto& i) { i.FileOutOfLimits = true; }), &limits,
         RunCheck::Refused, "The toolpath is out of limits"},
        {"out of limits, limits not used", with([](auto& i) { i.FileOutOfLimits = true; }),
         &door, RunCheck::Go, ""},
        {"board stopped: silent", with([](auto& i) { i.board = CS::csStop; }), &door,
         RunCheck::Silent, ""},
        {"board jogging: silent", with([](auto& i) { i.board = CS::csJogging; }), &door,
         RunCheck::Silent, ""},
        {"board paused: resumes", with([](auto& i) { i.board = CS::csPause; }), &door,
         RunCheck::Go, ""},
    };
    // A result with no refusal is compared as the empty text, so the Go and Silent rows must carry
    // none.
    for (const auto& c : cases) {
        const RunCheckResult r = runPreChecks(c.in, *c.config);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.refusal ? r.refusal->text : "", c.text) << c.what;
    }
}

// Run is offered exactly when a click on it would start a run: an enabled Run
// that the board's state then ignores without a word leaves the operator
// clicking at nothing.
TEST(RunOffered, ExactlyInTheBoardStatesThatTakeARun) {
    // Only the board state differs between the two sides. The window inputs otherwise allow Run,
    // and the click inputs are a connected, configured board with a default snapshot. Each status
    // must therefore enable Run exactly when runPreChecks would answer Go.
    const ConfigSnapshot config;
    // The status value doubles as the StatusText index, which also labels a failing row.
    for (uint8_t s = 0; s < std::size(StatusText); ++s) {
        const auto board = static_cast<CS>(s);
        ActionInputs window;
        window.MachineEnabled = true;
        window.CompiledOK = true;
        window.programEmpty = false;
        window.CommStatus = TSparvelComm::ccConnected;
        window.workPageShown = true;
        window.boardState = board;
        RunCheckInputs click;
        click.connected = true;
        click.configured = true;
        click.board = board;
        EXPECT_EQ(computeActionStates(window).RunP,
                  runPreChecks(click, config).outcome == RunCheck::Go)
            << StatusText[s];
    }
}

// The rows suggest the third and fourth arguments stand for a connected board and its
// configuration, as the next test shows. With the first two false, the mode turns on with "Machine
// mode", or stays on with warnNoBoard when there is no board. With the first true, a true second
// keeps it on with stopHint set, and a false second turns it off with "Safe mode".
TEST(MachineMode, LeavingItIsRefusedWhileSomethingRuns) {
    EXPECT_EQ(machineModeClick(false, false, true, true).enabled, true);
    EXPECT_EQ(machineModeClick(false, false, true, true).message, "Machine mode");
    EXPECT_TRUE(machineModeClick(false, false, false, false).warnNoBoard);
    EXPECT_TRUE(machineModeClick(false, false, false, false).enabled) << "the mode stays on";
    const auto running = machineModeClick(true, true, true, true);
    EXPECT_TRUE(running.enabled);
    EXPECT_TRUE(running.stopHint);
    EXPECT_FALSE(machineModeClick(true, false, true, true).enabled);
    EXPECT_EQ(machineModeClick(true, false, true, true).message, "Safe mode");
}

// A connected board that has not taken its configuration is never enabled.
TEST(MachineMode, EnablingABoardWithoutItsConfigurationIsRefused) {
    // A board present but not configured leaves the mode off, with notConfigured set and no
    // message.
    const auto step = machineModeClick(false, false, true, false);
    EXPECT_FALSE(step.enabled);
    EXPECT_TRUE(step.notConfigured);
    EXPECT_TRUE(step.message.empty());
}

// Only numbers from 100 to 200, both ends included, give a button line: "M" followed by the
// number.
TEST(MacroButtonLine, OnlyMacrosOneHundredToTwoHundred) {
    EXPECT_EQ(macroButtonLine(99), std::nullopt);
    EXPECT_EQ(macroButtonLine(100), "M100");
    EXPECT_EQ(macroButtonLine(200), "M200");
    EXPECT_EQ(macroButtonLine(201), std::nullopt);
}

// Zeroing Z writes machine 30 less tool 2 less G92 5, which is 23. Set position writes the machine
// value less the wanted one, so X is 254 - 4 = 250, and Y, A, B and C, wanted at 0, keep their
// machine values. P is originIndex, and every figure has five decimals.
TEST(OriginLines, ZeroAndSetPositionAgreeOnUnitsToolOffsetAndG92) {
    OriginInputs in;
    in.machineMm = {254, 50.8, 30, 90, 0, 0};
    in.toolOffsetMm = 2;
    in.g92 = {0, 0, 5, 0, 0, 0};
    in.originIndex = 1;
    // Zero Z: 30 - 2 (tool) - 5 (G92).
    EXPECT_EQ(zeroAxisLine(in, 2), "G10L2P1Z23.00000");
    // Set Z to 0 is the same line's value; set X to 4.
    EXPECT_EQ(setPositionLine(in, {4, 0, 0, 0, 0, 0}),
              "G10L2P1X250.00000Y50.80000Z23.00000A90.00000B0.00000C0.00000");
    // Under G20 the linear axes go to inches, the tool offset before; A stays in degrees.
    in.inches = true;
    // In inches, X is 254 / 25.4 = 10 and Y is 50.8 / 25.4 = 2. Z is (30 - 4.6) / 25.4 = 1, with
    // the tool offset taken off in millimetres before the division. A stays at 90 degrees, and P
    // follows originIndex 3.
    in.g92 = {};
    in.toolOffsetMm = 4.6;
    in.originIndex = 3;
    EXPECT_EQ(zeroAxisLine(in, 0), "G10L2P3X10.00000");
    EXPECT_EQ(zeroAxisLine(in, 2), "G10L2P3Z1.00000");
    EXPECT_EQ(zeroAxisLine(in, 3), "G10L2P3A90.00000");
    EXPECT_EQ(zeroAllLine(in), "G10L2P3X10.00000Y2.00000Z1.00000A90.00000B0.00000C0.00000");
    // An axis index past the six gives an empty line rather than a G10.
    EXPECT_EQ(zeroAxisLine(in, 6), "");
}

// Each axis is machine less origin: X 254 - 4 = 250, Y 50.8 - 0.8 = 50, Z 30 - 5 - 2 = 23 with
// tool length 2, and A 90 - 30 = 60. B and C are unchanged against a zero origin.
TEST(OriginLines, TheInterpreterAndTheAppendedLineSeeProgramCoordinates) {
    const std::array<double, 6> machine = {254, 50.8, 30, 90, 10, -5};
    const std::array<double, 6> origin = {4, 0.8, 5, 30, 0, 0};
    // Millimetres: every axis off its origin, Z also off the tool length.
    const InterpreterPosition mm = interpreterPosition(machine, origin, 2, false);
    // units is 2 for millimetres and 1 for inches in these rows.
    EXPECT_EQ(mm.units, 2);
    EXPECT_EQ(mm.axes, (std::array<double, 6>{250, 50, 23, 60, 10, -5}));
    // G20: the linear axes in inches, the rotary ones still in degrees.
    const InterpreterPosition in = interpreterPosition(machine, origin, 2, true);
    EXPECT_EQ(in.units, 1);
    EXPECT_DOUBLE_EQ(in.axes[0], 250 / 25.4);
    EXPECT_DOUBLE_EQ(in.axes[2], 23 / 25.4);
    EXPECT_EQ(in.axes[3], 60);
    // F5 writes millimetres whatever the interpreter's units, B and C left out.
    EXPECT_EQ(positionLine(machine, origin, 2), "G1X250.0000Y50.0000Z23.0000A60.0000");
    // A zero machine against origin X 1.5, Y -1.23456 and tool 0.5 gives X -1.5, Y 1.23456 rounded
    // to four decimals as 1.2346, and Z -0.5.
    EXPECT_EQ(positionLine({0, 0, 0, 0, 0, 0}, {1.5, -1.23456, 0, 0, 0, 0}, 0.5),
              "G1X-1.5000Y1.2346Z-0.5000A0.0000");
}

// G entries are ten times the code, so 591 prints G59.1 and 980 prints G98; M entries are the code
// itself. In both, an entry of -1 is skipped, only the indexes from the second to the third
// argument are read, and each code is followed by a space.
TEST(ReadoutFormat, CodesOriginsFeedsAndTimes) {
    const std::array<int32_t, 12> g = {0, 10, 170, 400, 210, 900, 591, -1, 980, 500, 610, 800};
    EXPECT_EQ(activeGCodesText(g, 1, 6), "G1 G17 G40 G21 G90 G59.1 ");
    EXPECT_EQ(activeGCodesText(g, 7, 11), "G98 G50 G61 G80 ");
    const std::array<int32_t, 7> m = {0, 5, -1, 9, 48, -1, 3};
    EXPECT_EQ(activeMCodesText(m, 1, 6), "M5 M9 M48 M3 ");
    EXPECT_EQ(feedSpeedText(800, 12000), "F800.0 S12000.0");

    const std::array<double, 6> origin = {1.5, 0, 0, 0, 2, 3};
    // Origin 2 prints as G55 and origin 9 as G59.3. Without the third argument, B and C carry a
    // space before their figure; with it, they do not.
    EXPECT_EQ(workOriginText(2, origin),
              " WCS G55 : X:1.500 Y:0.000 Z:0.000 A:0.000 B: 2.000 C: 3.000");
    EXPECT_EQ(workOriginText(9, origin, true),
              " WCS G59.3 : X:1.500 Y:0.000 Z:0.000 A:0.000 B:2.000 C:3.000");
    // X at 1.5 is enough to show the origin in red.
    EXPECT_TRUE(workOriginShownRed(origin));
    EXPECT_FALSE(workOriginShownRed({0, 0, 0, 0, 7, 7})) << "only X, Y, Z and A count";

    // The overridden feed is feed times percent: 1000 at 50 % is 500.0.
    EXPECT_EQ(feedAndSpeedLine(1000, 50, 8000, 255, 100), "F= 1000.0 (OVR 500.0) S=8000");
    EXPECT_EQ(feedAndSpeedLine(1000, 100, 8000, 255, 150), "F= 1000.0 (OVR 1000.0) S=8000")
        << "the speed is capped at the maximum";

    // 3725 s is 1 h, 2 min and 5 s. Half a second left shows as zero, while an elapsed time past
    // the total gives no text at all.
    EXPECT_EQ(timeToEnd(3725, 0), "01:02:05");
    EXPECT_EQ(timeToEnd(100, 99.5), "00:00:00");
    EXPECT_EQ(timeToEnd(100, 101), std::nullopt);

    // These rows fit a full buffer of 600: 12 is 2 %, 600 is 100 %, and a negative count clamps to
    // 0.
    EXPECT_EQ(bufferPercent(600), 100);
    EXPECT_EQ(bufferPercent(12), 2);
    EXPECT_EQ(bufferPercent(-5), 0);
}

} // namespace
} // namespace sparvel

#include "ui/main_window/override_ramp.h"

namespace sparvel {
namespace {

// The rows show steps of 10 only while the gap is over 10; from 140 the gap is exactly 10 and the
// steps become 1. The values 100, 110, 120, 130, 140 and 141 to 149 make 14, and reaching 150 ends
// the loop before it is recorded. From 100, a target of 95 steps 1 to 99, a target of 0 steps 10
// to 90, and a value already at its target stays.
TEST(OverrideRamp, StepsOfTenFarAwayAndOfOneClose) {
    // From 100 to 150: 110, 120, 130, 140 (gap 10 then), 141 ... 150.
    std::vector<int32_t> seen;
    for (int32_t v = 100; v != 150; v = rampOverride(v, 150))
        seen.push_back(v);
    EXPECT_EQ(seen.size(), 14u);
    EXPECT_EQ(seen[1], 110);
    EXPECT_EQ(seen[4], 140);
    EXPECT_EQ(seen[5], 141);
    EXPECT_EQ(rampOverride(100, 95), 99);
    EXPECT_EQ(rampOverride(100, 0), 90);
    EXPECT_EQ(rampOverride(7, 7), 7);
}

// Forward moves to the next multiple of five above, back to the one below, so 102 goes to 105 or
// 100. The third argument caps the top at 150, and the bottom stays at 0, so 3 back gives 0.
TEST(OverrideRamp, TheWheelSnapsToMultiplesOfFive) {
    const struct {
        int32_t at;
        bool forward;
        int32_t to;
    } cases[] = {{100, true, 105}, {100, false, 95}, {102, true, 105}, {102, false, 100},
                 {148, true, 150}, {150, true, 150}, {0, false, 0},     {3, false, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(wheelSnap(c.at, c.forward, 150), c.to) << c.at << (c.forward ? " +" : " -");
}

} // namespace
} // namespace sparvel

#include "ui/main_window/working_cycle.h"

namespace sparvel {
namespace {

// A board whose runs take a few polls each, driven by the cycle's clock.
struct CycleBench {
    // Each onSleep call stands for one poll of the board. During a run, each sleep counts
    // pollsLeft down, and when it reaches zero in the run numbered stopDuringRun, the board turns
    // to csStop.
    VirtualClock clock;
    int runsStarted = 0;
    int pollsLeft = 0;
    bool refuse = false;
    // 0 matches no run, since a run is counted before its polls start, so by default the board
    // never stops.
    int stopDuringRun = 0; // the run during which the board stops
    TControllerStatus state = TControllerStatus::csIdle;
    // Collects each report the cycle makes through its last callback, in order.
    std::vector<bool> started;

    CycleContext context() {
        clock.onSleep = [this](uint32_t) {
            if (pollsLeft > 0 && --pollsLeft == 0 && stopDuringRun == runsStarted)
                state = TControllerStatus::csStop;
        };
        // The first callback starts a run of three polls unless refuse is set, in which case
        // nothing starts and runsStarted stays put. The second answers whether a run is still
        // going, and the third gives the board state.
        return CycleContext{[this] {
                                if (refuse)
                                    return;
                                ++runsStarted;
                                pollsLeft = 3;
                            },
                            [this] { return pollsLeft > 0; },
                            [this] { return state; },
                            [this](bool on) { started.push_back(on); }, clock};
    }
};

// Three runs of three polls each, and the cycle reports its start once and its end once.
TEST(WorkingCycle, RunsTheProgramTheTimesAsked) {
    CycleBench b;
    TCycleThread t(b.context(), 3);
    t.Execute();
    EXPECT_EQ(b.runsStarted, 3);
    EXPECT_EQ(b.started, (std::vector<bool>{true, false}));
}

// The board stops as run 2 finishes its polls, so only two of the five runs asked for start, and
// the last report is the end.
TEST(WorkingCycle, AStopDuringARunEndsTheCycleAfterIt) {
    CycleBench b;
    b.stopDuringRun = 2;
    TCycleThread t(b.context(), 5);
    t.Execute();
    EXPECT_EQ(b.runsStarted, 2);
    EXPECT_EQ(b.started.back(), false);
}

// A refused first run still leaves the start and the end reported, in that order, with no run
// counted.
TEST(WorkingCycle, ARefusedRunEndsTheCycleAtOnce) {
    CycleBench b;
    b.refuse = true;
    TCycleThread t(b.context(), 4);
    t.Execute();
    EXPECT_EQ(b.runsStarted, 0);
    EXPECT_EQ(b.started, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace sparvel

namespace sparvel {
namespace {

// Only http or https, in any case, followed by something after "://" goes to the browser. Other
// schemes, bare paths and the empty string are refused.
TEST(HelpLinks, OnlyWebAddressesGoToTheBrowser) {
    EXPECT_TRUE(isWebAddress("https://example.invalid/sparvel.htm"));
    EXPECT_TRUE(isWebAddress("HTTP://example.invalid"));
    for (const char* refused : {"file:///usr/bin/xterm", "/usr/bin/xterm", "javascript:alert(1)",
                                "ftp://example.invalid", "https://", ""})
        EXPECT_FALSE(isWebAddress(refused)) << refused;
}

} // namespace
} // namespace sparvel
