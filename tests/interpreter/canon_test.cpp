/*
 * These tests check the canon layer between the interpreter and its consumers. They cover which
 * calls reach the attached toolpath sink in each interpreter mode, when a sink's memory budget
 * refuses a block, and how the canon's own world model (position, spindle, tool, flood, plane,
 * offsets, probe results) follows every call whatever is forwarded. Layer wires one Canon to a
 * recording toolpath sink and a torch-height recorder, then sets the mode. The InterpHarness tests
 * instead drive blocks through the interpreter and its canon, with FakeMachine behind probe ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp_fixture.h"
#include "interpreter/canon.h"
#include "interpreter/canon_trace.h"

namespace sparvel::interp {
namespace {

// Records each torch-height enable as the line number plus on or off. This shows ENABLE_THC
// reaching this sink and not the toolpath.
class RecordingThc : public TorchHeightSink {
public:
    void AddEnableTHC(bool enable, int32_t line) {
        calls.push_back(std::to_string(line) + (enable ? " on" : " off"));
    }
    std::vector<std::string> calls;
};

struct Layer {
    Canon canon;
    RecordingToolpathSink sink;
    RecordingThc thc;
    explicit Layer(TInterpreterMode mode) {
        canon.SET_LINE_CONTAINER(&sink);
        canon.setTorchHeightSink(&thc);
        canon.setInterpreterMode(mode);
    }
    // One of each action.
    void everything() {
        canon.STRAIGHT_TRAVERSE(0, 1, 2, 3, 0, 0, 0);
        canon.STRAIGHT_FEED(4, 5, 6, 0, 0, 0);
        canon.ARC_FEED(7, 8, 7, 7, 1, 9, 0, 0, 0);
        canon.SET_FEED_RATE(100);
        canon.SET_SPINDLE_SPEED(1000);
        canon.START_SPINDLE_CLOCKWISE();
        canon.CANON_HOME_AXIS(1, 0, 2, 3);
        canon.CHANGE_TOOL(3);
        canon.FLOOD_ON();
        canon.AUX_ON(5);
        canon.ENABLE_THC();
    }
};

// Graphic and execute modes forward every call, with a DWELL(0) after the spindle start. Line mode
// drops arcs and homes. Skip mode forwards only the feed rate.
TEST(CanonModes, WhatReachesDownstreamInEachMode) {
    const std::vector<std::string> all = {
        "0 AddStraigthTraverse(1.0000, 2.0000, 3.0000, 0.0000, 0.0000, 0.0000, 0)",
        "0 AddStraigthFeed(4.0000, 5.0000, 6.0000, 0.0000, 0.0000, 0.0000)",
        "0 AddArc(7.0000, 8.0000, 7.0000, 7.0000, 1, 9.0000, 0.0000, 0.0000, 0.0000, 1)",
        "0 SetFeedRate(100.0000)",
        "0 SetSpindleSpeed(1000.0000)",
        "0 StartSpindleClockwise()",
        "0 DWELL(0.0000)",
        "0 AddHome(1, 0, 2, 3)",
        "0 ToolChange(3)",
        "0 AddFloodOnCM()",
        "0 AddAuxOnCM(5)",
    };
    for (auto mode : {TInterpreterMode::imGraphic, TInterpreterMode::imExecute}) {
        Layer l(mode);
        l.everything();
        EXPECT_EQ(l.sink.calls, all);
        EXPECT_EQ(l.thc.calls, std::vector<std::string>{"0 on"});
    }
    {
        Layer l(TInterpreterMode::imLine);
        l.everything();
        std::vector<std::string> expected = all;
        std::erase_if(expected, [](const std::string& c) {
            return c.starts_with("0 AddArc") || c.starts_with("0 AddHome");
        });
        EXPECT_EQ(l.sink.calls, expected);
        // The arc still moves the program position.
        EXPECT_EQ(l.canon._program_position[0], 7.0);
        EXPECT_EQ(l.canon._program_position[2], 9.0);
    }
    {
        Layer l(TInterpreterMode::imskip);
        l.everything();
        EXPECT_EQ(l.sink.calls, std::vector<std::string>{"0 SetFeedRate(100.0000)"});
        EXPECT_EQ(l.thc.calls, std::vector<std::string>{"0 on"});
        // The world model follows in every mode.
        EXPECT_EQ(l.canon.GET_EXTERNAL_POSITION_Y(), 8.0);
        EXPECT_EQ(l.canon.GET_TOOL_CHANGE_COUNT(), 1);
        // The spindle reads clockwise because a speed of 1000 was set before the start.
        EXPECT_EQ(l.canon.GET_EXTERNAL_SPINDLE(), CANON_CLOCKWISE);
        EXPECT_EQ(l.canon.GET_EXTERNAL_FLOOD(), 1);
        EXPECT_EQ(l.canon.GET_ACTIVE_TOOL(), 3);
    }
}

// A sink whose path has passed the memory budget.
struct FullSink : RecordingToolpathSink {
    // Every budget query reports too large, so each block sent while this sink is attached is
    // refused.
    bool overMemoryBudget() override { return true; }
};

// The budget is asked of the sink attached, line by line; with none attached
// (a bare interpretation) nothing stops the lines and the world model follows.
TEST(CanonSink, TheBudgetStopsLinesOnlyWhileItsSinkIsAttached) {
    test::InterpHarness h;
    FullSink full;
    h.canon.SET_LINE_CONTAINER(&full);
    // Each refused block still leaves one call in the sink, so the count goes 1, then 2. The block
    // sent with no sink attached succeeds and adds nothing.
    EXPECT_EQ(h.line("G0 X1"), NCE_TOOLPATH_TOO_LARGE);
    EXPECT_EQ(full.calls.size(), 1u);
    h.canon.SET_LINE_CONTAINER(nullptr);
    EXPECT_EQ(h.line("G0 X2"), RS274NGC_OK);
    EXPECT_EQ(h.canon.GET_EXTERNAL_POSITION_X(), 2.0);
    EXPECT_EQ(full.calls.size(), 1u);
    h.canon.SET_LINE_CONTAINER(&full);
    EXPECT_EQ(h.line("G0 X3"), NCE_TOOLPATH_TOO_LARGE);
    EXPECT_EQ(full.calls.size(), 2u);
}

// No speed was set, so the world model keeps the spindle stopped. The start and the 1.5 spindle
// pause still reach the sink.
TEST(CanonWorld, SpindleStartWithoutSpeedStaysStopped) {
    Layer l(TInterpreterMode::imGraphic);
    l.canon.SET_SPINDLE_PAUSE(1.5);
    l.canon.START_SPINDLE_COUNTERCLOCKWISE();
    EXPECT_EQ(l.canon.GET_EXTERNAL_SPINDLE(), CANON_STOPPED);
    EXPECT_EQ(l.sink.calls,
              (std::vector<std::string>{"0 StartSpindleCounterClockwise()", "0 DWELL(1.5000)"}));
}

TEST(CanonWorld, QueriesAndOrigins) {
    Layer l(TInterpreterMode::imExecute);
    l.canon.SELECT_PLANE(2);
    EXPECT_EQ(l.canon.GET_EXTERNAL_PLANE(), CANON_PLANE_XY);
    l.canon.setProgramFolder("/machine/folder/");
    EXPECT_EQ(l.canon.GET_EXTERNAL_PARAMETER_FILE_NAME(255), "/machine/folder/rs274ngc.var");
    // Never cut: a shortened path would name another file.
    EXPECT_EQ(l.canon.GET_EXTERNAL_PARAMETER_FILE_NAME(8), "/machine/folder/rs274ngc.var");

    l.canon.STRAIGHT_FEED(10, 10, 10, 10, 0, 0);
    // Offsets are subtracted from the position: X 10 - 1 = 9 and C 0 - 6 = -6. The false flag
    // keeps the sink at its single call.
    l.canon.SET_ORIGIN_OFFSETS(1, 2, 3, 4, 5, 6, 2, false);
    EXPECT_TRUE(l.sink.calls.size() == 1); // no forward without the command flag
    EXPECT_EQ(l.canon.GET_EXTERNAL_POSITION_X(), 9.0);
    EXPECT_EQ(l.canon.GET_EXTERNAL_POSITION_C(), -6.0);
    l.canon.SET_ORIGIN_OFFSETS(0, 0, 0, 0, 0, 0, 1, true);
    EXPECT_EQ(l.sink.calls.back(),
              "0 SetOriginOffset(0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 1)");
    EXPECT_EQ(l.canon.GET_EXTERNAL_POSITION_Z(), 10.0);

    // Restore brings back the state saved here. X returns to 10 and the tool to 0, undoing the
    // feed and the tool change.
    l.canon.BackupCanon();
    l.canon.STRAIGHT_FEED(0, 0, 0, 0, 0, 0);
    l.canon.CHANGE_TOOL(4);
    l.canon.RestoreCanon();
    EXPECT_EQ(l.canon.GET_EXTERNAL_POSITION_X(), 10.0);
    EXPECT_EQ(l.canon.GET_ACTIVE_TOOL(), 0);

    l.canon.WAIT_INPUT_COMMAND(3, 0);
    l.canon.WAIT_INPUT_COMMAND(3, 1);
    EXPECT_EQ(l.sink.calls[l.sink.calls.size() - 2], "0 AddWaitInputCMD(8, 8)");
    EXPECT_EQ(l.sink.calls.back(), "0 AddWaitInputCMD(0, 8)");
}

TEST(CanonWorld, ProbeOvertravelAndBackOff) {
    Layer l(TInterpreterMode::imGraphic);
    // The probe rapid overshoots Z by 0.254 (-10 - 0.254 = -10.254), and the rotary targets leave
    // A at 0.
    l.canon.STRAIGHT_PROBE(0, 0, -10, 5, 6, 7);
    EXPECT_NEAR(l.canon.GET_EXTERNAL_POSITION_Z(), -10.254, 1e-12);
    EXPECT_EQ(l.canon.GET_EXTERNAL_POSITION_A(), 0.0);
    EXPECT_EQ(l.sink.calls.back(), "0 AddProbe(0.0000, 0.0000, -10.2540, 0.0000)");

    l.canon.SET_PROBE_POSITION(0, 0, -4, 0, 0, 0);
    // The trip point is Z-4 and the probe began at Z0, so the back-off rapid ends at -4 + 0.254 =
    // -3.746.
    l.canon.END_PROBE();
    // 0.254 from the trip point, back towards where the probe move started.
    EXPECT_NEAR(l.canon.GET_EXTERNAL_POSITION_Z(), -3.746, 1e-12);
    EXPECT_EQ(l.sink.calls.back(),
              "0 AddStraigthTraverse(0.0000, 0.0000, -3.7460, 0.0000, 0.0000, 0.0000, 0)");

    // At the trip point itself there is no direction: the rapid goes nowhere.
    l.canon.SET_PROGRAM_POSITION(0, 0, -4, 0, 0, 0);
    l.canon.END_PROBE();
    EXPECT_EQ(l.canon.GET_EXTERNAL_POSITION_Z(), -4.0);
}

// probeReport returns whatever report the test set, none by default. synchNCPosition only counts
// its calls.
class FakeMachine : public CanonMachine {
public:
    std::optional<ProbeReport> report;
    std::optional<ProbeReport> probeReport() const override { return report; }
    int synchs = 0;
    void synchNCPosition() override { ++synchs; }
};

TEST(CanonWorld, ProbeEndNeedsAValidResult) {
    test::InterpHarness h;
    FakeMachine machine;
    h.canon.setMachine(&machine);
    h.canon.SET_PROGRAM_POSITION(1, 2, 3, 0, 0, 0);
    EXPECT_FALSE(h.canon.CANON_PROBE_END());
    EXPECT_EQ(h.canon.GET_EXTERNAL_POSITION_X(), 1.0);
    EXPECT_EQ(machine.synchs, 0);

    // The second triple is the trip point. With an origin offset of 1 it is stored as 10 - 1 = 9
    // and 25 - 1 = 24.
    machine.report = ProbeReport{{10, 20, 30, 0, 0, 0}, {10, 20, 25}};
    h.canon.SET_ORIGIN_OFFSETS(1, 1, 1, 0, 0, 0, 1, false);
    EXPECT_TRUE(h.canon.CANON_PROBE_END());
    EXPECT_EQ(machine.synchs, 1);
    // The core collected the trip point into 5061 .. 5063.
    EXPECT_EQ(h.interp._setup.parameters[5063], 24.0);
    EXPECT_EQ(h.interp._setup.parameters[5061], 9.0);
}

// The canon's own plane is XZ, while the interpreter's setup says XY. The arc still ends at X5 Y6
// with Z7 as the third axis.
TEST(CanonWorld, ArcsUseThePlaneTheInterpreterSelected) {
    test::InterpHarness h;
    h.canon.SELECT_PLANE(CANON_PLANE_XZ); // left over from an earlier interpretation
    ASSERT_EQ(h.interp._setup.plane, CANON_PLANE_XY);
    h.canon.ARC_FEED(5, 6, 0, 0, 1, 7, 0, 0, 0);
    EXPECT_EQ(h.sink.calls.back(),
              "0 AddArc(5.0000, 6.0000, 0.0000, 0.0000, 1, 7.0000, 0.0000, 0.0000, 0.0000, 1)");
    EXPECT_EQ(h.canon.GET_EXTERNAL_POSITION_X(), 5.0);
    EXPECT_EQ(h.canon.GET_EXTERNAL_POSITION_Z(), 7.0);
}

} // namespace
} // namespace sparvel::interp
