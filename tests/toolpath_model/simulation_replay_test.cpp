// The replay of a compiled toolpath: time steps at the slider's speed, stepping
// object by object forward and back, replaying to a line and to the end, and
// the tool standing where the drawn path turns back to on a rotary machine.

#include "toolpath/model/simulation_replay.h"

#include "tests/toolpath_model/model_fixture.h"
#include "tests/toolpath_model/program_preview.h"
#include "toolpath/model/gcode_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace sparvel {
namespace {

struct RecordingDisplay final : SimulationDisplay {
    void showRow(int32_t row) override { rows.push_back(row); }
    void placeTool(const TNCPosition& machine) override {
        tool = machine;
        ++toolMoves;
    }
    void placeOrigin(const TNCPosition& offsets, TVector3f centre, double pitchDeg) override {
        origin = offsets;
        disk = centre;
        pitch = pitchDeg;
    }
    void pathColoursChanged() override { ++colourChanges; }

    std::vector<int32_t> rows;
    std::optional<TNCPosition> tool;
    int toolMoves = 0;
    std::optional<TNCPosition> origin;
    TVector3f disk;
    double pitch = 0;
    int colourChanges = 0;
};

class ReplayTest : public ::testing::Test {
protected:
    void compile(std::vector<std::string> lines) {
        preview.emplace(config);
        ASSERT_EQ(preview->run(std::move(lines)), interp::RS274NGC_EXIT);
        replay.emplace(preview->model(), display);
    }
    TGCodeLines& model() { return preview->model(); }
    // Whether object i is drawn in its colours (every object that draws nothing counts as
    // coloured).
    bool coloured(int32_t i) {
        const TNCGraphObject o = model().Blocks(i);
        LineSet* lines = o.Lines();
        if (!lines || o.EndN() < o.StartN())
            return true;
        for (int32_t n = o.StartN(); n <= o.EndN(); ++n)
            if (lines->nodeColour(n) == kGreyNodeColour)
                return false;
        return true;
    }
    // "C" for a coloured move, "g" for a grey one, ".." for other objects.
    std::string picture() {
        std::string s;
        for (int32_t i = 0; i < model().BlockCount(); ++i) {
            const TNCGraphObject o = model().Blocks(i);
            s += o.OType() != TObjectType::otMove ? '.' : coloured(i) ? 'C' : 'g';
        }
        return s;
    }

    ConfigSnapshot config = testing::roomyConfig();
    std::optional<testing::ProgramPreview> preview;
    RecordingDisplay display;
    std::optional<SimulationReplay> replay;
};

// Line 1 sets the feed (the first tool), then one move a line; M2 resets the
// origin, which adds a last object.
const std::vector<std::string> kSquare = {"G21 G90 G17 F1000", // 1: tool
                                          "G1 X100",           // 2
                                          "G1 Y100",           // 3
                                          "G1 X0",             // 4
                                          "G1 Y0",             // 5
                                          "M2"}; // 6: the origin goes back, an origin marker

TEST(SimulationSpeedCurve, GetExpValue) {
    const struct {
        int32_t v;
        double expected;
    } cases[] = {{100, 100}, {1, 0},     {0, 0},     {-5, 0}, {50, 100 - 50 * std::log10(51.0)},
                 {91, 50},   {101, 100}, {5000, 100}};
    for (const auto& c : cases)
        EXPECT_NEAR(GetExpValue(c.v), c.expected, 1e-9) << "v = " << c.v;
    EXPECT_NEAR(GetExpValue(50), 14.62, 0.005);
}

TEST(SimulationRows, RowVisibleFromTheTopLineForTheLinesOnScreen) {
    EXPECT_FALSE(RowVisible(9, 10, 20));
    EXPECT_TRUE(RowVisible(10, 10, 20));
    EXPECT_TRUE(RowVisible(29, 10, 20));
    EXPECT_FALSE(RowVisible(30, 10, 20));
}

TEST_F(ReplayTest, StartGreysEveryMoveAndShowsTheFirstLine) {
    compile(kSquare);
    ASSERT_EQ(picture(), ".CCCC.");
    ASSERT_TRUE(replay->StartSimulation());
    EXPECT_TRUE(replay->active());
    EXPECT_EQ(picture(), ".gggg.");
    EXPECT_EQ(replay->CurrentBlock(), 0);
    EXPECT_EQ(replay->LastBlock(), -1);
    EXPECT_EQ(display.rows, std::vector<int32_t>{0});
    EXPECT_GE(display.colourChanges, 1);

    replay->EndSimulation();
    EXPECT_FALSE(replay->active());
    EXPECT_EQ(picture(), ".CCCC.");
}

TEST_F(ReplayTest, NothingToReplayInAnEmptyModel) {
    compile(kSquare);
    model().ClearWork();
    EXPECT_FALSE(replay->StartSimulation());
    EXPECT_FALSE(replay->active());
    EXPECT_EQ(replay->ProgressSim(0.1f, 100), SimulationReplay::Step::Idle);
    EXPECT_TRUE(display.rows.empty());
}

// How far one step of the timer carries the tool along a long straight move.
TEST_F(ReplayTest, OneTimeStepTravelsTheSliderSpeed) {
    const struct {
        int32_t slider;
        float seconds;
        double mm;
    } cases[] = {
        {100, 0.1f, 166.6667},                         // 100 m/min
        {4, 0.1f, GetExpValue(4) * 1000 / 60 * 0.1},   // the slider's start
        {50, 0.1f, GetExpValue(50) * 1000 / 60 * 0.1}, // about 24.4 mm
        {100, 0.25f, 416.6667},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slider " + std::to_string(c.slider));
        compile({"G21 G90 F1000", "G1 X900", "M2"});
        ASSERT_TRUE(replay->StartSimulation());
        EXPECT_EQ(replay->ProgressSim(c.seconds, c.slider), SimulationReplay::Step::Moved);
        ASSERT_TRUE(display.tool);
        EXPECT_NEAR(display.tool->x, c.mm, 1e-3);
        EXPECT_NEAR(replay->CurrentDistance(), c.mm, 1e-3);
        // The next step goes on from there.
        replay->ProgressSim(c.seconds, c.slider);
        EXPECT_NEAR(display.tool->x, 2 * c.mm, 2e-3);
    }
}

TEST_F(ReplayTest, ASpeedOfNothingLeavesEverythingWhereItIs) {
    compile(kSquare);
    ASSERT_TRUE(replay->StartSimulation());
    for (int32_t slider : {0, 1}) {
        EXPECT_EQ(replay->ProgressSim(0.1f, slider), SimulationReplay::Step::Idle);
    }
    EXPECT_FALSE(display.tool);
    EXPECT_EQ(picture(), ".gggg.");
    EXPECT_EQ(replay->CurrentBlock(), 0);
}

TEST_F(ReplayTest, AStepOverSeveralShortMovesColoursThemAllAndShowsOnlyTheLastLine) {
    compile({"G21 G90 F1000", "G1 X1", "G1 X2", "G1 X3", "G1 X4", "G1 X500", "M2"});
    ASSERT_TRUE(replay->StartSimulation());
    display.rows.clear();
    // 166.67 mm: past the four 1 mm moves into the long one on line 6.
    ASSERT_EQ(replay->ProgressSim(0.1f, 100), SimulationReplay::Step::Moved);
    EXPECT_EQ(picture(), ".CCCCC.");
    EXPECT_EQ(replay->CurrentBlock(), 5);
    EXPECT_EQ(replay->LastBlock(), 5);
    EXPECT_EQ(display.rows, std::vector<int32_t>{5});
    EXPECT_NEAR(display.tool->x, 166.6667, 1e-3);
    EXPECT_NEAR(replay->CurrentDistance(), 162.6667, 1e-3);

    // Inside the same move: no line shown again.
    replay->ProgressSim(0.1f, 100);
    EXPECT_EQ(display.rows.size(), 1u);
}

TEST_F(ReplayTest, AtTheEndTheAnimationStopsWithTheToolAtTheLastMovesEnd) {
    compile(kSquare);
    ASSERT_TRUE(replay->StartSimulation());
    // 400 mm of path: three steps of 166.67 mm.
    EXPECT_EQ(replay->ProgressSim(0.1f, 100), SimulationReplay::Step::Moved);
    EXPECT_EQ(replay->ProgressSim(0.1f, 100), SimulationReplay::Step::Moved);
    EXPECT_EQ(replay->ProgressSim(0.1f, 100), SimulationReplay::Step::End);
    EXPECT_TRUE(replay->atEnd());
    EXPECT_EQ(picture(), ".CCCC.");
    ASSERT_TRUE(display.tool);
    EXPECT_NEAR(display.tool->x, 0, 1e-9);
    EXPECT_NEAR(display.tool->y, 0, 1e-9);
    EXPECT_EQ(replay->LastMoveObject(), 4);
    EXPECT_EQ(display.rows.back(), 5); // M2's line, the last object's
    // Once there, every further step says so again.
    EXPECT_EQ(replay->ProgressSim(0.1f, 100), SimulationReplay::Step::End);
}

// Forward and back one object at a time: which moves are coloured, where the
// tool stands and which row the editor shows after each step.
TEST_F(ReplayTest, SteppingGoesObjectByObject) {
    compile(kSquare);
    ASSERT_TRUE(replay->StartSimulation());
    enum Dir { Fwd, Bwd };
    const struct {
        Dir dir;
        const char* picture;
        int32_t block;
        double toolX, toolY;
        int32_t row; // -1: none shown
    } steps[] = {
        {Fwd, ".gggg.", 1, NAN, NAN, 1}, // the tool object: nothing moves
        {Fwd, ".Cggg.", 2, 100, 0, 2},
        {Fwd, ".CCgg.", 3, 100, 100, 3},
        {Bwd, ".Cggg.", 2, 100, 0, 2}, // back to the start of the second move
        {Fwd, ".CCgg.", 3, 100, 100, 3},
        {Fwd, ".CCCg.", 4, 0, 100, 4},
        {Fwd, ".CCCC.", 5, 0, 0, 5},
        {Fwd, ".CCCC.", 6, 0, 0, -1}, // M2's origin: the end, no next line
        {Fwd, ".CCCC.", 6, 0, 0, -1}, // stays at the end
        {Bwd, ".CCCC.", 5, 0, 0, 5},
        {Bwd, ".CCCg.", 4, 0, 100, 4},
        {Bwd, ".CCgg.", 3, 100, 100, 3},
        {Bwd, ".Cggg.", 2, 100, 0, 2},
        {Bwd, ".gggg.", 1, 0, 0, 1},
        {Bwd, ".gggg.", 0, 0, 0, 0},  // the tool object
        {Bwd, ".gggg.", 0, 0, 0, -1}, // stays at the first object
    };
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        display.rows.clear();
        s.dir == Fwd ? replay->SimulateFWD() : replay->SimulateBWD();
        EXPECT_EQ(picture(), s.picture);
        EXPECT_EQ(replay->CurrentBlock(), s.block);
        EXPECT_EQ(replay->CurrentDistance(), 0);
        if (!std::isnan(s.toolX)) {
            ASSERT_TRUE(display.tool);
            EXPECT_DOUBLE_EQ(display.tool->x, s.toolX);
            EXPECT_DOUBLE_EQ(display.tool->y, s.toolY);
        }
        if (s.row < 0)
            EXPECT_TRUE(display.rows.empty());
        else
            EXPECT_EQ(display.rows, std::vector<int32_t>{s.row});
    }
}

// An animation that stopped inside a move has coloured it; stepping back and
// forward again leaves no move coloured ahead of the tool, and the next
// animation step colours the move it enters.
TEST_F(ReplayTest, SteppingAfterAnAnimationKeepsThePictureTrue) {
    compile(kSquare);
    ASSERT_TRUE(replay->StartSimulation());
    replay->ProgressSim(0.1f, 100); // 166.67 mm: inside the second move
    ASSERT_EQ(picture(), ".CCgg.");
    ASSERT_EQ(replay->CurrentBlock(), 2);

    // One object back from inside the second move: the start of the first.
    replay->SimulateBWD();
    EXPECT_EQ(picture(), ".gggg.");
    EXPECT_EQ(replay->CurrentBlock(), 1);
    EXPECT_DOUBLE_EQ(display.tool->x, 0);

    replay->SimulateFWD();
    EXPECT_EQ(picture(), ".Cggg.");
    EXPECT_EQ(replay->CurrentBlock(), 2);
    replay->ProgressSim(0.1f, 4); // a little way into the second move
    EXPECT_EQ(picture(), ".CCgg.");
    EXPECT_DOUBLE_EQ(display.tool->x, 100);
    EXPECT_GT(display.tool->y, 0);
}

TEST_F(ReplayTest, BackFromInsideTheFirstMoveGreysIt) {
    compile({"G21 G90 F1000", "G1 X900", "M2"});
    ASSERT_TRUE(replay->StartSimulation());
    replay->SimulateFWD(); // past the tool object
    replay->ProgressSim(0.1f, 100);
    ASSERT_EQ(picture(), ".C.");
    replay->SimulateBWD();
    replay->SimulateBWD();
    EXPECT_EQ(picture(), ".g.");
    EXPECT_EQ(replay->CurrentBlock(), 0);
}

// Replaying to an editor line: everything up to the first object on that line
// or after it is coloured, the tool stands at the end of the last move passed.
TEST_F(ReplayTest, SimulateToLine) {
    const std::vector<std::string> program = {"G21 G90 G17 F1000", // 1: tool
                                              "G1 X100",           // 2
                                              "(a comment)",       // 3
                                              "G1 Y100",           // 4
                                              "G1 X0",             // 5
                                              "M2"};
    const struct {
        int32_t line;
        const char* picture;
        int32_t block;
        double toolX, toolY;
        int32_t row;
    } cases[] = {
        {2, ".Cgg.", 2, 100, 0, 2},   // on the move's line: the caret goes past it
        {3, ".CCg.", 3, 100, 100, 3}, // a comment: up to the next move, the caret on it
        {5, ".CCC.", 4, 0, 100, 5},
        {99, ".CCC.", 5, 0, 100, 6}, // beyond every line: all of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        compile(program);
        ASSERT_TRUE(replay->StartSimulation());
        replay->ProgressSim(0.1f, 100); // far ahead first: replaying starts afresh
        display.rows.clear();
        replay->SimulateToLine(c.line);
        EXPECT_EQ(picture(), c.picture);
        EXPECT_EQ(replay->CurrentBlock(), c.block);
        ASSERT_TRUE(display.tool);
        EXPECT_DOUBLE_EQ(display.tool->x, c.toolX);
        EXPECT_DOUBLE_EQ(display.tool->y, c.toolY);
        EXPECT_EQ(display.rows, std::vector<int32_t>{c.row});
    }
}

TEST_F(ReplayTest, SimulateToEndPassesEveryObjectEvenOnOneLine) {
    // A sub-programme's moves, or several on the last line, all belong to the end.
    compile({"G21 G90 G17 F1000", "G1 X10", "G1 X20 Y5", "G0 Z5 (last) ", "M2"});
    ASSERT_TRUE(replay->StartSimulation());
    replay->SimulateToEnd();
    EXPECT_EQ(picture(), ".CCC.");
    EXPECT_TRUE(replay->atEnd());
    EXPECT_DOUBLE_EQ(display.tool->z, 5);
    EXPECT_EQ(display.rows.back(), 5);
}

TEST_F(ReplayTest, ResetStartsAgainFromTheFirstObject) {
    compile(kSquare);
    ASSERT_TRUE(replay->StartSimulation());
    replay->SimulateToEnd();
    replay->EndSimulation();
    EXPECT_EQ(picture(), ".CCCC.");
    ASSERT_TRUE(replay->StartSimulation());
    EXPECT_EQ(picture(), ".gggg.");
    EXPECT_EQ(replay->CurrentBlock(), 0);
    EXPECT_EQ(replay->CurrentDistance(), 0);
    EXPECT_FALSE(replay->LastMoveObject());
}

// An origin change moves the disk forward to the new origin and back to the
// previous one.
TEST_F(ReplayTest, OriginChangesMoveTheDisk) {
    compile({"G21 G90 F1000", "G1 X10", "G92 X0 Y0", "G1 X5", "M2"});
    ASSERT_EQ(picture(), ".C.C.");
    ASSERT_TRUE(replay->StartSimulation());
    replay->SimulateFWD();
    replay->SimulateFWD();
    replay->SimulateFWD();
    ASSERT_TRUE(display.origin);
    EXPECT_DOUBLE_EQ(display.origin->x, 10);
    EXPECT_FLOAT_EQ(display.disk.x, 10);
    EXPECT_EQ(replay->CurrOrigin().x, 10);
    replay->SimulateFWD();
    EXPECT_DOUBLE_EQ(display.tool->x, 15);
    replay->SimulateBWD();
    replay->SimulateBWD();
    EXPECT_DOUBLE_EQ(display.origin->x, 0);
    // Replaying to a line before the change puts the disk back too.
    replay->SimulateToLine(4);
    EXPECT_DOUBLE_EQ(display.origin->x, 10);
    replay->SimulateToLine(2);
    EXPECT_DOUBLE_EQ(display.origin->x, 0);
}

TEST_F(ReplayTest, TheDiskOfAnOriginTurnedAboutATiltsWithIt) {
    config.AxisNumber = 2; // four axes: X Y Z A
    compile({"G21 G90 F1000", "G1 X10 Y10", "G92 X0 Y0 Z0 A-90", "G1 X5", "M2"});
    ASSERT_TRUE(replay->StartSimulation());
    replay->SimulateToLine(4);
    ASSERT_TRUE(display.origin);
    ASSERT_DOUBLE_EQ(display.origin->a, 90);
    EXPECT_DOUBLE_EQ(display.pitch, 90);
    // Where the program's origin is drawn on the part turned by 90 degrees.
    EXPECT_NEAR(display.disk.x, 10, 1e-5);
    EXPECT_NEAR(display.disk.y, 0, 1e-5);
    EXPECT_NEAR(display.disk.z, 10, 1e-5);
    TVector3f drawn = wrapPoint(model().store().drawSettings().wrap, {10, 10, 0}, 90, 0, 0);
    EXPECT_NEAR(drawn.z, display.disk.z, 1e-5);
}

// On a rotary machine the path is drawn on the turned part; the tool stands at
// the unwrapped position while the part turns by the current angles.
TEST_F(ReplayTest, ARotaryMoveShowsTheToolAtTheUnwrappedPosition) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "A rotation disabled" : "A turning");
        config.AxisNumber = 2; // four axes: X Y Z A
        config.AAxisAlong = 0;
        config.DisableRotationA = disabled;
        compile({"G21 G90 F1000", "G1 Y10", "G1 X20 A90", "M2"});
        ASSERT_TRUE(replay->StartSimulation());
        replay->SimulateFWD();
        replay->SimulateFWD();
        ASSERT_EQ(replay->CurrentBlock(), 2);
        const TNCGraphObject rotary = model().Blocks(2);
        // Half way along the drawn move.
        const double half = rotary.Distance() / 2;
        const int32_t slider = 100;
        const float seconds = static_cast<float>(half / (GetExpValue(slider) * 1000 / 60));
        replay->ProgressSim(seconds, slider);
        ASSERT_TRUE(display.tool);
        EXPECT_NEAR(display.tool->x, 10, 0.2);
        EXPECT_NEAR(display.tool->y, 10, 0.05);
        EXPECT_NEAR(display.tool->z, 0, 0.05);
        EXPECT_NEAR(display.tool->a, 45, 1);
    }
}

TEST_F(ReplayTest, AModelClearedUnderTheReplayIsNeverReadPastItsEnd) {
    compile(kSquare);
    ASSERT_TRUE(replay->StartSimulation());
    replay->ProgressSim(0.1f, 100);
    model().ClearWork();
    EXPECT_EQ(replay->ProgressSim(0.1f, 100), SimulationReplay::Step::End);
    replay->SimulateFWD();
    replay->SimulateBWD();
    replay->SimulateToEnd();
    replay->EndSimulation();
    EXPECT_FALSE(replay->active());
}

} // namespace
} // namespace sparvel
