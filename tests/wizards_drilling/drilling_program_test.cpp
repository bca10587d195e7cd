// The drilling programs: golden text for every mode in both wizards (with
// rotation, unchecked holes and coolant), the milled-hole spiral, and every
// program run through the interpreter, which must accept it and keep the tool
// inside the wizard's own extents, rapids above the safe height.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "interpreter/canon.h"
#include "interpreter/canon_ports.h"
#include "interpreter/error_codes.h"
#include "interpreter/rs274ngc.h"
#include "platform/numbers.h"
#include "tests/wizards_drilling/drilling_options_fixture.h"
#include "wizards/drilling/drilling_program.h"

namespace sparvel::drilling {
namespace {

using test::validOptions;

using Lines = std::vector<std::string>;

// Holes of a grid with every position checked except the given indices, which must lie below
// gridHoleCount(grid) and count in the order linearHoles returns the holes; withChecks pairs each
// hole with its flag.
std::vector<Hole> linear(const LinearGrid& grid, const std::vector<size_t>& unchecked = {}) {
    std::vector<bool> checks(static_cast<size_t>(gridHoleCount(grid)), true);
    for (size_t k : unchecked)
        checks[k] = false;
    return withChecks(linearHoles(grid), checks);
}

// The same for a circle: one flag per pattern.holeCount position, cleared at the listed indices.
std::vector<Hole> circular(const CircularPattern& pattern,
                           const std::vector<size_t>& unchecked = {}) {
    std::vector<bool> checks(static_cast<size_t>(pattern.holeCount), true);
    for (size_t k : unchecked)
        checks[k] = false;
    return withChecks(circularHoles(pattern), checks);
}

// Moves as the toolpath receives them, with the machine's position kept.
class MoveSink : public interp::NullToolpathSink {
public:
    // A straight or arc move with the point it started from, which the toolpath calls do not pass
    // and the sink supplies from the previous end point.
    struct Move {
        enum class Kind { Traverse, Feed, Arc } kind;
        double fromX, fromY, fromZ, x, y, z;
        // Set only for arcs; straight moves leave it at 0 and it is not read for them.
        double cx = 0, cy = 0; // arc centre
    };
    std::vector<Move> moves;
    // Starts at the origin; after the setup line of interpret() it holds that line's end, so the
    // program's first move starts there.
    double x = 0, y = 0, z = 0;

    // Only the end point is kept; the remaining arguments are ignored.
    void AddStraightTraverse(double ex, double ey, double ez, double, double, double, int32_t,
                             uint8_t) override {
        add({Move::Kind::Traverse, x, y, z, ex, ey, ez});
    }
    void AddStraightFeed(double ex, double ey, double ez, double, double, double,
                         int32_t) override {
        add({Move::Kind::Feed, x, y, z, ex, ey, ez});
    }
    // Read as an arc in the XY plane: the first two end values become X and Y, the third end value
    // Z, and the two centre values the arc's centre; the rest is ignored.
    void AddArc(double e1, double e2, double c1, double c2, int32_t, double e3, double, double,
                double, int32_t, int32_t) override {
        add({Move::Kind::Arc, x, y, z, e1, e2, e3, c1, c2});
    }

private:
    // The position is updated after recording, so each move's from fields hold the previous move's
    // end.
    void add(const Move& m) {
        moves.push_back(m);
        x = m.x;
        y = m.y;
        z = m.z;
    }
};

// Interprets the program after putting the tool 1 mm into the work at X0 Y0,
// as a tool left in the last hole of an earlier job would stand.
struct Interpretation {
    int32_t result = 0;
    std::string failedLine;
    std::vector<MoveSink::Move> moves;
};

// Runs the lines one by one through a fresh interpreter in graphic mode that sends its moves to a
// MoveSink, with the program folder pointed at a path that does not exist under the test temp
// folder. Returns the first failing result with its line, or the last result with the program's
// moves.
Interpretation interpret(const Lines& program) {
    interp::Canon canon;
    MoveSink sink;
    canon.setProgramFolder(::testing::TempDir() + "sparvel-drilling-no-such-folder/");
    canon.SET_LINE_CONTAINER(&sink);
    canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
    interp::Rs274ngc interp{canon};
    Interpretation out;
    // An initialisation failure is returned with no moves and no failed line.
    out.result = interp.rs274ngc_init();
    if (out.result != interp::RS274NGC_OK)
        return out;
    // The setup line puts the tool 1 mm into the work at X0 Y0 so the program's opening moves are
    // tested from there; M2 ends the program.
    Lines all{"G1 Z-1 F10"};
    all.insert(all.end(), program.begin(), program.end());
    all.push_back("M2");
    size_t index = 0;
    for (const std::string& line : all) {
        // A line is executed only when reading it returned a code no greater than
        // RS274NGC_ENDFILE; any other read code is checked below as it stands.
        out.result = interp.rs274ngc_read(line);
        if (out.result <= interp::RS274NGC_ENDFILE)
            out.result = interp.rs274ngc_execute("");
        // EXIT counts as success alongside OK.
        if (out.result != interp::RS274NGC_OK && out.result != interp::RS274NGC_EXIT) {
            out.failedLine = line;
            return out;
        }
        // After the setup line only, its recorded move is dropped while the sink's position stays
        // at Z-1, so the first program move starts from inside the hole.
        if (index++ == 0)
            sink.moves.clear();
    }
    out.moves = sink.moves;
    return out;
}

// The program runs and keeps to the wizard's extents: before its first feed or
// move across the work the tool only rises; every rapid across the work runs at or
// above the safe height; every point and arc stays in the holes' box.
void expectRunsInsideItsExtents(const Lines& program, const std::vector<Hole>& holes,
                                const DrillingOptions& o, const std::string& name) {
    const Interpretation run = interpret(program);
    // Any other result names the code and the line that failed.
    ASSERT_TRUE(run.result == interp::RS274NGC_OK || run.result == interp::RS274NGC_EXIT)
        << name << ": error " << run.result << " at \"" << run.failedLine << "\"";
    ASSERT_FALSE(run.moves.empty()) << name;
    // The box every move must stay in, as the wizard computes it for these holes and options; tol
    // absorbs coordinates rounded to four decimals, such as 8.6603 for 10 cos 30 = 8.660254.
    const Extents e = drillingExtents(holes, o);
    constexpr double tol = 1e-4;
    bool crossed = false;
    for (const MoveSink::Move& m : run.moves) {
        // A move crosses the work when its XY end differs from its start by more than 1e-9; pure Z
        // moves do not.
        const bool acrossTheWork = std::hypot(m.x - m.fromX, m.y - m.fromY) > 1e-9;
        using Kind = MoveSink::Move::Kind;
        // Until the first feed, arc or XY move, only vertical rapids are allowed and none may go
        // down, since the tool starts 1 mm in the work; these moves are exempt from the box.
        if (!crossed && !acrossTheWork && m.kind == Kind::Traverse) {
            EXPECT_GE(m.z, m.fromZ) << name << ": moves down before reaching the first hole";
            continue;
        }
        crossed = true;
        EXPECT_GE(m.x, e.minX - tol) << name;
        EXPECT_LE(m.x, e.maxX + tol) << name;
        EXPECT_GE(m.y, e.minY - tol) << name;
        EXPECT_LE(m.y, e.maxY + tol) << name;
        EXPECT_GE(m.z, e.minZ - tol) << name;
        EXPECT_LE(m.z, e.maxZ + tol) << name;
        if (m.kind == Kind::Traverse && acrossTheWork) {
            // The lower of the two ends is checked, so a rapid across the work that starts or ends
            // under the safe height fails.
            EXPECT_GE(std::min(m.fromZ, m.z), o.safeHeight - tol)
                << name << ": rapid across the work below the safe height";
        }
        // Only G83 comes back down its own hole at rapid; others never rapid
        // below the safe height.
        if (m.kind == Kind::Traverse && m.z < m.fromZ && o.mode != DrillingMode::Increment) {
            EXPECT_GE(m.z, o.safeHeight - tol) << name << ": plunges at rapid";
        }
        if (m.kind == Kind::Arc) {
            // The radius is taken from the arc's end point and the whole circle of that radius
            // must fit the box, which covers any part of it the arc sweeps.
            const double r = std::hypot(m.x - m.cx, m.y - m.cy);
            EXPECT_GE(m.cx - r, e.minX - tol) << name;
            EXPECT_LE(m.cx + r, e.maxX + tol) << name;
            EXPECT_GE(m.cy - r, e.minY - tol) << name;
            EXPECT_LE(m.cy + r, e.maxY + tol) << name;
        }
    }
}

// One expected program: the wizard, its holes with their checks, the options, and the exact text
// lines.
struct Golden {
    const char* name;
    WizardKind kind;
    std::vector<Hole> holes;
    DrillingOptions options;
    Lines expected;
};

// Options are taken by value, edited and returned, so a case can derive its options from the
// fixture in one expression.
DrillingOptions with(DrillingOptions o, const std::function<void(DrillingOptions&)>& change) {
    change(o);
    return o;
}

// Each arc is a half turn written with only Y and J, so X stays on the centre line and the arc's
// centre lies halfway to its end: 10 up to 11.5 with J0.75, down to 8.5, up to 13, down to 7, each
// diameter 1.5 wider; the rise to 13.5 is cut to reach radius 3.5, then a full circle at 13.5 with
// J-3.5 and a half turn back to 10. F appears on the first arc only.
const Lines kMilledHoleLevel = {
    // Spiral about (30, 10): spacing 1.5, last radius 3.5, counter-clockwise.
    "G3 Y11.5000 j0.7500 F150.000", "G3 Y8.5000 j-1.5000", "G3 Y13.0000 j2.2500",
    "G3 Y7.0000 j-3.0000",          "G3 Y13.5000 j3.2500", "G3 Y13.5000 j-3.5000",
    "G3 Y10.0000 j-1.7500"};

// A milled hole at depth 3 cut in two levels with increment 2: plunge at the plunge rate 40 to
// Z-2, spiral, plunge to Z-3, the full depth, spiral again, then a rapid to the safe height 5.
Lines milledHole(const Lines& head) {
    Lines out = head;
    out.push_back("G1 Z-2.0000 F40.000");
    out.insert(out.end(), kMilledHoleLevel.begin(), kMilledHoleLevel.end());
    out.push_back("G1 Z-3.0000 F40.000");
    out.insert(out.end(), kMilledHoleLevel.begin(), kMilledHoleLevel.end());
    out.push_back("G0 Z5.0000");
    return out;
}

std::vector<Golden> goldenPrograms() {
    using M = DrillingMode;
    // Milled options shared by both wizards: CCW gives G3 arcs, coolant adds M8 to the spindle
    // line, and the safe height is 5.
    const DrillingOptions milled = with(validOptions(M::Milled), [](DrillingOptions& o) {
        o.depth = 3;
        o.safeHeight = 5;
        o.orientation = Orientation::CCW;
        o.coolant = true;
    });
    // The fixture's options give T1; milled and chip-break programs start with no G98/G99 line and
    // move the tool with explicit G0 and G1.
    const Lines milledHead = {"T1M6", "M3M8 S1000.00000", "G0 Z5.0000", "G0 X30.0000 Y10.0000"};
    Lines linearMilled = milledHole(milledHead);
    // The linear wizard repeats the rapid to the safe height before G80, while the circular wizard
    // ends with G80 alone.
    linearMilled.insert(linearMilled.end(), {"G0 Z5.0000", "G80"});
    Lines circularMilled = milledHole(milledHead);
    circularMilled.push_back("G80");
    return {
        // 2 x 2 grid turned by 90 degrees about (10, 20): (10,20) (10,35) (0,35) (0,20);
        // the second hole unchecked.
        {"linear G81, rotated, coolant",
         WizardKind::Linear,
         linear({.cx = 10,
                 .cy = 20,
                 .colIncrem = 15,
                 .rowIncrem = 10,
                 .colNumber = 2,
                 .rowNumber = 2,
                 .angle = 90},
                {1}),
         with(validOptions(M::Simple),
              [](DrillingOptions& o) {
                  // Tool index 1 is written T2; G98 becomes the program's first line and coolant
                  // joins M3 as M3M8.
                  o.toolIndex = 1;
                  o.retractMode = RetractMode::G98;
                  o.coolant = true;
                  o.spindleSpeed = 1200;
              }),
         {"G98", "T2M6", "M3M8 S1200.00000", "G81 X10.0000 Y20.0000 Z-5.0000 R2.0000 F150.000",
          "X0.0000 Y35.0000", "X0.0000 Y20.0000", "G80"}},
        // Row offset 5: the second row, run backward, is 5 to the right.
        {"linear G83, row offset",
         WizardKind::Linear,
         linear({.colIncrem = 10, .rowIncrem = 10, .rowOffset = 5, .colNumber = 2, .rowNumber = 2}),
         with(validOptions(M::Increment),
              [](DrillingOptions& o) {
                  // Tool index 2 gives T3. The negative increment is written Q1.5000 without its
                  // sign, and only the first G83 line carries Z, R, Q and F; later holes give X
                  // and Y alone.
                  o.toolIndex = 2;
                  o.depth = 4;
                  o.safeHeight = 3;
                  o.increment = -1.5;
                  o.feed = 100;
              }),
         {"G99", "T3M6", "M3 S1000.00000", "G83 X0.0000 Y0.0000 Z-4.0000 R3.0000 Q1.5000 F100.000",
          "X10.0000 Y0.0000", "X15.0000 Y10.0000", "X5.0000 Y10.0000", "G80"}},
        // Arc 0 to 90 degrees, 4 holes at 0, 30, 60, 90 on radius 10; 30 unchecked.
        {"circular G82, arc",
         WizardKind::Circular,
         circular({.diameter = 20, .a1 = 0, .a2 = 90, .holeCount = 4}, {1}),
         with(validOptions(M::Pause),
              [](DrillingOptions& o) {
                  // A negative depth is written as the same Z-3.0000 a depth of 3 gives; 800.5 rpm
                  // is written with five decimals and the 0.25 s pause with three. Drilled holes
                  // on radius 10: (10, 0), (5, 8.6603), (0, 10).
                  o.depth = -3;
                  o.safeHeight = 1.5;
                  o.pause = 0.25;
                  o.feed = 60;
                  o.spindleSpeed = 800.5;
              }),
         {"G99", "T1M6", "M3 S800.50000", "G82 X10.0000 Y0.0000 Z-3.0000 R1.5000 P0.250 F60.000",
          "X5.0000 Y8.6603", "X0.0000 Y10.0000", "G80"}},
        // Full circle of 4 about (5, 5), the third (180 degrees) unchecked.
        {"circular G83, coolant",
         WizardKind::Circular,
         circular({.cx = 5, .cy = 5, .diameter = 10, .holeCount = 4}, {2}),
         with(validOptions(M::Increment),
              [](DrillingOptions& o) {
                  // Radius 5 about (5, 5): 0 degrees gives (10, 5), 90 gives (5, 10), 270 gives
                  // (5, 0); 180 at (0, 5) is unchecked.
                  o.retractMode = RetractMode::G98;
                  o.coolant = true;
                  o.increment = 1.25;
                  o.depth = 6;
                  o.safeHeight = 3;
                  o.feed = 90;
              }),
         {"G98", "T1M6", "M3M8 S1000.00000",
          "G83 X10.0000 Y5.0000 Z-6.0000 R3.0000 Q1.2500 F90.000", "X5.0000 Y10.0000",
          "X5.0000 Y0.0000", "G80"}},
        // 90 and 270 degrees: X lands a hair either side of 0 and is written 0.
        {"circular G81",
         WizardKind::Circular,
         circular({.diameter = 20, .a1 = 90, .a2 = 90, .holeCount = 2}),
         with(validOptions(M::Simple),
              [](DrillingOptions& o) {
                  // Equal start and end angles give a full circle, two holes 180 degrees apart at
                  // 90 and 270; tool index 3 gives T4.
                  o.toolIndex = 3;
                  o.safeHeight = 1;
              }),
         {"G99", "T4M6", "M3 S1000.00000", "G81 X0.0000 Y10.0000 Z-5.0000 R1.0000 F150.000",
          "X0.0000 Y-10.0000", "G80"}},
        {"linear G82, one hole",
         WizardKind::Linear,
         linear({.cx = -4, .cy = 2.5}),
         validOptions(M::Pause),
         {"G99", "T1M6", "M3 S1000.00000", "G82 X-4.0000 Y2.5000 Z-5.0000 R2.0000 P0.500 F150.000",
          "G80"}},
        // Full circle of two holes about (50, 50): at 0 and 180 degrees.
        {"circular chip break, coolant",
         WizardKind::Circular,
         circular({.cx = 50, .cy = 50, .diameter = 20, .holeCount = 2}),
         with(validOptions(M::ChipBreak), [](DrillingOptions& o) { o.coolant = true; }),
         {"T1M6", "M3M8 S1000.00000", "G0 Z2.0000", "G0 X60.0000 Y50.0000",
          "G1 Z-2.0000 G4 P0.500 F150.000", "Z-4.0000 G4 P0.500", "Z-5.0000 G4 P0.500",
          "G0 Z2.0000", "G0 X40.0000 Y50.0000", "G1 Z-2.0000 G4 P0.500", "Z-4.0000 G4 P0.500",
          "Z-5.0000 G4 P0.500", "G0 Z2.0000", "G80"}},
        // An increment past the depth: one peck to the full depth.
        {"linear chip break, increment past the depth",
         WizardKind::Linear,
         linear({.colIncrem = 10, .colNumber = 2}, {0}),
         with(validOptions(M::ChipBreak),
              [](DrillingOptions& o) {
                  // Increment 10 past depth 3 gives a single peck straight to Z-3; the first hole
                  // is unchecked, so only (10, 0) is drilled.
                  o.depth = 3;
                  o.increment = 10;
              }),
         {"T1M6", "M3 S1000.00000", "G0 Z2.0000", "G0 X10.0000 Y0.0000",
          "G1 Z-3.0000 G4 P0.500 F150.000", "G0 Z2.0000", "G80"}},
        // The first of the two holes unchecked: one milled hole at (30, 10), two levels.
        {"linear milled", WizardKind::Linear,
         linear({.cx = 10, .cy = 10, .colIncrem = 20, .colNumber = 2}, {0}), milled, linearMilled},
        {"circular milled", WizardKind::Circular,
         circular({.cx = 20, .cy = 10, .diameter = 20, .a1 = 180, .a2 = 0, .holeCount = 2}, {0}),
         milled, circularMilled},
    };
}

// Each golden program must match its text exactly and also run through the interpreter within its
// extents.
TEST(DrillingProgram, GoldenProgramsRunInsideTheirExtents) {
    for (const Golden& g : goldenPrograms()) {
        const Lines program = drillingProgram(g.kind, g.holes, g.options);
        EXPECT_EQ(program, g.expected) << g.name;
        expectRunsInsideItsExtents(program, g.holes, g.options, g.name);
    }
}

// A grid with rotation, a negative row step, a row offset and alternate set, three of its twelve
// holes unchecked, and an arc from 300 to 45 degrees crossing 0 with its fourth hole unchecked;
// every mode and both retracts run against both.
TEST(DrillingProgram, EveryModeRunsInsideItsExtentsInBothWizards) {
    using M = DrillingMode;
    // A turned grid with offsets and unchecked holes, and an arc across 0.
    const auto grid = linear({.cx = -20,
                              .cy = 15,
                              .colIncrem = 12,
                              .rowIncrem = -9,
                              .rowOffset = 4,
                              .alternate = true,
                              .colNumber = 4,
                              .rowNumber = 3,
                              .angle = 33},
                             {0, 5, 11});
    const auto arc =
        circular({.cx = 7, .cy = -3, .diameter = 80, .a1 = 300, .a2 = 45, .holeCount = 7}, {3});
    for (M mode : {M::Simple, M::Pause, M::Increment, M::ChipBreak, M::Milled}) {
        for (RetractMode retract : {RetractMode::G98, RetractMode::G99}) {
            DrillingOptions o = validOptions(mode);
            o.retractMode = retract;
            // Depth 4.3 with increment 1.1 makes the last peck shorter: 1.1, 2.2, 3.3, then 4.3.
            o.depth = 4.3;
            o.increment = 1.1;
            // Coolant is on with G98 and off with G99, so both spindle lines are run.
            o.coolant = retract == RetractMode::G98;
            const std::string name =
                "mode " + std::to_string(int(mode)) + " retract " + std::to_string(int(retract));
            expectRunsInsideItsExtents(drillingProgram(WizardKind::Linear, grid, o), grid, o,
                                       "linear " + name);
            expectRunsInsideItsExtents(drillingProgram(WizardKind::Circular, arc, o), arc, o,
                                       "circular " + name);
        }
    }
}

// Pecks count from the face at Z0, not from the safe height, and the last one stops exactly at the
// depth: increment 2 to depth 5 gives -2, -4, -5.
TEST(DrillingProgram, ChipBreakPecksCountFromTheFaceAndEndAtTheDepth) {
    struct Case {
        double safeHeight, increment, depth;
        Lines pecks;
    };
    // 2.5 divides 5 exactly, giving two pecks and no zero-length third; 0.1 steps to 0.3 give
    // exactly three despite floating-point sums; an increment of 7 past depth 5 gives one.
    const Case cases[] = {
        {2, 2, 5, {"G1 Z-2.0000 G4 P0.500 F150.000", "Z-4.0000 G4 P0.500", "Z-5.0000 G4 P0.500"}},
        {2, 2.5, 5, {"G1 Z-2.5000 G4 P0.500 F150.000", "Z-5.0000 G4 P0.500"}},
        {0.1,
         0.1,
         0.3,
         {"G1 Z-0.1000 G4 P0.500 F150.000", "Z-0.2000 G4 P0.500", "Z-0.3000 G4 P0.500"}},
        {2, 7, 5, {"G1 Z-5.0000 G4 P0.500 F150.000"}},
        // Even from the face itself the one peck is fed, not rapid.
        {0, 5, 5, {"G1 Z-5.0000 G4 P0.500 F150.000"}},
    };
    for (const Case& c : cases) {
        DrillingOptions o = validOptions(DrillingMode::ChipBreak);
        o.safeHeight = c.safeHeight;
        o.increment = c.increment;
        o.depth = c.depth;
        // linear({}) is the default grid, a single hole at X0 Y0 as the expected lines show.
        const Lines program = drillingProgram(WizardKind::Linear, linear({}), o);
        // The safe-height rapids are built with formatFixed to four decimals, as the program
        // writes them.
        Lines expected{"T1M6", "M3 S1000.00000", "G0 Z" + formatFixed(c.safeHeight, 4),
                       "G0 X0.0000 Y0.0000"};
        expected.insert(expected.end(), c.pecks.begin(), c.pecks.end());
        expected.push_back("G0 Z" + formatFixed(c.safeHeight, 4));
        expected.push_back("G80");
        EXPECT_EQ(program, expected) << "increment " << c.increment << " depth " << c.depth;
    }
}

TEST(DrillingProgram, SpiralEndsOnTheLastRadiusThenCirclesAndReturns) {
    // Overlap 50 with a 3 mm tool in a 10 mm hole: spacing 1.5, last radius 3.5.
    Lines code;
    // Spacing 1.5, last radius 3.5, centre Y 0, clockwise, feed 100: the arcs of kMilledHoleLevel
    // about Y0, written G2.
    makePocket(code, 1.5, 3.5, 0, true, Orientation::CW, 100);
    EXPECT_EQ(code, (Lines{"G2 Y1.5000 j0.7500 F100.000", "G2 Y-1.5000 j-1.5000",
                           "G2 Y3.0000 j2.2500", "G2 Y-3.0000 j-3.0000", "G2 Y3.5000 j3.2500",
                           "G2 Y3.5000 j-3.5000", "G2 Y0.0000 j-1.7500"}));
    // A spacing past the radius: one arc out, the circle, back.
    code.clear();
    // Spacing 5 exceeds radius 1, so the first arc goes from the centre at Y-2 only to Y-1, the
    // full circle at Y-1 has J-1 about -2, and the last arc returns to -2 through centre -1.5.
    makePocket(code, 5, 1, -2, true, Orientation::CCW, 80);
    EXPECT_EQ(code, (Lines{"G3 Y-1.0000 j0.5000 F80.000", "G3 Y-1.0000 j-1.0000",
                           "G3 Y-2.0000 j-0.5000"}));
    // A zero spacing is rejected with std::invalid_argument.
    EXPECT_THROW(makePocket(code, 0, 1, 0, true, Orientation::CW, 80), std::invalid_argument);
}

} // namespace
} // namespace sparvel::drilling
