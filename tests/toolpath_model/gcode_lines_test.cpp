// The toolpath model as the canonical layer drives it: what reaches the command
// generator in each mode, the tools and objects of a preview, extents, distance,
// time estimate, feed lists and the output bits.

#include "model_fixture.h"

#include "platform/numbers.h"

#include <cmath>
#include <optional>

namespace sparvel::testing {
namespace {

using Mode = interp::TInterpreterMode;

TEST_F(ModelTest, FirstDrawingActionCreatesToolZero) {
    start();
    m().SetFeedRate(500, 1);
    ASSERT_EQ(m().ToolCount(), 1);
    EXPECT_EQ(m().GetTool(0)->ID(), 0);
    EXPECT_EQ(m().GetTool(0)->NCLine(), 1);
    feed(10, 0, 0, 2);
    EXPECT_EQ(m().ToolCount(), 1);
    EXPECT_EQ(m().BlockCount(), 2); // the tool and the line
    EXPECT_EQ(m().Blocks(0).OType(), TObjectType::otToolChange);
    EXPECT_EQ(m().Blocks(1).FeedRate(), 500);
    EXPECT_EQ(m().Blocks(1).NCLine(), 2);
}

TEST_F(ModelTest, ToolsColoursAndLookups) {
    start();
    m().Selecttool(5, 1);
    m().Selecttool(3, 4);
    m().Selecttool(5, 9);
    ASSERT_EQ(m().ToolCount(), 3);
    EXPECT_EQ(m().GetTool(0)->colour(), config.GetLineColor(1));
    EXPECT_EQ(m().GetTool(1)->colour(), config.GetLineColor(2));
    EXPECT_EQ(m().GetTool(2)->colour(), config.GetLineColor(1)); // colour of its first time
    EXPECT_EQ(m().GetTool(3), nullptr);
    EXPECT_EQ(m().GetTool(-1), nullptr);
    // Lookups by ID return the first entry for an ID. Asking for an unknown ID gives nullptr, and
    // asking for its colour index gives 0.
    EXPECT_EQ(m().GetToolByID(5), m().GetTool(0));
    EXPECT_EQ(m().GetToolByID(7), nullptr);
    EXPECT_EQ(m().GetColorIndex(3), 2);
    EXPECT_EQ(m().GetColorIndex(7), 0);
    const std::pair<int, int> byLine[] = {{0, -1}, {1, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {50, 2}};
    for (auto [line, index] : byLine)
        EXPECT_EQ(m().GetToolIndexByLine(line), index) << "line " << line;
}

TEST_F(ModelTest, FeedListsPerToolAndFeedByLine) {
    start();
    m().Selecttool(1, 1);
    m().SetFeedRate(100, 2);
    m().SetFeedRate(200, 5);
    m().Selecttool(2, 8);
    m().SetFeedRate(300, 9);
    // Each tool keeps only the feeds set while it was selected. Tool 0 has 100 at row 2 and 200 at
    // row 5; tool 1 has 300 at row 9.
    ASSERT_EQ(m().GetTool(0)->FeedCount(), 2);
    EXPECT_EQ(m().GetTool(0)->Feed(1).Feed, 200);
    EXPECT_EQ(m().GetTool(0)->Feed(1).Row, 5);
    EXPECT_EQ(m().GetTool(1)->FeedCount(), 1);
    const std::pair<int, float> byLine[] = {{0, 0},   {1, 100}, {4, 100},
                                            {6, 200}, {8, 300}, {20, 300}};
    for (auto [line, feed] : byLine)
        EXPECT_EQ(m().GetFeedByLine(line), feed) << "line " << line;
    EXPECT_EQ(m().MaxFeed(), 300);
}

// The axis accelerates at 100 mm/s² and has a maximum of 1200 mm/min, which is 20 mm/s.
TEST_F(ModelTest, WorkTimeEstimate) {
    config.Axis[0].Acceleration = 100;
    config.Axis[0].MaxVelocity = 1200;
    start();
    m().SetFeedRate(600, 1);
    feed(100, 0, 0, 2);
    m().EndInterpreter();
    // 600 mm/min is 10 mm/s, reached in 0.1 s over 0.5 mm. Accelerating and braking take 1 mm and
    // 0.2 s, and the other 99 mm at 10 mm/s take 9.9 s, giving 10.1 s in all.
    EXPECT_NEAR(m().TotalTime(), 10.1, 1e-9);
    // The pending path was timed once: a second end adds nothing.
    m().EndInterpreter();
    EXPECT_NEAR(m().TotalTime(), 10.1, 1e-9);

    start();
    m().SetFeedRate(600, 1);
    feed(0.5, 0, 0, 2);
    m().EndInterpreter();
    // 0.5 mm is too short to reach 10 mm/s, so the profile is a triangle. Each half covers 0.25 =
    // ½·100·t², so t = √0.005 and the move takes twice that.
    EXPECT_NEAR(m().TotalTime(), 2 * std::sqrt(0.005), 1e-9);

    // A rapid ends the feed path and is timed at the axis's maximum velocity:
    // 20 mm at 20 mm/s, accelerating at 100 mm/s2: 0.4 + (20 - 4) / 20.
    start();
    rapid(20, 0, 0, 1);
    EXPECT_NEAR(m().TotalTime(), 0.4 + 16.0 / 20, 1e-9);
}

// In a preview the dwells add up as fixed time, 1.5 + 2 = 3.5 s. In a run, dwells are not counted.
TEST_F(ModelTest, DwellsAreFixedTime) {
    start();
    m().DWELL(1.5, 1);
    m().DWELL(2, 2);
    EXPECT_EQ(m().FixedTime(), 3.5);
    start(Mode::imExecute);
    m().DWELL(1.5, 1);
    EXPECT_EQ(m().FixedTime(), 0);
}

TEST_F(ModelTest, LinesBeforeTheStartRowAreNotCounted) {
    start();
    // Rows before startBlockRow are drawn but add nothing to distance, time or extents.
    session->startBlockRow = 10;
    m().SetFeedRate(600, 1);
    for (int line = 1; line <= 9; ++line)
        feed(line * 10, 0, 0, line);
    rapid(0, 50, 0, 9);
    m().EndInterpreter();
    EXPECT_EQ(m().TotalDistance(), 0);
    EXPECT_EQ(m().TotalTime(), 0);
    EXPECT_TRUE(m().ZeroExtent());
    // Extents nothing was counted into stay inverted, with min above max, which is what ZeroExtent
    // reports.
    EXPECT_GT(m().MinExtent().x, m().MaxExtent().x);
    // Eleven blocks: the tool, nine feeds and the rapid.
    EXPECT_EQ(m().BlockCount(), 11); // drawn all the same

    // The first counted line starts at the rapid's end (0, 50, 0), so it measures 10 mm along Z.
    feed(0, 50, 10, 10);
    EXPECT_EQ(m().TotalDistance(), 10);
    EXPECT_FALSE(m().ZeroExtent());
}

TEST_F(ModelTest, FeedAndRapidExtentsAreKeptApart) {
    start();
    m().SetFeedRate(600, 1);
    rapid(0, -50, 5, 1);
    feed(10, 20, 0, 2);
    feed(10, 20, -3, 3);
    // Feed extents include the feed's start at the rapid's end, so Z reaches 5 there. Rapid
    // extents hold only the rapid, from the origin to (0, -50, 5).
    EXPECT_EQ(m().MinExtent(), (TVector3f{0, -50, -3}));
    EXPECT_EQ(m().MaxExtent(), (TVector3f{10, 20, 5})); // the first feed starts at Z 5
    EXPECT_EQ(m().MinExtentT(), (TVector3f{0, -50, 0}));
    EXPECT_EQ(m().MaxExtentT(), (TVector3f{0, 0, 5}));
    // Rapid √(50² + 5²), then the first feed from (0, -50, 5) to (10, 20, 0), then 3 mm down Z.
    EXPECT_NEAR(m().TotalDistance(), std::hypot(50.0, 5.0) + std::sqrt(100.0 + 4900 + 25) + 3,
                1e-4);
    // ClearWork empties blocks, tools, distance, extents and the scene's work-part line sets
    // together.
    m().ClearWork();
    EXPECT_EQ(m().BlockCount(), 0);
    EXPECT_EQ(m().ToolCount(), 0);
    EXPECT_EQ(m().TotalDistance(), 0);
    EXPECT_TRUE(m().ZeroExtent());
    EXPECT_TRUE(session->scene().lineSets(kWorkPartObject).empty());
}

TEST_F(ModelTest, RotaryFeedMovesReachTheGeneratorInDegreeSizedPieces) {
    struct Case {
        double a, b;
        size_t pieces;
    } cases[] = {{3.0, 0, 1}, {3.5, 0, 4}, {2.5, 0, 1}, {10, 10, 10}, {-90, 0, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        start(Mode::imExecute);
        m().SetFeedRate(600, 1);
        feed(10, 0, 0, 2, c.a, c.b);
        m().EndInterpreter();
        std::vector<TSparvelCommand> moves;
        for (const auto& r : drain())
            if (r.CMD == TCCommand::cmLinearF)
                moves.push_back(r);
        ASSERT_EQ(moves.size(), c.pieces);
        // Equal pieces, the last on the target itself.
        EXPECT_EQ(moves.back().x, toSteps(10, config.Axis[0].resolution));
        EXPECT_EQ(moves.back().a, toSteps(c.a, config.Axis[3].resolution));
        // The first piece carries an even share of the rotation, a/pieces, converted to steps at
        // the A axis's resolution.
        EXPECT_EQ(moves.front().a, toSteps(c.a / c.pieces, config.Axis[3].resolution));
    }
}

// In imExecute nothing is drawn and no tool is made. The current position still follows every
// move, and records reach the queue.
TEST_F(ModelTest, OutsideThePreviewOnlyThePositionMoves) {
    start(Mode::imExecute);
    m().SetFeedRate(600, 1);
    feed(10, 20, 30, 2);
    rapid(1, 2, 3, 3);
    // Plane 1 puts the first two values on X and Y and the axis end on Z, so the position lands at
    // X 11.
    m().AddArc(11, 2, 6, 2, 1, 3, 45, 0, 0, 1, 4);
    EXPECT_EQ(m().BlockCount(), 0);
    EXPECT_EQ(m().ToolCount(), 0);
    EXPECT_EQ(m().CurPos().x, 11);
    EXPECT_EQ(m().CurPos().a, 0); // the arc's rotary end stays with the generator's
    EXPECT_FALSE(drain().empty());

    // Arcs in the other planes land their end point by plane.
    m().AddArc(5, 6, 0, 0, 1, 7, 0, 0, 0, 2, 5);
    // Plane 2 puts the first two values on Y and Z and the axis end on X: (5, 6, 7) lands at x 7,
    // y 5, z 6.
    EXPECT_EQ((std::array{m().CurPos().x, m().CurPos().y, m().CurPos().z}),
              (std::array{7.0, 5.0, 6.0}));
    m().AddArc(5, 6, 0, 0, 1, 7, 0, 0, 0, 3, 6);
    // Plane 3 puts the first two values on Z and X and the axis end on Y: (5, 6, 7) lands at x 6,
    // y 7, z 5.
    EXPECT_EQ((std::array{m().CurPos().x, m().CurPos().y, m().CurPos().z}),
              (std::array{6.0, 7.0, 5.0}));
}

TEST_F(ModelTest, ArcsInThePreview) {
    start();
    m().SetFeedRate(600, 1);
    m().AddArc(-50, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2); // from (0,0): radius 50 about the origin?
    // Start at the origin: start angle 0 of a zero vector, end angle 180.
    TNCGraphObject arc = m().Blocks(m().BlockCount() - 1);
    ASSERT_TRUE(arc.isArc());
    EXPECT_EQ(arc.SelPlane(), 1);
    // Rotation 1 gives a counter-clockwise arc, drawn into the tool's arc line set.
    EXPECT_EQ(arc.ArcOr(), TArcOrientation::aoCCW);
    EXPECT_EQ(arc.Radius(), 50);
    EXPECT_EQ(arc.Lines(), &m().GetTool(0)->ArcFeed());
    EXPECT_EQ(m().CurPos().x, -50);
}

TEST_F(ModelTest, ArcExtentsDistanceAndContourBreak) {
    start();
    m().SetFeedRate(600, 1);
    rapid(50, 0, 0, 1);
    // The end equals the start (50, 0) about the centre (0, 0), and rotation 0 makes it a
    // clockwise full circle.
    m().AddArc(50, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2); // a full clockwise circle of radius 50
    TNCGraphObject arc = m().Blocks(m().BlockCount() - 1);
    EXPECT_EQ(arc.EndN() - arc.StartN() + 1, 2 * 120 + 2);
    EXPECT_NEAR(m().MinExtent().x, -50, 1e-3);
    EXPECT_NEAR(m().MaxExtent().y, 50, 1e-3);
    // The arc's distance is the full circumference, 2π·50 = 100π.
    EXPECT_NEAR(arc.Distance(), 100 * std::numbers::pi, 1e-9);
    // The rapid and the arc after it each start a contour.
    EXPECT_EQ(m().GetTool(0)->ContourNodes().count(), 2);
}

TEST_F(ModelTest, APreviewStartsWhereTheMachineStands) {
    canon.setInterpreterMode(Mode::imGraphic);
    session =
        std::make_unique<PreviewSession>(canon, std::make_shared<const ConfigSnapshot>(config));
    // The machine stands at X 100 with an offset of 20, so the program position starts at X 80.
    // The active feed becomes the current feed without a SetFeedRate.
    session->machinePosition = {100, 50, 10, 30, 0, 0};
    session->currentOffset = {20, 10, 0, 0, 0, 0};
    session->activeFeedValue = 750;
    session->begin();
    EXPECT_EQ(m().CurPos().x, 80);
    EXPECT_EQ(m().CurPos().a, 30);
    EXPECT_EQ(m().CurrentFeed(), 750);
    feed(80, 40, 10, 1, 30);
    TNCGraphObject line = m().Blocks(1);
    // Blocks hold machine coordinates: program Y 40 plus offset 10 is drawn at Y 50.
    EXPECT_EQ(line.GetFromPosition().x, 100); // machine coordinates
    EXPECT_EQ(line.GetToPosition().y, 50);
    EXPECT_EQ(line.FeedRate(), 750);

    // A probe goes to the generator and leaves the position and the drawing.
    m().AddProbe(80, 40, 0, 30, 2);
    EXPECT_EQ(m().CurPos().z, 10);
    EXPECT_EQ(m().BlockCount(), 2);
}

TEST_F(ModelTest, ANewModelTakesAPreviewBeforeItsFirstInit) {
    // Built for a run (only the positions taken), then drawn into: the store
    // must already be a valid empty toolpath.
    start(Mode::imExecute);
    // The session was begun for a run, and the mode is switched to preview only after that.
    // Drawing must still work from an empty model.
    canon.setInterpreterMode(Mode::imGraphic);
    m().SetFeedRate(600, 1);
    feed(10, 0, 0, 2);
    m().AddArc(20, 0, 15, 0, 1, 0, 0, 0, 0, 1, 3);
    ASSERT_EQ(m().BlockCount(), 3);
    EXPECT_EQ(m().Blocks(1).GetFromPosition().x, 0);
    EXPECT_EQ(m().Blocks(1).FeedRate(), 600);
    EXPECT_TRUE(m().Blocks(2).isArc());
    EXPECT_EQ(m().Blocks(2).GetToPosition().x, 20);
    EXPECT_NEAR(m().MaxExtent().x, 20, 1e-4);
    EXPECT_FALSE(m().ZeroExtent());
}

TEST_F(ModelTest, PositionsAlongAnArcLieOnItsCircle) {
    start();
    m().SetFeedRate(600, 1);
    rapid(50, 0, 0, 1);
    // The arc runs from (50, 0) to (-50, 0) about the origin through the upper half, 50π ≈ 157.08
    // mm long.
    m().AddArc(-50, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2); // half circle, counter-clockwise
    TNCGraphObject arc = m().Blocks(m().BlockCount() - 1);
    for (double d : {0.0, 10.0, 78.5, 150.0}) {
        double distance = d;
        TNCPosition p;
        // Sampled positions must lie within 0.2 mm of the radius-50 circle.
        ASSERT_TRUE(arc.GetLerpPosition(distance, p)) << d;
        EXPECT_NEAR(std::hypot(p.x, p.y), 50, 0.2) << d;
        EXPECT_GE(p.y, -1e-3) << d; // the upper half
    }
    // Past the end, GetLerpPosition fails and leaves in distance what lies beyond the arc, here 1
    // mm.
    double beyond = arc.Distance() + 1;
    TNCPosition p;
    EXPECT_FALSE(arc.GetLerpPosition(beyond, p));
    EXPECT_NEAR(beyond, 1, 1e-9);
}

TEST_F(ModelTest, OriginChangesKeepTheMachinePosition) {
    start();
    m().SetFeedRate(600, 1);
    feed(10, 0, 0, 2);
    // The new offset (4, 5) keeps the machine point (10, 0) in place, so the program position
    // becomes (10 − 4, 0 − 5) = (6, −5).
    m().SetOriginOffset(4, 5, 0, 0, 0, 0, 1, 3);
    EXPECT_EQ(m().CurPos().x, 6);
    EXPECT_EQ(m().CurPos().y, -5);
    EXPECT_EQ(m().OriginOffset().x, 4);
    // Program (6, 0) plus offset (4, 5) draws the line to machine (10, 5). Its start stays at the
    // machine point (10, 0), and the line follows an origin marker that records both offsets.
    feed(6, 0, 0, 4);
    TNCGraphObject marker = m().Blocks(2);
    EXPECT_EQ(marker.OType(), TObjectType::otOrigin);
    EXPECT_EQ(marker.Offset().y, 5);
    EXPECT_EQ(marker.PrevOffset().y, 0);
    TNCGraphObject line = m().Blocks(3);
    EXPECT_EQ(line.GetFromPosition().x, 10);
    EXPECT_EQ(line.GetFromPosition().y, 0);
    EXPECT_EQ(line.GetToPosition().y, 5);
    EXPECT_EQ(line.StartN(), 2);
}

TEST_F(ModelTest, InchValuesReachTheGeneratorInMillimetres) {
    start(Mode::imExecute);
    // Inch mode: the feed of 10 in/min reaches the generator as 254 mm/min, and lengths are scaled
    // by 25.4. Rotary values stay in degrees.
    m().UseLengthUnits(1);
    m().SetFeedRate(10, 1);
    EXPECT_DOUBLE_EQ(m().CurrentFeed(), 254);
    feed(1, 2, 0, 2, 30);
    EXPECT_DOUBLE_EQ(m().CurPos().x, 25.4);
    EXPECT_DOUBLE_EQ(m().CurPos().y, 50.8);
    EXPECT_DOUBLE_EQ(m().CurPos().a, 30);
    m().SetOriginOffset(1, 0, 0, 0, 0, 0, 2, 3);
    m().AddProbe(0, 0, -1, 30, 4);
    m().EndInterpreter();
    std::optional<TSparvelCommand> origin, probe;
    for (const auto& r : drain()) {
        if (r.CMD == TCCommand::cmSetOrigin)
            origin = r;
        if (r.CMD == TCCommand::cmProbe)
            probe = r;
    }
    ASSERT_TRUE(origin && probe);
    EXPECT_DOUBLE_EQ(origin->Origin.x, 25.4);
    EXPECT_EQ(origin->CoSys, 2);
    // Target -25.4 mm below the new origin, which lies 25.4 mm along X.
    EXPECT_EQ(probe->z, toSteps(-25.4, config.Axis[2].resolution));
    EXPECT_EQ(probe->x, toSteps(25.4, config.Axis[0].resolution));
}

// The preview starts from the offset in force on the machine, as the run
// will, and follows the program's own from there; neither a preview nor a run
// changes the machine's: a run hands its offset on as a record.
TEST_F(ModelTest, PreviewSoftLimitsCarryTheOffsetInForceThenTheProgramsOwn) {
    // Z travel ends at 150 on the machine, and Z positions in the preview are checked against it.
    config.Axis[2].MaxLim = 150;
    const auto previewFrom = [&](double inForce) {
        start();
        session->toolOffsetMm = inForce;
        session->begin();
        m().SetFeedRate(600, 2);
    };
    // The machine's travel the preview's soft-limit check reads agrees with
    // the generator's: the tip drawn at Z 100, the machine the offset above.
    previewFrom(60);
    feed(0, 0, 100, 3);
    // The tip is drawn at Z 100, with the 60 mm offset in force above it: the machine reaches 160,
    // past 150. Travel keeps the machine's Z, while extents keep the drawn one.
    EXPECT_TRUE(session->generator().CheckIposLimits()); // 160 > 150
    EXPECT_EQ(m().Travel().max.z, 160.0f);
    EXPECT_EQ(m().MaxExtent().z, 100.0f);

    previewFrom(100);
    // The program's own offset of 10 replaces the one in force for the drawing, and the session's
    // offset stays at 100. Travel then reaches 100 + 10 = 110, within the limit.
    m().UseToolLengthOffset(10, 1);
    EXPECT_EQ(session->toolOffsetMm, 100);
    feed(0, 0, 100, 3);
    m().EndInterpreter();
    EXPECT_FALSE(session->generator().CheckIposLimits()); // 110 <= 150
    EXPECT_EQ(m().Travel().max.z, 110.0f);

    // In a run the offset goes to the queue as a single cmUseToolOffset record, and the session's
    // value stays 0.
    start(Mode::imExecute);
    m().UseToolLengthOffset(25, 4);
    EXPECT_EQ(session->toolOffsetMm, 0);
    const auto records = drain();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].CMD, TCCommand::cmUseToolOffset);
    EXPECT_EQ(records[0].toolOffset, 25);
    EXPECT_EQ(records[0].lref, 4);
}

TEST_F(ModelTest, ToolChangesGoOutOnlyInARunWithAToolChanger) {
    struct Case {
        Mode mode;
        int toolChangeMode;
        bool sent;
    } cases[] = {{Mode::imExecute, 0, false},
                 {Mode::imExecute, 1, true},
                 {Mode::imExecute, 2, true},
                 {Mode::imGraphic, 1, false}};
    // A tool change record goes out only in imExecute with a nonzero toolChangeMode, and the
    // session's flag follows it. ToolChange creates no tool entry in any of the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolChangeMode);
        config.toolChangeMode = c.toolChangeMode;
        start(c.mode);
        m().ToolChange(4, 1);
        m().EndInterpreter();
        bool sent = false;
        for (const auto& r : drain())
            sent = sent || (r.CMD == TCCommand::cmToolChange && r.toolID == 4);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(session->toolChangeFlag, c.sent);
        EXPECT_EQ(m().ToolCount(), 0);
    }
}

TEST_F(ModelTest, FeedRateWarning) {
    // Only the first three axes are checked, so the velocity of 10 set on Axis[4] raises no
    // warning.
    config.AxisNumber = 1; // X, Y, Z
    config.Axis[1].MaxVelocity = 2000;
    config.Axis[4].MaxVelocity = 10; // not a configured axis
    start();
    m().SetFeedRate(2000, 1);
    // A feed equal to the slowest checked maximum, 2000, passes. The check runs by EndInterpreter,
    // and 2001 adds one message.
    m().EndInterpreter();
    EXPECT_TRUE(session->messages.empty());

    start();
    m().SetFeedRate(2001, 1);
    m().EndInterpreter();
    ASSERT_EQ(session->messages.size(), 1u);
    EXPECT_EQ(session->messages[0],
              "Warning: The programmed Feed rate is greater than at least one axis Max Velocity.");

    config.CheckFeedRate = false;
    start();
    m().SetFeedRate(2001, 1);
    m().EndInterpreter();
    EXPECT_TRUE(session->messages.empty());
}

TEST_F(ModelTest, ShowHideAndContourNodes) {
    start();
    m().SetFeedRate(600, 1);
    feed(10, 0, 0, 2);
    TGraphicTool* tool = m().GetTool(0);
    EXPECT_FALSE(tool->ContourNodes().Visible);
    m().SetContourVisible(true);
    EXPECT_TRUE(tool->ContourNodes().Visible);
    // Hiding a tool hides all its line sets, including the contour nodes.
    m().HideTool(tool);
    EXPECT_FALSE(tool->LinearFeed().Visible || tool->Rapids().Visible || tool->ArcFeed().Visible);
    EXPECT_FALSE(tool->ContourNodes().Visible);
    // With the tool hidden, turning the contour nodes on leaves them hidden. ShowTool then brings
    // them back along with the lines.
    m().SetContourVisible(true); // a hidden tool keeps its nodes hidden
    EXPECT_FALSE(tool->ContourNodes().Visible);
    m().ShowTool(tool);
    EXPECT_TRUE(tool->LinearFeed().Visible && tool->ContourNodes().Visible);
    // Both calls take nullptr, and the test expects nothing to break.
    m().ShowTool(nullptr);
    m().HideTool(nullptr);

    m().StartSimulate();
    // While simulating, nodes are drawn grey. StopSimulate puts back the tool's colour.
    EXPECT_EQ(tool->LinearFeed().nodeColour(0), kGreyNodeColour);
    m().StopSimulate();
    EXPECT_EQ(tool->LinearFeed().nodeColour(0), tool->colour());
}

// The output functions: CBOut0 spindle CW, CBOut1 CCW, CBOut2 mist, CBOut3
// flood, CBOut4..7 aux 0..3, CBOut9..12 aux 4..7 (index 8 is the acceleration output).
struct OutputCase {
    const char* name;
    std::array<int, 13> combos; // item index: 0 none, k + 1 output k
    // Makes the one model call whose record is checked.
    void (*call)(TGCodeLines&);
    // With no value, the call must put nothing on the queue.
    std::optional<TCCommand> code;
    // The output bits the record must set, and the mask of outputs it may change.
    uint8_t bits, mask;
};

// Items 0 to 7 go to outputs 0 to 7. The acceleration item and aux 4 to 7 are unassigned.
constexpr std::array<int, 13> kFactory = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0};
// Only CCW is assigned, to output 2, whose bit is 0x04.
constexpr std::array<int, 13> kOnlyCCW = {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, 13> kNone = {};
// CW and CCW share output 1, so each sets and masks bit 0x02 alone.
constexpr std::array<int, 13> kSameSpindle = {2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Acceleration goes to output 0, and aux 4 to 7 go to outputs 4 to 7, bits 0x10 to 0x80.
constexpr std::array<int, 13> kHighAux = {0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 6, 7, 8};

TEST_F(ModelTest, OutputBitsAndMasks) {
    using enum TCCommand;
    // Spindle CW under factory settings: item 0 drives output 0, bit 0x01. The mask covers both
    // spindle outputs, 0x03.
    const OutputCase cases[] = {
        {"spindle cw", kFactory, [](TGCodeLines& m) { m.StartSpindleClockwise(1); }, cmSetSpindleCW,
         0x01, 0x03},
        {"spindle ccw", kFactory, [](TGCodeLines& m) { m.StartSpindleCounterClockwise(1); },
         cmSetSpindleCCW, 0x02, 0x03},
        {"spindle off", kFactory, [](TGCodeLines& m) { m.StopSpindleTurning(1); }, cmSetSpindleOff,
         0x00, 0x03},
        {"cw with only ccw configured", kOnlyCCW,
         [](TGCodeLines& m) { m.StartSpindleClockwise(1); }, std::nullopt, 0, 0},
        {"ccw with only ccw configured", kOnlyCCW,
         [](TGCodeLines& m) { m.StartSpindleCounterClockwise(1); }, cmSetSpindleCCW, 0x04, 0x04},
        {"spindle off with none configured", kNone, [](TGCodeLines& m) { m.StopSpindleTurning(1); },
         cmSetSpindleOff, 0, 0},
        {"cw and ccw on one output", kSameSpindle,
         [](TGCodeLines& m) { m.StartSpindleClockwise(1); }, cmSetSpindleCW, 0x02, 0x02},
        {"mist on", kFactory, [](TGCodeLines& m) { m.AddMistOnCM(1); }, cmFloodOn, 0x04, 0x04},
        {"mist off", kFactory, [](TGCodeLines& m) { m.AddMISTOffCM(1); }, cmMistOFF, 0, 0x04},
        {"flood on", kFactory, [](TGCodeLines& m) { m.AddFloodOnCM(1); }, cmFloodOn, 0x08, 0x08},
        {"flood off", kFactory, [](TGCodeLines& m) { m.AddFloodOffCM(1); }, cmSetSpindleOff, 0,
         0x08},
        {"flood off, none configured", kNone, [](TGCodeLines& m) { m.AddFloodOffCM(1); },
         std::nullopt, 0, 0},
        {"aux 0 on", kFactory, [](TGCodeLines& m) { m.AddAuxOnCM(0, 1); }, cmAuxON, 0x10, 0x10},
        {"aux 3 off", kFactory, [](TGCodeLines& m) { m.AddAuxOffCM(3, 1); }, cmAuxOFF, 0, 0x80},
        {"aux 4 on", kHighAux, [](TGCodeLines& m) { m.AddAuxOnCM(4, 1); }, cmAuxON, 0x10, 0x10},
        {"aux 7 off", kHighAux, [](TGCodeLines& m) { m.AddAuxOffCM(7, 1); }, cmAuxOFF, 0, 0x80},
        {"aux 4, none configured", kFactory, [](TGCodeLines& m) { m.AddAuxOnCM(4, 1); },
         std::nullopt, 0, 0},
    };
    // Each case starts a fresh run with its own output map and must leave exactly one record or
    // none.
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        config.OutBitsCombo = c.combos;
        start(Mode::imExecute);
        c.call(m());
        const auto records = drain();
        if (!c.code) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].CMD, *c.code);
        EXPECT_EQ(records[0].bits, c.bits);
        EXPECT_EQ(records[0].mask, c.mask);
    }
}

} // namespace
} // namespace sparvel::testing
