// Whole programs through the interpreter into the toolpath model, the way a
// preview runs them: the summary ngc-trace prints, node and segment counts,
// origins, rotary moves and the reduced graphic.

#include "model_fixture.h"
#include "program_preview.h"

#include "interpreter/error_codes.h"
#include "interpreter/rs274ngc.h"
#include "platform/large_blocks.h"
#include "platform/numbers.h"
#include "toolpath/model/toolpath_summary.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

namespace sparvel::testing {
namespace {

using Mode = interp::TInterpreterMode;

TEST(PreviewProgramTest, AMoveOrArcBeyondTheStepRangeIsAnErrorOfItsLine) {
    ConfigSnapshot config = roomyConfig();
    config.Axis[2].MinLim = -1e13;
    config.Axis[2].MaxLim = 1e13;
    const std::string arc = "G2 X20000000000000 Y0 I10000000000000 J0 F100";
    for (const Mode mode : {Mode::imGraphic, Mode::imExecute}) {
        for (const std::string& bad : {std::string("G0 Z6000000"), arc}) {
            SCOPED_TRACE(bad);
            ProgramPreview p(config);
            EXPECT_EQ(p.run({"G21 G90 G0 X0", bad, "G0 X2", "M2"}, mode),
                      interp::NCE_MOVE_BEYOND_STEP_RANGE);
            EXPECT_EQ(p.interp.rs274ngc_seq_number(), 2) << "the error names another line";
        }
    }
    ConfigSnapshot fine = roomyConfig();
    for (auto& axis : fine.Axis)
        axis.resolution = 1e12;
    ProgramPreview p(fine);
    EXPECT_EQ(p.run({"G21 G90 G1 X1 F100", "M2"}), interp::NCE_MOVE_BEYOND_STEP_RANGE);
}

// A rotary move is drawn a degree at a time: one beyond the step range (a
// typo for A-32.000000, or worse) must fail its line before a single degree
// of it is walked, not after millions or never.
TEST(PreviewProgramTest, ARotaryMoveBeyondTheStepRangeFailsBeforeItIsWalked) {
    ConfigSnapshot config = roomyConfig();
    config.AxisNumber = 2; // X, Y, Z, A
    for (auto& axis : config.Axis)
        axis.resolution = 400;
    for (const std::string& typo : {std::string("G1 A-32000000"), std::string("G1 A-3200000000000"),
                                    std::string("G0 X5 A32000000")}) {
        SCOPED_TRACE(typo);
        ProgramPreview p(config);
        EXPECT_EQ(p.run({"G21 G90 G1 X1 F600", typo, "G1 A10", "M2"}),
                  interp::NCE_MOVE_BEYOND_STEP_RANGE);
        EXPECT_EQ(p.interp.rs274ngc_seq_number(), 2) << "the error names another line";
        const TGraphicTool* tool = p.model().GetTool(0);
        ASSERT_NE(tool, nullptr);
        EXPECT_LE(tool->LinearFeed().nodeCount() + tool->Rapids().nodeCount(), 2)
            << "the refused move was walked";
    }
}

TEST(PreviewProgramTest, AnEndlessRepeatStopsAtTheMemoryBudgetOnItsLine) {
    ProgramPreview p(roomyConfig());
    p.model().budget().setMemoryBytes(size_t(8) << 20);
    // Two thousand million repeats would fill any memory long before the end.
    EXPECT_EQ(p.run({"G21 G91 G1 F1000", "M98 P100 L2000000000", "M30", "O100", "G1 X0.01",
                     "G1 Y0.01", "M99"}),
              interp::NCE_TOOLPATH_TOO_LARGE);
    // Records and nodes grow by whole chunks of a large page; each may just
    // have taken one when the budget is passed.
    EXPECT_LE(p.model().memoryBytes(), (size_t(8) << 20) + 2 * kLargePageBytes);
    const int32_t line = p.interp.rs274ngc_seq_number();
    EXPECT_TRUE(line == 5 || line == 6) << "the error names line " << line;
}

TEST(PreviewProgramTest, ACancelStopsAnEndlessRepeatInsideItsCall) {
    ProgramPreview p(roomyConfig());
    // Nothing to draw: only a cancel can end it. The interpreter's progress
    // cannot be read from another thread while it runs, so the cancel comes
    // after a while, to find it inside the call; one that came before would
    // end the run the same way, so the wait cannot fail the test.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        p.model().budget().cancel();
    });
    EXPECT_EQ(p.run({"M98 P100 L2000000000", "M30", "O100", "G4 P0", "M99"}),
              interp::NCE_COMPILE_CANCELLED);
    stopper.join();
    // The next compile starts afresh.
    p.model().budget().reset();
    EXPECT_EQ(p.run({"G0 X1", "M2"}), interp::RS274NGC_EXIT);
}

TEST(PreviewProgramTest, SummaryOfASmallProgram) {
    ProgramPreview p(roomyConfig());
    EXPECT_EQ(p.run({"G21 G90 G17", "F1000", "G0 X10 Y10", "G1 X20", "G2 X30 Y20 I0 J10", "T2",
                     "G1 X40", "G0 Z5", "M2"}),
              interp::RS274NGC_EXIT);
    // The arc: radius 10, 270 degrees clockwise, round(54 x 0.75) = 40 segments.
    const double arc = 1.5 * std::numbers::pi * 10;
    const std::string distance = formatFixed(std::sqrt(200.0) + 10 + arc + 10 + 5, 4);
    const std::string summary = formatToolpathSummary(p.model());
    // M2 puts the work offsets back: an origin marker at the end. The arc's
    // segments step 6.75 degrees from 270 and miss its top by a little.
    EXPECT_EQ(summary.substr(0, summary.find("TIME")),
              "TOOLPATH objects=8 tools=2 lines=2 arcs=1 rapids=2 origins=1\n"
              "TOOL 1 T0 line=2 lines=1 arcs=1 rapids=1 nodes=2/2/82 contour=3 feeds=1\n"
              "TOOL 2 T2 line=6 lines=1 arcs=0 rapids=1 nodes=2/2/0 contour=2 feeds=0\n"
              "EXTENTS 10.0000 10.0000 0.0000 40.0000 29.9923 0.0000\n"
              "RAPID_EXTENTS 0.0000 0.0000 0.0000 40.0000 20.0000 5.0000\n"
              "DISTANCE " +
                  distance + "\n");
    EXPECT_EQ(summary.substr(summary.find("TIME")),
              "TIME " + formatFixed(p.model().TotalTime(), 4) + " FIXED 0.0000\n");
    EXPECT_GT(p.model().TotalTime(), 0);
}

TEST(PreviewProgramTest, ARunLeavesThePreviewAlone) {
    ProgramPreview p(roomyConfig());
    p.run({"F600", "G1 X10", "G1 Y10", "M2"});
    const int32_t blocks = p.model().BlockCount();
    const double distance = p.model().TotalDistance();
    p.run({"F600", "G1 X50", "G1 Y50", "G4 P2", "M2"}, Mode::imExecute);
    EXPECT_EQ(p.model().BlockCount(), blocks);
    EXPECT_EQ(p.model().TotalDistance(), distance);
    EXPECT_EQ(p.model().FixedTime(), 0);
}

TEST(PreviewProgramTest, RotaryMovesAreDrawnInDegreeSteps) {
    ConfigSnapshot config = roomyConfig();
    config.AxisNumber = 2; // X, Y, Z, A
    ProgramPreview p(config);
    p.run({"F600", "G1 Z10", "G1 A90", "G1 X5 A100 B10", "M2"});
    const TGraphicTool* tool = p.model().GetTool(0);
    // 1 + 90 + 10 segments of two nodes.
    EXPECT_EQ(tool->LinearFeed().nodeCount(), 2 * (1 + 90 + 10));
    // Z 10 about the X axis by 90 degrees: the quarter turn ends at Y -10.
    EXPECT_NEAR(p.model().MinExtent().y, -10, 1e-3);
    // The quarter turn is 90 chords of one degree on a circle of radius 10.
    EXPECT_DOUBLE_EQ(p.model().Blocks(1).Distance(), 10);
    EXPECT_NEAR(p.model().Blocks(2).Distance(), 90 * 20 * std::sin(std::numbers::pi / 360), 1e-4);
}

// A ring on a tube turned by A about the X axis: the drawing goes round the
// A axis' origin, the machine's Y and Z stay where the program put them. An
// arc cut with A turned is drawn turned and travels unturned.
TEST(PreviewProgramTest, TheTravelOfTheAxesIsNotTheDrawingTurnedAboutA) {
    ConfigSnapshot config = roomyConfig();
    config.AxisNumber = 2; // X, Y, Z, A
    ProgramPreview p(config);
    p.run({"G0 X100 Y0 Z45 A0", "G1 Z42 F300", "X100 A360", "G0 Z45", "G0 A90",
           "G1 X110 F300", "G3 X130 Y0 I10 J0", "M2"});
    const TGCodeLines& m = p.model();
    EXPECT_NEAR(m.MinExtent().y, -45, 1e-3) << "the drawing goes round";
    EXPECT_NEAR(m.MaxExtent().z, 45, 1e-3);
    const TExtent& travel = m.Travel();
    EXPECT_EQ(travel.min.x, 0);
    EXPECT_EQ(travel.max.x, 130);
    // Drawn in chords: the lowest point is a little above the circle's.
    EXPECT_NEAR(travel.min.y, -10, 0.05) << "the half circle below Y 0, unturned";
    EXPECT_NEAR(travel.max.y, 0, 1e-9);
    EXPECT_EQ(travel.min.z, 0);
    EXPECT_EQ(travel.max.z, 45);

    // Without rotary moves the travel is the drawing.
    ProgramPreview unturned(config);
    unturned.run({"G0 X-5 Y3 Z2", "G1 X20 Y-7 F300", "G3 X40 Y-7 I10 J0", "M2"});
    const TGCodeLines& flat = unturned.model();
    for (const auto& [drawn, travelled] :
         {std::pair{std::min(flat.MinExtent().y, flat.MinExtentT().y), flat.Travel().min.y},
          std::pair{std::max(flat.MaxExtent().y, flat.MaxExtentT().y), flat.Travel().max.y},
          std::pair{std::min(flat.MinExtent().x, flat.MinExtentT().x), flat.Travel().min.x},
          std::pair{std::max(flat.MaxExtent().z, flat.MaxExtentT().z), flat.Travel().max.z}})
        EXPECT_EQ(drawn, travelled);
}

TEST(PreviewProgramTest, WorkOffsetsMoveTheDrawingNotTheProgram) {
    ProgramPreview p(roomyConfig());
    p.run({"F600", "G1 X10", "G92 X0", "G1 X5", "M2"});
    // Tool, line, origin, line, and the origin M2 puts back.
    ASSERT_EQ(p.model().BlockCount(), 5);
    TNCGraphObject origin = p.model().Blocks(2);
    ASSERT_EQ(origin.OType(), TObjectType::otOrigin);
    EXPECT_EQ(origin.Offset().x, 10);
    TNCGraphObject line = p.model().Blocks(3);
    EXPECT_EQ(line.GetFromPosition().x, 10);
    EXPECT_EQ(line.GetToPosition().x, 15);
    EXPECT_EQ(p.model().MaxExtent().x, 15);
    EXPECT_EQ(p.model().Blocks(4).PrevOffset().x, 10);
    EXPECT_EQ(p.model().Blocks(4).Offset().x, 0);
}

TEST(PreviewProgramTest, ReducedGraphicThinsShortMovesAndArcs) {
    ConfigSnapshot config = roomyConfig();
    config.ReducedGraphic = true;
    config.ReductionValue = 1; // redval 3: one in four short moves, arcres 12 div 3
    ProgramPreview p(config);
    std::vector<std::string> program = {"F600"};
    for (int i = 1; i <= 12; ++i)
        program.push_back("G1 X" + std::to_string(i * 0.5));
    program.push_back("G2 X56 Y0 I25 J0"); // a half circle of radius 25
    program.push_back("M2");
    p.run(program);
    const TGraphicTool* tool = p.model().GetTool(0);
    EXPECT_EQ(tool->LinearFeed().nodeCount(), 2 * 3);
    // round(sqrt(50) x 4) = 28 for the full circle, 14 for half.
    EXPECT_EQ(tool->ArcFeed().nodeCount(), 2 * 14 + 2);
    // Every move counts, drawn or not.
    EXPECT_NEAR(p.model().TotalDistance(), 6 + 25 * std::numbers::pi, 1e-4);
}

TEST(PreviewProgramTest, ArcsInTheOtherPlanes) {
    ProgramPreview p(roomyConfig());
    p.run({"F600", "G18", "G2 X20 Z0 I10 K0", "G19", "G3 Y20 Z0 J10 K0", "M2"});
    const TGCodeLines& m = p.model();
    // The XZ half circle bulges along Z, the YZ one too; Y stays 0 in the first.
    EXPECT_NEAR(std::max(std::fabs(m.MinExtent().z), std::fabs(m.MaxExtent().z)), 10, 0.05);
    EXPECT_NEAR(m.MaxExtent().x, 20, 1e-4);
    EXPECT_NEAR(m.MaxExtent().y, 20, 1e-4);
}

} // namespace
} // namespace sparvel::testing
