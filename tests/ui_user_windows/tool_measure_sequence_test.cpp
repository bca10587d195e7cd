// The measuring sequence without a window: the lines of each step, one line at
// a time while nothing runs, and the ways it ends.

#include "ui/dialogs/tool_measure_sequence.h"

#include "machine/setting_copies.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparvel {
namespace {

// The main window as far as the sequence sees it: a line "runs" until the test
// lets it end.
class FakeHost final : public ToolMeasureHost {
public:
    bool running = false;
    bool stopped = false;
    bool failed = false;        // the line that ran last ended in a fault
    bool takesCommands = true;  // the board takes commands after it
    std::string refused;        // a line the MDI path refuses
    int stops = 0;
    ToolMeasureInputs inputs;
    std::vector<std::string> lines;

    bool Running() const override { return running; }
    bool boardStopped() const override { return stopped; }
    bool lineFailed() const override { return failed; }
    bool boardTakesCommands() const override { return takesCommands; }
    ToolMeasureInputs measureInputs() const override { return inputs; }
    bool sendMDILine(const std::string& line) override {
        lines.push_back(line);
        if (line == refused)
            return false;
        failed = false;
        running = true;
        return true;
    }
    void stopMachine() override {
        ++stops;
        stopped = true;
    }
};

// Ticks until the sequence ends, each line ending before the next tick.
void runToEnd(TToolMeasureSequence& seq, FakeHost& host, int limit = 50) {
    for (int i = 0; i < limit && seq.timerTick(); ++i)
        host.running = false;
}

// Ticks, each line ending before the next tick, until `count` lines were sent;
// the last of them is left running.
bool tickUntilLines(TToolMeasureSequence& seq, FakeHost& host, size_t count) {
    for (int i = 0; i < 20 && host.lines.size() < count; ++i) {
        host.running = false;
        if (!seq.timerTick())
            return false;
    }
    return host.lines.size() == count;
}

TEST(MeasureToolLine, EachStepSendsItsLine) {
    ToolMeasureInputs in;
    in.EnableCarriage = true;
    in.MacroSel1 = 100;
    in.MacroSel2 = 200;
    in.SensorCoordX = 12.5;
    in.SensorCoordY = -3.25;
    in.ToolMeasureSpeed = 150;
    in.zMinLim = -120;
    in.externalOriginZ = -20;
    in.ActiveTool = 7;
    const std::vector<std::pair<int, std::optional<std::string>>> cases{
        {0, "M100"},
        {1, "G53 G0Z0 G49"},
        {2, "G53 G0X12.5000 Y-3.2500"},
        {3, "G38.2 Z-100.000000F150.00000"},
        {4, "G53 G0Z0"},
        {5, "M89"},
        {6, "G43H7"},
        {7, "M200"},
        {8, std::nullopt},
    };
    for (const auto& [step, line] : cases)
        EXPECT_EQ(measureToolLine(step, in), line) << "step " << step;
}

TEST(MeasureToolLine, UserMacrosOnlyWithTheCarriageAndANumberFrom100To200) {
    struct Case {
        bool carriage;
        int macro;
        std::optional<std::string> line;
    };
    for (const Case& c : std::vector<Case>{{true, 99, std::nullopt},
                                           {true, 100, "M100"},
                                           {true, 200, "M200"},
                                           {true, 201, std::nullopt},
                                           {false, 150, std::nullopt}}) {
        ToolMeasureInputs in;
        in.EnableCarriage = c.carriage;
        in.MacroSel1 = c.macro;
        in.MacroSel2 = c.macro;
        EXPECT_EQ(measureToolLine(0, in), c.line) << c.macro;
        EXPECT_EQ(measureToolLine(7, in), c.line) << c.macro;
    }
}

// The carriage macros reach the sequence from the profile, through the copies
// the program-wide state keeps of them.
TEST(ToolMeasureSequence, TheProfilesCarriageMacrosOpenAndCloseTheMeasurement) {
    struct Case {
        bool carriage;
        std::string first, last;
    };
    for (const Case& c :
         std::vector<Case>{{true, "M150", "M151"}, {false, "G53 G0Z0 G49", "G43H0"}}) {
        test_support::TempFolder folder("measure-profile");
        ConfigurationStore config(folder.str());
        RegistryUnit settings(folder.str(), config);
        config.edit([&](ConfigSnapshot& s) {
            s.EnableCarriage = c.carriage;
            s.MacroSel1 = 150;
            s.MacroSel2 = 151;
        });
        config.WriteMachineData(0);
        config.edit([](ConfigSnapshot& s) { s = ConfigSnapshot{}; });
        settings.ReadINI();
        MachineState state;
        fillSettingCopies(state, *config.snapshot(), settings);

        FakeHost host;
        host.inputs = toolMeasureInputs(*config.snapshot(), state, 0);
        TToolMeasureSequence seq(host);
        seq.startMeasuring();
        runToEnd(seq, host);
        ASSERT_FALSE(host.lines.empty());
        EXPECT_EQ(host.lines.front(), c.first) << c.carriage;
        EXPECT_EQ(host.lines.back(), c.last) << c.carriage;
    }
}

TEST(ToolMeasureSequence, WithoutTheCarriageSixLinesOneAtATimeThenItCompletes) {
    FakeHost host;
    host.inputs.ActiveTool = 3;
    TToolMeasureSequence seq(host);
    seq.startMeasuring();
    EXPECT_TRUE(seq.timerTick()); // step 0: no macro
    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(seq.timerTick()); // step 1
    ASSERT_EQ(host.lines.size(), 1u);
    // While the line runs, ticks send nothing.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(seq.timerTick());
    EXPECT_EQ(host.lines.size(), 1u);
    runToEnd(seq, host);
    EXPECT_EQ(host.lines,
              (std::vector<std::string>{"G53 G0Z0 G49", "G53 G0X0.0000 Y0.0000",
                                        "G38.2 Z0.000000F100.00000", "G53 G0Z0", "M89", "G43H3"}));
    EXPECT_TRUE(seq.completed());
    EXPECT_FALSE(seq.active());
    EXPECT_EQ(host.stops, 0);
}

TEST(ToolMeasureSequence, ABoardStopEndsItBeforeTheLengthIsTaken) {
    FakeHost host;
    TToolMeasureSequence seq(host);
    seq.startMeasuring();
    // Up to the probing line, which is still running.
    ASSERT_TRUE(tickUntilLines(seq, host, 3));
    host.stopped = true;
    host.running = false;
    EXPECT_FALSE(seq.timerTick());
    EXPECT_FALSE(seq.timerTick()) << "an ended sequence stays ended";
    EXPECT_EQ(host.lines.back().rfind("G38.2", 0), 0u);
    EXPECT_FALSE(seq.completed());
}

// The first fault ends the measurement: no later step starts again (each
// would meet the same fault), no length is taken, and where the board still
// takes commands the end of measuring closes it: Z up when the probe went
// down, then the carriage macro.
TEST(ToolMeasureSequence, TheFirstFaultEndsItAndClosesWhereTheBoardCan) {
    struct Case {
        const char* name;
        std::string faultyLine; // ends in a fault, or is refused
        bool refused;
        bool takesCommands;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"a limit on the first move", "G53 G0Z0 G49", false, false, {"M150", "G53 G0Z0 G49"}},
        {"a move outside the soft limits", "G53 G0X40.0000 Y30.0000", true, true,
         {"M150", "G53 G0Z0 G49", "G53 G0X40.0000 Y30.0000", "M151"}},
        {"a probe without a touch", "G38.2 Z-100.000000F100.00000", false, true,
         {"M150", "G53 G0Z0 G49", "G53 G0X40.0000 Y30.0000", "G38.2 Z-100.000000F100.00000",
          "G53 G0Z0", "M151"}},
        {"no board", "M150", true, false, {"M150"}},
        {"the way back up", "G53 G0Z0", false, true,
         {"M150", "G53 G0Z0 G49", "G53 G0X40.0000 Y30.0000", "G38.2 Z-100.000000F100.00000",
          "G53 G0Z0", "M151"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.inputs.EnableCarriage = true;
        host.inputs.MacroSel1 = 150;
        host.inputs.MacroSel2 = 151;
        host.inputs.SensorCoordX = 40;
        host.inputs.SensorCoordY = 30;
        host.inputs.zMinLim = -100;
        if (c.refused) {
            host.refused = c.faultyLine;
            host.takesCommands = c.takesCommands;
        }
        TToolMeasureSequence seq(host);
        seq.startMeasuring();
        for (int i = 0; i < 50 && seq.timerTick(); ++i) {
            if (host.running && host.lines.back() == c.faultyLine) {
                host.failed = true;
                host.takesCommands = c.takesCommands;
            }
            host.running = false;
        }
        EXPECT_FALSE(seq.active());
        EXPECT_FALSE(seq.completed());
        EXPECT_EQ(host.lines, c.lines);
    }
}

TEST(ToolMeasureSequence, StopStopsTheMachineAndEndsTheSequence) {
    FakeHost host;
    TToolMeasureSequence seq(host);
    seq.startMeasuring();
    ASSERT_TRUE(tickUntilLines(seq, host, 3));
    seq.stopClick();
    EXPECT_EQ(host.stops, 1);
    host.running = false;
    EXPECT_FALSE(seq.timerTick());
    EXPECT_EQ(host.lines.size(), 3u);
    EXPECT_FALSE(seq.completed());
}

TEST(ToolMeasureSequence, StartingAgainBeginsAtStepZero) {
    FakeHost host;
    TToolMeasureSequence seq(host);
    seq.startMeasuring();
    seq.timerTick();
    seq.timerTick();
    seq.onClose();
    EXPECT_FALSE(seq.timerTick());
    seq.startMeasuring();
    EXPECT_EQ(seq.MeasureToolStep(), 0);
    host.running = false;
    runToEnd(seq, host);
    EXPECT_TRUE(seq.completed());
    EXPECT_EQ(host.lines.size(), 7u);
}

TEST(ToolMeasureSequence, TheMacroWaitEndsWhenNothingRunsAnyMore) {
    FakeHost host;
    host.running = true; // the starter has set the macro going
    TToolMeasureSequence seq(host);
    seq.startMacroWait();
    EXPECT_TRUE(seq.timerTick());
    EXPECT_TRUE(seq.timerTick());
    host.running = false;
    EXPECT_FALSE(seq.timerTick());
    EXPECT_TRUE(host.lines.empty());
}

} // namespace
} // namespace sparvel
