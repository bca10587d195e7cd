// Probing, reference moves and searches, tool length offsets, the tool change,
// waiting for an input and the tool length from the last measurement.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>

#include "machine_fixture.h"

namespace sparvel::interp {
namespace {

using test::Lines;
using test::MachineHarness;

TEST(Probe, IssuesTheProbeCallsAndWaitsForTheResult) {
    MachineHarness h;
    int32_t result = 0;
    EXPECT_EQ(h.run({"F100", "G38.2 Z-10"}, result),
              (Lines{"0 TURN_PROBE_ON()",
                     "0 STRAIGHT_PROBE(0.0000, 0.0000, -10.0000, 0.0000, 0.0000, 0.0000)",
                     "0 TURN_PROBE_OFF()"}));
    EXPECT_EQ(result, RS274NGC_EXECUTE_FINISH);
    EXPECT_EQ(h.setup().current_z, 0.0); // not moved until the result is read
    EXPECT_EQ(h.setup().motion_mode, G_38_2);
    // The next read collects the position the layer holds: 0.254 past the target.
    EXPECT_EQ(h.interp.rs274ngc_read("G4 P0"), RS274NGC_OK);
    EXPECT_NEAR(h.setup().current_z, -10.254, 1e-9);
    EXPECT_EQ(h.setup().probe_flag, OFF);
}

// A run side that takes the probe and ends it before the line has returned,
// as a fast board (or a stop) may: the line still reports a probe to finish,
// or the run would wait for ever for an end that has come, or go on from
// where the probe was aimed rather than where it touched.
TEST(Probe, AnEndThatComesBeforeTheLineReturnsIsStillFinished) {
    struct EndsAtOnce : NullToolpathSink {
        Rs274ngc* interp = nullptr;
        int probes = 0;
        void AddProbe(double, double, double, double, int32_t) override {
            ++probes;
            EXPECT_TRUE(interp->_setup.probe_flag.exchangeIf(ONN, PROBE_DONE))
                << "the probe is pending before the run side can take it";
        }
    };
    MachineHarness h;
    EndsAtOnce sink;
    sink.interp = &h.interp;
    h.canon.SET_LINE_CONTAINER(&sink);
    int32_t result = 0;
    h.run({"F100", "G38.2 Z-10"}, result);
    EXPECT_EQ(sink.probes, 1);
    EXPECT_EQ(result, RS274NGC_EXECUTE_FINISH);
    EXPECT_EQ(h.setup().probe_flag, PROBE_DONE);
    EXPECT_EQ(h.interp.rs274ngc_read("G4 P0"), RS274NGC_OK);
    EXPECT_NEAR(h.setup().current_z, -10.254, 1e-9);
    EXPECT_EQ(h.setup().probe_flag, OFF);
    h.canon.SET_LINE_CONTAINER(nullptr);
}

TEST(Probe, Refusals) {
    struct Case {
        Lines lines;
        int32_t result;
    };
    const Case cases[] = {
        {{"F100", "G38.2 A0"}, NCE_X_Y_AND_Z_WORDS_ALL_MISSING_WITH_G38_2},
        {{"G93", "G38.2 Z-10 F1"}, NCE_CANNOT_PROBE_IN_INVERSE_TIME_FEED_MODE},
        {{"G38.2 Z-10"}, NCE_CANNOT_PROBE_WITH_ZERO_FEED_RATE},
        {{"F100", "G38.2 A10 Z-10"}, NCE_CANNOT_MOVE_ROTARY_AXES_DURING_PROBING},
        {{"F100", "G38.2 Z-0.2"}, NCE_START_POINT_TOO_CLOSE_TO_PROBE_POINT},
        // A move of length 0 has no direction to probe in.
        {{"F100", "G38.2 X0 Y0 Z0"}, NCE_START_POINT_TOO_CLOSE_TO_PROBE_POINT},
        {{"F100", "G0 Z5", "G91", "G38.2 Z0"}, NCE_START_POINT_TOO_CLOSE_TO_PROBE_POINT},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        int32_t result = 0;
        const Lines calls = h.run(c.lines, result);
        EXPECT_EQ(result, c.result) << c.lines.back();
        EXPECT_TRUE(calls.empty()) << c.lines.back();
        EXPECT_EQ(h.setup().probe_flag, OFF);
    }
}

// X homes at 5000 steps/s, Y at 4000 in reverse, Z at 2000; the ratio is 7.
void threeAxes(test::TestMachine& m) {
    m.homing.axisCount = 3;
    m.homing.HmVelDiv = 7;
    m.homing.axes[0] = {100, 6000, 50, -5, 1, false};
    m.homing.axes[1] = {400, 3000, 20, 10, 0, true};
    m.homing.axes[2] = {400, 1500, 20, 2, 1, false};
}

TEST(ReferenceSearch, NamedAxesHomeTogetherAtTheSlowestSpeed) {
    MachineHarness h;
    threeAxes(h.machine);
    EXPECT_EQ(h.calls({"G0 X1 Y1 Z3", "G30 X0 Y0"}),
              (Lines{"0 CANON_HOME_AXIS(3, 1, 4000, 7)",
                     "0 STRAIGHT_TRAVERSE(0, 0.0000, 0.0000, 3.0000, 0.0000, 0.0000, 0.0000)"}));
    EXPECT_TRUE(h.interp.IsHomeCMD);
    EXPECT_EQ(h.setup().current_x, 0.0);
    EXPECT_EQ(h.interp.rs274ngc_read("G0 X1"), RS274NGC_OK);
    EXPECT_FALSE(h.interp.IsHomeCMD);
}

TEST(ReferenceSearch, AllAxesHomeSequenceBySequenceToTheirHomePositions) {
    MachineHarness h;
    threeAxes(h.machine);
    // A work offset of X1: the home positions arrive in program coordinates.
    EXPECT_EQ(h.calls({"G10 L2 P1 X1", "G0 X1 Y1 Z3", "G30"}),
              (Lines{"0 CANON_HOME_AXIS(2, 0, 4000, 7)",
                     "0 STRAIGHT_TRAVERSE(29, 1.0000, 10.0000, 3.0000, 0.0000, 0.0000, 0.0000)",
                     "0 CANON_HOME_AXIS(5, 5, 2000, 7)",
                     "0 STRAIGHT_TRAVERSE(26, -6.0000, 10.0000, 2.0000, 0.0000, 0.0000, "
                     "0.0000)"}));
    EXPECT_EQ(h.setup().current_x, -6.0);
}

TEST(ReferenceSearch, SingleAxisEndsAtItsHomePositionInProgramCoordinates) {
    MachineHarness h;
    threeAxes(h.machine);
    EXPECT_EQ(h.calls({"G0 X1 Y1 Z3", "G43.1 K1.5", "G30.3"}),
              (Lines{"0 CANON_HOME_AXIS(4, 4, 2000, 7)",
                     "0 STRAIGHT_TRAVERSE(0, 1.0000, 1.0000, 0.5000, 0.0000, 0.0000, 0.0000)"}));
    EXPECT_EQ(h.setup().current_z, 0.5);
    EXPECT_TRUE(h.interp.IsHomeCMD);
}

TEST(ReferenceSearch, G28GoesThroughTheProgrammedPointToTheStoredHome) {
    MachineHarness h;
    EXPECT_EQ(h.calls({"G0 X1 Y1 Z3", "G28 Z10"}),
              (Lines{"0 STRAIGHT_TRAVERSE(0, 1.0000, 1.0000, 10.0000, 0.0000, 0.0000, 0.0000)",
                     "0 STRAIGHT_TRAVERSE(0, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)"}));
    EXPECT_FALSE(h.interp.IsHomeCMD);
    // The stored point is absolute: a G92 offset moves it in program terms.
    h.interp._setup.parameters[5161] = 50;
    EXPECT_EQ(h.calls({"G92 X0", "G28"}).back(),
              "0 STRAIGHT_TRAVERSE(0, 50.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)");
}

TEST(ReferenceSearch, ASearchThatCannotMoveIsRefusedBeforeAnyCommand) {
    struct Case {
        const char* line;
        int32_t result;
    };
    // X has no homing speed; Y and Z do.
    const Case cases[] = {
        {"G30 X0", NCE_ZERO_HOMING_SPEED},
        {"G30.1", NCE_ZERO_HOMING_SPEED},
        {"G30 A0", NCE_ZERO_HOMING_SPEED}, // beyond the three axes: nothing to home
        {"G30 X0 Y0", RS274NGC_OK},        // Y's speed serves both
    };
    for (const Case& c : cases) {
        MachineHarness h;
        threeAxes(h.machine);
        h.machine.homing.axes[0].HomeVelocity1 = 0;
        int32_t result = 0;
        const Lines calls = h.run({c.line}, result);
        EXPECT_EQ(result, c.result) << c.line;
        if (c.result != RS274NGC_OK) {
            EXPECT_TRUE(calls.empty()) << c.line;
        }
    }
    // All axes: X shares sequence 1 with Z, whose speed serves the group; a
    // group where no axis can move stops the search before the first group.
    MachineHarness h;
    threeAxes(h.machine);
    h.machine.homing.axes[0].HomeVelocity1 = 0;
    EXPECT_EQ(h.calls({"G30"})[2], "0 CANON_HOME_AXIS(5, 5, 2000, 7)");
    h.machine.homing.axes[2].HomeVelocity1 = 0.0001;
    int32_t result = 0;
    EXPECT_TRUE(h.run({"G30"}, result).empty());
    EXPECT_EQ(result, NCE_ZERO_HOMING_SPEED);
}

TEST(ToolLengthOffset, ByToolChangeMode) {
    struct Case {
        int32_t mode;
        const char* line;
        Lines calls;
        double z;
        int32_t index;
    };
    const Case cases[] = {
        {CANON_TOOLCHANGE_AUTO, "G43 H2", {"0 USE_TOOL_LENGTH_OFFSET(20.0000)"}, -20, 2},
        {CANON_TOOLCHANGE_NONE, "G43 H2", {"0 USE_TOOL_LENGTH_OFFSET(20.0000)"}, -20, 2},
        {CANON_TOOLCHANGE_MANUAL, "G43 H2", {}, 0, 1},
        {CANON_TOOLCHANGE_MANUAL, "G43.1 K12.5", {"0 USE_TOOL_LENGTH_OFFSET(12.5000)"}, -12.5, 1},
        {CANON_TOOLCHANGE_AUTO, "G43.1 K12.5", {"0 USE_TOOL_LENGTH_OFFSET(12.5000)"}, -12.5, 1},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        h.canon.SET_TOOL_CHANGE_MODE(c.mode);
        EXPECT_EQ(h.calls({c.line}), c.calls) << c.mode << " " << c.line;
        EXPECT_EQ(h.setup().current_z, c.z) << c.mode << " " << c.line;
        EXPECT_EQ(h.setup().length_offset_index, c.index) << c.mode << " " << c.line;
    }
}

TEST(ToolLengthOffset, G49RestoresTheProgramZ) {
    MachineHarness h;
    h.calls({"G0 Z5", "G43 H2"});
    EXPECT_EQ(h.setup().current_z, -15.0);
    EXPECT_EQ(h.calls({"G49"}), (Lines{"0 USE_TOOL_LENGTH_OFFSET(0.0000)"}));
    EXPECT_EQ(h.setup().current_z, 5.0);
    EXPECT_EQ(h.setup().tool_length_offset, 0.0);
    EXPECT_EQ(h.setup().length_offset_index, 0);
}

TEST(ToolLengthOffset, MissingWords) {
    MachineHarness h;
    EXPECT_EQ(h.result({"G43"}), NCE_OFFSET_INDEX_MISSING);
    EXPECT_EQ(h.result({"G43.1"}), NCE_K_WORD_MISSING_FOR_G43_1);
}

class ToolMacros : public MacroSource {
public:
    std::map<int32_t, MacroLines> load, unload;
    void GetToolChangeLoad(MacroLines& list, int32_t id) const override {
        list = load.count(id) ? load.at(id) : MacroLines{};
    }
    void GetToolChangeUnload(MacroLines& list, int32_t id) const override {
        list = unload.count(id) ? unload.at(id) : MacroLines{};
    }
};

TEST(ToolChange, ChangesToTheSelectedToolAndStopsTheSpindle) {
    MachineHarness h;
    EXPECT_EQ(h.calls({"S100 M3", "T3 M6"}), (Lines{"0 SELECT_TOOL(3)", "0 CHANGE_TOOL(3)"}));
    EXPECT_EQ(h.setup().current_slot, 3);
    EXPECT_EQ(h.setup().spindle_turning, CANON_STOPPED);
    EXPECT_EQ(h.canon.GET_ACTIVE_TOOL(), 3);
}

TEST(ToolChange, WhileWritingAnSDProgramTheMacrosAreExpandedInline) {
    MachineHarness h;
    ToolMacros macros;
    macros.unload[2] = {"G0 Z50"};
    macros.load[5] = {"G0 X100"};
    std::atomic<bool> writingSD{false};
    h.interp.setMacroSource(&macros);
    h.interp.setSaveToSDFile(&writingSD);
    // Not writing a card program: the board runs the change itself.
    EXPECT_EQ(h.calls({"T2 M6", "T5 M6"}), (Lines{"0 SELECT_TOOL(5)", "0 CHANGE_TOOL(5)"}));
    writingSD = true;
    h.calls({"T2 M6"});
    const Lines calls = h.calls({"T5 M6"});
    // The macros' moves come once each: the line itself moves nothing.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1], "0 CHANGE_TOOL(5)");
    EXPECT_NE(calls[2].find("STRAIGHT_TRAVERSE(0, 0.0000, 0.0000, 50.0000"), std::string::npos);
    EXPECT_NE(calls[3].find("STRAIGHT_TRAVERSE(0, 100.0000, 0.0000, 50.0000"), std::string::npos);
    EXPECT_EQ(h.setup().current_slot, 5);
}

TEST(WaitInput, WordsAndTheirLimits) {
    struct Case {
        const char* line;
        int32_t result;
        Lines calls;
    };
    const Case cases[] = {
        {"M66 P3 L1", RS274NGC_OK, {"0 WAIT_INPUT_COMMAND(3, 1)"}},
        {"M66 P0 L0", RS274NGC_OK, {"0 WAIT_INPUT_COMMAND(0, 0)"}},
        {"M66 P7 L0", RS274NGC_OK, {"0 WAIT_INPUT_COMMAND(7, 0)"}},
        {"M66 P8 L0", NCE_INVALID_P_NUMBER_FOR_M66, {}},
        {"M66 P7.5 L0", NCE_INVALID_P_NUMBER_FOR_M66, {}},
        {"M66 P3 L2", NCE_INVALID_L_NUMBER_FOR_M66, {}},
        {"M66 P3", NCE_MISSING_L_NUMBER_FOR_M66, {}},
        {"M66 L1", NCE_MISSING_P_NUMBER_FOR_M66, {}},
    };
    for (const Case& c : cases) {
        MachineHarness h;
        int32_t result = 0;
        EXPECT_EQ(h.run({c.line}, result), c.calls) << c.line;
        EXPECT_EQ(result, c.result) << c.line;
    }
}

TEST(ToolLengthFromMeasurement, StoresTheMeasuredLengthOfTheActiveTool) {
    MachineHarness h(TInterpreterMode::imExecute);
    // |50 + -100| - |-16000 / 400| = 10
    h.machine.sensor = ToolSensorReading{50, -100, 400, -16000};
    EXPECT_EQ(h.calls({"T2 M6", "M89"}), (Lines{"0 SET_TOOL_LENGTH(2, 0.0000)"}));
    ASSERT_EQ(h.machine.storedLengths.size(), 1u);
    EXPECT_EQ(h.machine.storedLengths[0], (std::pair<int32_t, double>{2, 10.0}));
}

TEST(ToolLengthFromMeasurement, WithoutAValidMeasurementNothingIsStoredAndTheLineFails) {
    struct Case {
        const char* what;
        std::optional<ToolSensorReading> sensor;
    };
    const Case cases[] = {
        {"no probe result", std::nullopt},
        {"Z resolution 0", ToolSensorReading{50, -100, 0, -16000}},
    };
    for (const Case& c : cases) {
        MachineHarness h(TInterpreterMode::imExecute);
        h.machine.sensor = c.sensor;
        EXPECT_EQ(h.result({"T2 M6", "M89"}), NCE_NO_TOOL_MEASUREMENT_FOR_M89) << c.what;
        EXPECT_TRUE(h.machine.storedLengths.empty()) << c.what;
    }
    // Outside a run there is nothing to measure and nothing to refuse.
    MachineHarness preview;
    EXPECT_EQ(preview.result({"T2 M6", "M89"}), RS274NGC_OK);
    EXPECT_TRUE(preview.machine.storedLengths.empty());
}

} // namespace
} // namespace sparvel::interp
