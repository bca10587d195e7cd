// The tube wizard's G-code: golden programs for rings, inclined and saddle cuts
// with the rotary A axis and with Y as the rotary axis, in both orders, their
// values worked out by hand; and every program read by the interpreter.

#include "wizards/tube/cut_catalogue.h"
#include "wizards/tube/tube_gcode.h"

#include "tests/interpreter/interp_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparvel::tube {
namespace {

using Lines = std::vector<std::string>;
using interp::RS274NGC_EXIT;

// Tube 80 mm (r 40): pierce at 45, cut at 42; Y travel 200 mm a turn, so the
// Y-as-rotary feed is 500 x 200 / (2 pi 40) = 397.887 and 1 degree is 0.5556 mm.
TubeGCodeSettings settings(bool aAxis, bool reverse = false, int aAxisAlong = 0) {
    TubeGCodeSettings s;
    s.pipe.DiametroTubo = 80;
    s.pipe.Altezzasfondamento = 5;
    s.pipe.AltezzaTaglio = 2;
    s.pipe.FeedSF = 300;
    s.pipe.Feed = 500;
    s.pipe.YDist = 200;
    s.pipe.TPistone = 0.5;
    s.pipe.TSfondamento = 0.2;
    s.pipe.PipeCutUseAAxis = aAxis;
    s.pipe.ReverseOrder = reverse;
    s.AAxisAlong = aAxisAlong;
    s.tubeRadius = 40;
    return s;
}

constexpr TubeDimensions kTube{40, 0, 0};

Cut ring(double x) { return *buildCell(8, {x, 0, 0, 0, 0}, kTube).cut; }
// Elbow cut at 45 degrees: x = 40 cos a, angle around the tube a - 90.
Cut inclined(double x) { return *buildCell(8, {x, 0, 0, 45, 0}, kTube).cut; }
// Saddle on a pipe of diameter 120 (R 60): set back 60 - sqrt(3600 - 1600
// sin^2 a) at a = 270 + 0.5 i, angle around the tube a - 270.
Cut saddle(double x) { return *buildCell(0, {x, 120, 0, 0, 0}, kTube).cut; }

// Everything of a cut's block but its point lines.
Lines aAxisHead(const std::string& comment, const std::string& g0, bool piston) {
    Lines l{comment, g0};
    if (piston)
        l.insert(l.end(), {"M3", "G04P0.500"});
    l.insert(l.end(), {"M90", "G04P0.200", "G1 Z42.000 F300.00", "F500.00"});
    return l;
}
Lines yRotaryHead(const std::string& comment, const std::string& g0, bool piston) {
    Lines l{comment, g0};
    if (piston)
        l.insert(l.end(), {"M3", "G04P0.500"});
    l.insert(l.end(), {"M90", "G04P0.200", "G1 F397.89"});
    return l;
}

Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Lines slice(const Lines& l, size_t from, size_t count) {
    return {l.begin() + static_cast<std::ptrdiff_t>(from),
            l.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

int32_t interpret(Lines program) {
    program.push_back("M2");
    interp::test::InterpHarness harness;
    return harness.program(program);
}

// A ring: every point at one place along the tube, so one point line after
// the set-up, a whole turn on (A 360, or Y 200 at 200 mm a turn).
TEST(TubeGCode, RingTurnsOnceInOneLineOnBothGenerators) {
    TubeCutList cuts;
    cuts.add(ring(100));
    const std::string comment = "(Taglio dritto. Quota X=100.000)";
    const Lines a = concat({aAxisHead(comment, "G0 X100.000 Y0 Z45.000 A0.000", true),
                            {"X100.000 A360.000", "M91", "M5"}});
    const Lines y = concat({yRotaryHead(comment, "G0 X100.000 Y0.000", true),
                            {"X100.000 Y200.000", "M91", "M5"}});
    for (const auto& [aAxis, expected] : {std::pair{true, a}, std::pair{false, y}}) {
        EXPECT_EQ(generateTubeProgram(cuts, settings(aAxis)), expected);
        EXPECT_EQ(interpret(expected), RS274NGC_EXIT);
    }
    // The comment's letter follows the A axis' direction even with Y as rotary.
    EXPECT_EQ(generateTubeProgram(cuts, settings(false, false, 1)).front(),
              "(Taglio dritto. Quota Y=100.000)");
    // A diameter in the settings that the cuts were not built on moves no
    // height: both stand above the tube the ring lies on.
    TubeGCodeSettings other = settings(true);
    other.pipe.DiametroTubo = 100;
    EXPECT_EQ(generateTubeProgram(cuts, other), a);
}

// A ring at 100 and a 45 degree cut at 200, points 180, 360, 540 and 720 of
// the inclined cut at a = 180, 270, 360, 450. High X first: with the A axis the
// inclined cut turns from 0 to 360 and the ring on from 360 to 720; with Y as
// rotary each cut starts Y from its own first angle (200 mm a turn).
// Reversed, the ring comes first.
TEST(TubeGCode, InclinedCutAndRingInBothOrdersOnBothGenerators) {
    TubeCutList cuts;
    cuts.add(ring(100));
    cuts.add(inclined(200));
    const struct {
        bool aAxis;
        Lines (*head)(const std::string&, const std::string&, bool);
        std::string inclinedG0, ringG0, ringEnd;
        Lines samples;
        std::string reversedG0, reversedSample, reversedEnd;
    } cases[] = {
        {true,
         aAxisHead,
         "G0 X200.000 Y0 Z45.000 A0.000",
         "G0 X100.000 Y0 Z45.000 A360.000",
         "X100.000 A720.000",
         {"X160.000 A90.000", "X200.000 A180.000", "X240.000 A270.000", "X200.000 A360.000"},
         "G0 X200.000 Y0 Z45.000 A360.000",
         "X160.000 A450.000",
         "X200.000 A720.000"},
        {false,
         yRotaryHead,
         "G0 X200.000 Y0.000",
         "G0 X100.000 Y0.000",
         "X100.000 Y200.000",
         {"X160.000 Y50.000", "X200.000 Y100.000", "X240.000 Y150.000", "X200.000 Y200.000"},
         "G0 X200.000 Y0.000",
         "X160.000 Y50.000",
         "X200.000 Y200.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aAxis ? "A axis" : "Y as rotary");
        const Lines inclinedHead = c.head("(Taglio angolato. Quota X=200.000)", c.inclinedG0, true);
        const Lines ringBlock = concat(
            {c.head("(Taglio dritto. Quota X=100.000)", c.ringG0, false), {c.ringEnd, "M91"}});
        const Lines out = generateTubeProgram(cuts, settings(c.aAxis));
        ASSERT_EQ(out.size(), inclinedHead.size() + 720 + 1 + ringBlock.size() + 1);
        EXPECT_EQ(slice(out, 0, inclinedHead.size()), inclinedHead);
        const size_t p = inclinedHead.size() - 1; // point i is line p + i
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(out[p + 180 * (k + 1)], c.samples[k]);
        EXPECT_EQ(slice(out, p + 721, ringBlock.size() + 2),
                  concat({{"M91"}, ringBlock, {"M5"}}));
        EXPECT_EQ(interpret(out), RS274NGC_EXIT);

        const Lines reversed = generateTubeProgram(cuts, settings(c.aAxis, true));
        ASSERT_EQ(reversed.size(), out.size());
        const Lines firstRing =
            concat({c.head("(Taglio dritto. Quota X=100.000)",
                           c.aAxis ? "G0 X100.000 Y0 Z45.000 A0.000" : "G0 X100.000 Y0.000", true),
                    {c.aAxis ? "X100.000 A360.000" : "X100.000 Y200.000", "M91"}});
        EXPECT_EQ(slice(reversed, 0, firstRing.size() + 2),
                  concat({firstRing, {"(Taglio angolato. Quota X=200.000)", c.reversedG0}}));
        // Its head without the piston lines: point i is line q + i.
        const size_t q = firstRing.size() + inclinedHead.size() - 2 - 1;
        EXPECT_EQ(reversed[q + 180], c.reversedSample);
        EXPECT_EQ(slice(reversed, reversed.size() - 3, 3), (Lines{c.reversedEnd, "M91", "M5"}));
    }
}

TEST(TubeGCode, SaddleWithTheAAxisAlongY) {
    // Set back 60 - sqrt(2000) = 15.279 at the tube's top and bottom (a = 270,
    // 450), none on its flanks (a = 360, 540).
    TubeCutList cuts;
    cuts.add(saddle(300));
    const Lines out = generateTubeProgram(cuts, settings(true, false, 1));
    const Lines head = aAxisHead("(Taglio raccordo. Quota Y=300.000)",
                                 "G0 X0 Y284.721 Z45.000 A0.000", true);
    ASSERT_EQ(out.size(), head.size() + 720 + 2);
    EXPECT_EQ(slice(out, 0, head.size()), head);
    const size_t p = head.size() - 1;
    EXPECT_EQ(out[p + 180], "Y300.000 A90.000");
    EXPECT_EQ(out[p + 360], "Y284.721 A180.000");
    EXPECT_EQ(out[p + 540], "Y300.000 A270.000");
    EXPECT_EQ(out[p + 720], "Y284.721 A360.000");
    EXPECT_EQ(interpret(out), RS274NGC_EXIT);
}

TEST(TubeGCode, SaddleRolledToTheRightIsMirrored) {
    // Direzione "Destra": x and y change sign, so the cut reaches beyond its
    // position and runs round the other way.
    TubeCutList cuts;
    cuts.add(saddle(300));
    cuts.hover(0);
    cuts.click();
    cuts.setDirection(false);
    const Lines a = generateTubeProgram(cuts, settings(true));
    EXPECT_EQ(a[1], "G0 X315.279 Y0 Z45.000 A0.000");
    EXPECT_EQ(a[7 + 180], "X300.000 A-90.000");
    EXPECT_EQ(a[7 + 720], "X315.279 A-360.000");
    const Lines y = generateTubeProgram(cuts, settings(false));
    EXPECT_EQ(y[1], "G0 X315.279 Y0.000");
    EXPECT_EQ(y[6 + 180], "X300.000 Y-50.000");
    EXPECT_EQ(y[6 + 720], "X315.279 Y-200.000");
    EXPECT_EQ(interpret(a), RS274NGC_EXIT);
    EXPECT_EQ(interpret(y), RS274NGC_EXIT);
}

TEST(TubeGCode, SecondCutContinuesTheShorterWayRound) {
    // The second ring is turned by 200 degrees: it starts at -160, reached
    // from 360 by going back 160 rather than on by 200.
    TubeCutList cuts;
    cuts.add(ring(300));
    cuts.add(ring(100));
    cuts.hover(1);
    cuts.click();
    cuts.setRotation(200);
    const Lines out = generateTubeProgram(cuts, settings(true));
    EXPECT_EQ(out[8], "X300.000 A360.000");
    EXPECT_EQ(out[11], "G0 X100.000 Y0 Z45.000 A200.000");
    EXPECT_EQ(out[16], "X100.000 A560.000");
}

TEST(TubeGCode, PointsAlongOneLineOfTheWallAreJoined) {
    // A hand-made outline: three points at x -1, two at 1, rolled to 180 so
    // the machine sees them at 1 and -1. The middle one of the three lies on
    // one line of the wall and is left out; the last before the step is a
    // corner and stays, though the next point's stored x equals its cut x.
    Cut cut;
    cut.info = {TCutType::ctCut, 0};
    cut.path.xPosition = 50;
    cut.path.roll = 180;
    cut.path.points = {{-1, 0, 10}, {-1, 10, 0}, {-1, 0, -10}, {1, -10, 0}, {1, 0, 10}};
    TubeCutList cuts;
    cuts.add(cut);
    EXPECT_EQ(
        generateTubeProgram(cuts, settings(true)),
        concat(
            {aAxisHead("(Taglio raccordo. Quota X=50.000)", "G0 X51.000 Y0 Z45.000 A0.000", true),
             {"X51.000 A-180.000", "X49.000 A-270.000", "X49.000 A-360.000", "M91", "M5"}}));
    EXPECT_EQ(
        generateTubeProgram(cuts, settings(false)),
        concat({yRotaryHead("(Taglio raccordo. Quota X=50.000)", "G0 X51.000 Y0.000", true),
                {"X51.000 Y-100.000", "X49.000 Y-150.000", "X49.000 Y-200.000", "M91", "M5"}}));
}

TEST(TubeGCode, CommandTextsAsSet) {
    TubeGCodeSettings s = settings(true);
    s.pipe.CMTorciaON = "";
    s.pipe.CMPostTorch = "M66";
    s.pipe.TPistone = 0;
    s.pipe.TSfondamento = 0;
    s.pipe.CMPistoneOFF = "M50";
    TubeCutList cuts;
    cuts.add(ring(10));
    EXPECT_EQ(generateTubeProgram(cuts, s),
              (Lines{"(Taglio dritto. Quota X=10.000)", "G0 X10.000 Y0 Z45.000 A0.000", "M3", "",
                     "M66", "G1 Z42.000 F300.00", "F500.00", "X10.000 A360.000", "M91", "M50"}));
}

TEST(TubeGCode, PathWithoutPointsLeavesTheTorchOff) {
    Cut empty;
    empty.info = {TCutType::ctCut, 0};
    empty.path.xPosition = 5;
    TubeCutList cuts;
    cuts.add(empty);
    EXPECT_EQ(generateTubeProgram(cuts, settings(true)),
              (Lines{"(Taglio raccordo. Quota X=5.000)", "M5"}));
    EXPECT_EQ(generateTubeProgram(cuts, settings(false)),
              (Lines{"(Taglio raccordo. Quota X=5.000)", "M5"}));
}

TEST(TubeGCode, CommentsByKindAndHolesAndWindowsInterpret) {
    TubeCutList cuts;
    cuts.add(*buildCell(1, {400, 40, 0, 0, 0}, {40, 3, 4}).cut);
    cuts.add(*buildRectangle(RectangleDialog{{250}, {30, 1, 1000}, {60, 1, 1000}}, 40).cut);
    cuts.add(*buildCell(10, {150, 0, 0, 0, 0}, kTube).cut);
    for (const bool aAxis : {true, false}) {
        const Lines out = generateTubeProgram(cuts, settings(aAxis));
        EXPECT_EQ(out.front(), "(Foro raccordo. Quota X=400.000)");
        EXPECT_NE(std::find(out.begin(), out.end(), "(Rettangolo. Quota X=250.000)"), out.end());
        EXPECT_NE(std::find(out.begin(), out.end(), "(Taglio angolato. Quota X=150.000)"),
                  out.end());
        EXPECT_EQ(interpret(out), RS274NGC_EXIT);
    }
}

TEST(TubeGCode, RunningAngleReduction) {
    const struct {
        double in, out;
    } cases[] = {{0, 0},       {360, 0},  {540, 180}, {541, -179}, {-541, 179},
                 {720.5, 0.5}, {190, -170}, {-180, -180}};
    for (const auto& c : cases)
        EXPECT_EQ(reduceAngle(c.in), c.out) << c.in;
    EXPECT_NEAR(GetFeed(settings(false).pipe, 40), 397.887, 1e-3);
}

} // namespace
} // namespace sparvel::tube
