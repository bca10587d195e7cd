#pragma once
// An interpreter on a small test machine: a few tools, axis homing settings
// that a test may change, and a tool-sensor reading that a test may supply.
// Traced calls are kept as their printed lines.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interp_fixture.h"

namespace sparvel::interp::test {

using Lines = std::vector<std::string>;

class TestMachine : public CanonMachine {
public:
    // Slot -> tool; tool 1 has a 6 mm cutter, tool 2 is 20 mm long, tool 3 has
    // a negative diameter (an inside-out entry), tool 4 a 30 mm radius.
    std::map<int32_t, CANON_TOOL_TABLE> tools{
        {1, {1, 10.0, 6.0}}, {2, {2, 20.0, 4.0}}, {3, {3, 5.0, -6.0}}, {4, {4, 0.0, 60.0}}};
    HomingSettings homing;
    std::optional<ToolSensorReading> sensor;
    std::vector<std::pair<int32_t, double>> storedLengths;

    CANON_TOOL_TABLE toolBySlot(int32_t slot) const override {
        const auto it = tools.find(slot);
        return it == tools.end() ? CANON_TOOL_TABLE{} : it->second;
    }
    std::array<double, 6> homePositions() const override {
        std::array<double, 6> home{};
        for (size_t i = 0; i < home.size(); ++i)
            home[i] = homing.axes[i].HomePosition;
        return home;
    }
    HomingSettings homingSettings() const override { return homing; }
    std::optional<ToolSensorReading> toolSensorReading() const override { return sensor; }
    void setToolLength(int32_t id, double length) override {
        storedLengths.emplace_back(id, length);
    }
};

struct MachineHarness {
    TestMachine machine;
    Canon canon;
    RecordingCanonTrace trace;
    Rs274ngc interp{canon};

    explicit MachineHarness(TInterpreterMode mode = TInterpreterMode::imGraphic) {
        canon.setProgramFolder(::testing::TempDir() + "sparvel-interp-no-such-folder/");
        canon.setMachine(&machine);
        canon.setInterpreterMode(mode);
        EXPECT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
        canon.setTrace(&trace);
    }

    int32_t line(const std::string& text) { return readAndExecute(interp, text); }

    // Runs lines until one fails; the trace of the last line alone (the
    // earlier lines set the scene), the result in `result`.
    Lines run(const Lines& lines, int32_t& result) {
        result = RS274NGC_OK;
        for (const std::string& text : lines) {
            trace.lines.clear();
            result = line(text);
            if (result != RS274NGC_OK && result != RS274NGC_EXECUTE_FINISH)
                break;
        }
        return trace.lines;
    }

    // The calls of the last line only, which must succeed.
    Lines calls(const Lines& lines) {
        int32_t result = 0;
        Lines out = run(lines, result);
        EXPECT_TRUE(result == RS274NGC_OK || result == RS274NGC_EXECUTE_FINISH)
            << "result " << result << " at the last line run";
        return out;
    }

    // The result of the first line that fails, or of the last line.
    int32_t result(const Lines& lines) {
        int32_t r = 0;
        run(lines, r);
        return r;
    }

    const TSetup_struct& setup() const { return interp._setup; }
};

} // namespace sparvel::interp::test
