// Subroutine calls, user macros and the tool-change expansion: whole programs
// and macro texts with the canonical calls they produce.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "interp_fixture.h"
#include "interpreter/error_messages.h"
#include "platform/clock.h"

namespace sparvel::interp {
namespace {

using Lines = std::vector<std::string>;

class FakeMacros : public MacroSource {
public:
    std::map<int32_t, Lines> user, load, unload;

    void ReadMacroFromFile(MacroLines& list, int32_t macroid) const override {
        list = find(user, macroid);
    }
    void GetToolChangeLoad(MacroLines& list, int32_t id) const override { list = find(load, id); }
    void GetToolChangeUnload(MacroLines& list, int32_t id) const override {
        list = find(unload, id);
    }

private:
    static Lines find(const std::map<int32_t, Lines>& m, int32_t id) {
        const auto it = m.find(id);
        return it == m.end() ? Lines{} : it->second;
    }
};

// The moves of a trace, as "<line> X<x> Y<y>" of each traverse or feed.
Lines moves(const Lines& trace) {
    Lines out;
    for (const std::string& t : trace) {
        const size_t open = t.find("STRAIGHT_");
        if (open == std::string::npos)
            continue;
        const size_t args = t.find('(');
        const std::string line = t.substr(0, t.find(' '));
        std::string rest = t.substr(args + 1);
        if (t.compare(open, 17, "STRAIGHT_TRAVERSE") == 0)
            rest = rest.substr(rest.find(", ") + 2); // the axis flags
        const size_t comma1 = rest.find(", ");
        const size_t comma2 = rest.find(", ", comma1 + 2);
        out.push_back(line + " X" + rest.substr(0, comma1) + " Y" +
                      rest.substr(comma1 + 2, comma2 - comma1 - 2));
    }
    return out;
}

TEST(Subroutines, ACallRepeatsItsSectionAndReturnsAfterTheCallingLine) {
    test::InterpHarness h;
    const int32_t result =
        h.program({"G0 X0", "M98 P100 L3 G0 Y7", "M30", "O100", "G91 G0 X10", "M99"});
    EXPECT_EQ(result, RS274NGC_EXIT);
    EXPECT_EQ(moves(h.trace.lines), (Lines{"1 X0.0000 Y0.0000", "5 X10.0000 Y0.0000",
                                           "5 X20.0000 Y0.0000", "5 X30.0000 Y0.0000",
                                           // the rest of the calling line, with its own words
                                           "2 X30.0000 Y7.0000"}));
    EXPECT_EQ(h.trace.lines.back(), "3 PROGRAM_END()");
    EXPECT_TRUE(h.interp.HasSub);
    EXPECT_TRUE(h.interp.subcall_stack.empty());
    EXPECT_EQ(h.interp.CurrentSub, -1);
}

TEST(Subroutines, NestedCallsAndDuplicateLabels) {
    test::InterpHarness h;
    const int32_t result = h.program({"M98 P1 L2", "M2", "O2", "G0 Y1", "M99", "O1", "G0 X1",
                                      "M98 P2 L1", "G0 X2", "M99", "O2", "/G0 Y2", "M99"});
    EXPECT_EQ(result, RS274NGC_EXIT);
    // The later O2 wins; a block-delete line inside a call does not end it.
    EXPECT_EQ(moves(h.trace.lines),
              (Lines{"7 X1.0000 Y0.0000", "12 X1.0000 Y2.0000", "9 X2.0000 Y2.0000",
                     "7 X1.0000 Y2.0000", "12 X1.0000 Y2.0000", "9 X2.0000 Y2.0000"}));
}

TEST(Subroutines, ErrorsOfCallsAndReturns) {
    struct Case {
        Lines program;
        int32_t code;
    };
    const Case cases[] = {
        {{"M98 P100", "M30", "O100", "M99"}, NCE_MISSING_L_FOR_SUB},
        {{"M98 P100 L0", "M30", "O100", "M99"}, NCE_INVALID_L_VALUE},
        {{"M98 L1", "M30", "O100", "M99"}, NCE_MISSING_P_FOR_SUB},
        {{"M98 P200 L1", "M30", "O100", "M99"}, NCE_SUB_NOT_DEFINED},
        {{"M98 P100 L1", "G0 X1", "O100", "M99"},
         NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN_OR_PROGRAM_END},
        // A label above the program end is not a subroutine.
        {{"O100", "G0 X1", "M98 P100 L1", "M30"}, NCE_SUB_NOT_DEFINED},
        {{"M98 P100 L1", "M30", "O100", "G0 X1"}, NCE_MISSING_SUB_RETURN},
        {{"%", "M98 P100 L1", "M30", "O100", "G0 X1"}, NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN},
        // The closing "%" is no return from a subroutine.
        {{"%", "M98 P100 L1", "M30", "O100", "G0 X1", "%"}, NCE_MISSING_SUB_RETURN},
        {{"M99", "M30"}, NCE_MISPLACED_SUB_RETURN},
        {{"M98 P100 L1", "M30", "O100", "M98 P100 L1", "M99"}, NCE_RECURSIVE_SUB_CALL},
        // Calling back into a running subroutine through another one.
        {{"M98 P100 L1", "M30", "O100", "M98 P200 L1", "M99", "O200", "M98 P100 L1", "M99"},
         NCE_RECURSIVE_SUB_CALL},
        // Again after a nested call has returned.
        {{"M98 P100 L1", "M30", "O100", "M98 P200 L1", "M98 P100 L1", "M99", "O200", "M99"},
         NCE_RECURSIVE_SUB_CALL},
        // A failing line inside the call stops the program with its own error.
        {{"M98 P100 L1", "M30", "O100", "G1 X1", "M99"}, NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE},
        // A program end inside the call ends the program.
        {{"M98 P100 L1", "G0 X5", "M30", "O100", "M2", "M99"}, RS274NGC_EXIT},
    };
    for (const Case& c : cases) {
        test::InterpHarness h;
        EXPECT_EQ(h.program(c.program), c.code) << c.program[0] << " / " << c.program.size();
    }
}

// O1 calls O2 ... up to O<depth>, each a different label.
Lines callChain(int32_t depth) {
    Lines program{"M98 P1 L1", "M30"};
    for (int32_t label = 1; label <= depth; ++label) {
        program.push_back("O" + std::to_string(label));
        if (label < depth)
            program.push_back("M98 P" + std::to_string(label + 1) + " L1");
        program.push_back("M99");
    }
    return program;
}

TEST(Subroutines, DeepNestingWithoutRecursionHasItsOwnError) {
    test::InterpHarness full;
    EXPECT_EQ(full.program(callChain(64)), RS274NGC_EXIT);
    test::InterpHarness deeper;
    EXPECT_EQ(deeper.program(callChain(65)), NCE_SUB_NESTING_TOO_DEEP);
    EXPECT_EQ(errorText(NCE_SUB_NESTING_TOO_DEEP, 1), "Sub calls nested too deep");
}

TEST(Subroutines, SingleLinesHaveNoProgramToCall) {
    test::InterpHarness h;
    EXPECT_EQ(h.line("M98 P100 L1"), NCE_FILE_NOT_OPEN);
    // Not even one that was attached before and has been closed since.
    h.program({"M98 P100 L1", "M30", "O100", "G0 X3", "M99"});
    h.interp.rs274ngc_close();
    EXPECT_EQ(h.line("M98 P100 L1"), NCE_FILE_NOT_OPEN);
}

TEST(Subroutines, TheProgramEndIsLookedUpInEachProgram) {
    test::InterpHarness h;
    ASSERT_EQ(h.program({"M98 P1 L1", "M30", "O1", "M99"}), RS274NGC_EXIT);
    h.interp.rs274ngc_close();
    h.trace.lines.clear();
    // The second program's subroutine lies where the first had its end.
    EXPECT_EQ(h.program({"G0 X1", "M98 P1 L1", "G0 X2", "M30", "O1", "G0 Y9", "M99"}),
              RS274NGC_EXIT);
    EXPECT_EQ(moves(h.trace.lines),
              (Lines{"1 X1.0000 Y0.0000", "6 X1.0000 Y9.0000", "3 X2.0000 Y9.0000"}));
}

struct MacroHarness : test::InterpHarness {
    FakeMacros macros;
    MacroHarness() { interp.setMacroSource(&macros); }
};

TEST(UserMacros, LinesRunInsideTheCallingBlockWhichKeepsItsWords) {
    MacroHarness h;
    h.macros.user[50] = {"G0 X1 Y2", "   ", "G91", "G0 X1"};
    ASSERT_EQ(h.line("M150 G90 G0 X5"), RS274NGC_OK);
    EXPECT_EQ(moves(h.trace.lines),
              (Lines{"0 X1.0000 Y2.0000", "0 X2.0000 Y2.0000", "0 X5.0000 Y2.0000"}));
    EXPECT_EQ(h.line("M199"), RS274NGC_OK); // a macro without lines does nothing
}

TEST(UserMacros, AFailingLineStopsTheMacroAndItsBlock) {
    MacroHarness h;
    h.macros.user[0] = {"G0 X1", "G1 X2", "G0 X3"};
    EXPECT_EQ(h.line("M100 G0 Y5"), NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE);
    EXPECT_EQ(moves(h.trace.lines), Lines{"0 X1.0000 Y0.0000"});
    h.macros.user[1] = {"G0 X[1/0]"};
    EXPECT_EQ(h.program({"G0 X7", "M101", "G0 X8", "M30"}), NCE_ATTEMPT_TO_DIVIDE_BY_ZERO);
}

TEST(UserMacros, NestedMacrosKeepEachCallersBlock) {
    MacroHarness h;
    h.macros.user[0] = {"M101 G0 X1"};
    h.macros.user[1] = {"G0 Y1"};
    ASSERT_EQ(h.line("M100 G0 X9"), RS274NGC_OK);
    EXPECT_EQ(moves(h.trace.lines),
              (Lines{"0 X0.0000 Y1.0000", "0 X1.0000 Y1.0000", "0 X9.0000 Y1.0000"}));
}

TEST(UserMacros, RecursionIsRefused) {
    MacroHarness h;
    h.macros.user[0] = {"G0 X1", "M100"};
    EXPECT_EQ(h.line("M100"), NCE_MACRO_IN_MACRO);
    // A chain longer than the nesting limit is refused too, before the stack
    // runs out, but as too deep: none of its macros calls itself.
    for (int32_t i = 10; i < 99; ++i)
        h.macros.user[i] = {"M" + std::to_string(101 + i)};
    EXPECT_EQ(h.line("M110"), NCE_SUB_NESTING_TOO_DEEP);
    // Macros and subroutines share the limit.
    h.macros.user[2] = {"M98 P1 L1"};
    EXPECT_EQ(h.program({"M102", "M30", "O1", "M102", "M99"}), NCE_MACRO_IN_MACRO);
}

TEST(ToolChangeExpansion, UnloadOfTheOldToolThenLoadOfTheNew) {
    MacroHarness h;
    h.macros.unload[1] = {"G0 Z50", "", "G0 X100"};
    h.macros.load[2] = {"G0 X200", "G0 Z10"};
    EXPECT_EQ(h.interp.rs274ngc_do_toolchange(1, 2), RS274NGC_OK);
    EXPECT_EQ(moves(h.trace.lines), (Lines{"0 X0.0000 Y0.0000", "0 X100.0000 Y0.0000",
                                           "0 X200.0000 Y0.0000", "0 X200.0000 Y0.0000"}));
    h.trace.lines.clear();
    EXPECT_EQ(h.interp.rs274ngc_do_toolchange(2, 2), RS274NGC_OK); // same tool
    h.canon.SET_TOOL_CHANGE_MODE(CANON_TOOLCHANGE_MANUAL);
    EXPECT_EQ(h.interp.rs274ngc_do_toolchange(1, 2), RS274NGC_OK);
    EXPECT_TRUE(h.trace.lines.empty());
    // A failing macro line ends the expansion with its error.
    h.canon.SET_TOOL_CHANGE_MODE(CANON_TOOLCHANGE_AUTO);
    h.macros.load[3] = {"G1 X1", "G0 X5"};
    EXPECT_EQ(h.interp.rs274ngc_do_toolchange(2, 3), NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE);
    EXPECT_TRUE(moves(h.trace.lines).empty()); // G0 X5 never ran
}

// A board that reports the probe's trip point, or no result at all.
class ProbingMachine : public CanonMachine {
public:
    bool touched = true;
    std::optional<ProbeReport> probeReport() const override {
        if (!touched)
            return std::nullopt;
        ProbeReport r;
        r.position = {0, 0, -3, 0, 0, 0};
        r.probePosition = {0, 0, -3};
        return r;
    }
};

// A probing move inside a call: what happens next depends on the mode.
struct ProbeCallHarness : MacroHarness {
    ProbingMachine machine;
    VirtualClock clock;
    std::atomic<bool> sdFile{false};

    explicit ProbeCallHarness(TInterpreterMode mode) {
        canon.setMachine(&machine);
        canon.setInterpreterMode(mode);
        interp.setClock(&clock);
        interp.setSaveToSDFile(&sdFile);
        // The run side clears the flag once the board has finished the move.
        clock.onSleep = [this](uint32_t) { interp._setup.probe_flag = OFF; };
        macros.user[0] = {"G38.2 Z-10", "G0 X5"};
    }
    std::vector<std::string> program() const {
        return {"F100", "M98 P1 L1", "G0 X9", "M30", "O1", "G38.2 Z-10", "G0 X5", "M99"};
    }
};

TEST(ProbingInCalls, PreviewRunsOnWithoutWaiting) {
    ProbeCallHarness h(TInterpreterMode::imGraphic);
    EXPECT_EQ(h.InterpHarness::program(h.program()), RS274NGC_EXIT);
    const Lines m = moves(h.trace.lines);
    EXPECT_EQ(std::count(m.begin(), m.end(), "7 X5.0000 Y0.0000"), 1);
    ProbeCallHarness single(TInterpreterMode::imGraphic);
    // The macro's next line collects the result the preview assumes.
    EXPECT_EQ(single.line("F100 M100"), RS274NGC_OK);
    EXPECT_EQ(moves(single.trace.lines).back(), "0 X5.0000 Y0.0000");
    EXPECT_EQ(h.clock.sleepCount() + single.clock.sleepCount(), 0u);
}

TEST(ProbingInCalls, ARunWaitsForTheResultAndEndsWithoutOne) {
    {
        ProbeCallHarness h(TInterpreterMode::imExecute);
        EXPECT_EQ(h.InterpHarness::program(h.program()), RS274NGC_EXIT);
        EXPECT_GE(h.clock.sleepCount(), 1u);
        // The next move starts where the board reported the touch.
        const auto endProbe =
            std::find(h.trace.lines.begin(), h.trace.lines.end(), "6 END_PROBE()");
        ASSERT_NE(endProbe, h.trace.lines.end());
        EXPECT_EQ(*std::next(endProbe),
                  "7 STRAIGHT_TRAVERSE(0, 5.0000, 0.0000, -3.0000, 0.0000, 0.0000, 0.0000)");
        EXPECT_EQ(h.interp._setup.parameters[5063], -3.0);
    }
    for (bool macro : {false, true}) {
        ProbeCallHarness h(TInterpreterMode::imExecute);
        h.machine.touched = false;
        // No touch: the program ends at the probing line, nothing after it moves.
        if (macro)
            EXPECT_EQ(h.line("F100 M100 G0 X7"), RS274NGC_EXIT);
        else
            EXPECT_EQ(h.InterpHarness::program(h.program()), RS274NGC_EXIT);
        for (const std::string& m : moves(h.trace.lines))
            EXPECT_EQ(m.find("X5."), std::string::npos) << m;
    }
}

TEST(ProbingInCalls, ACardProgramCannotProbe) {
    ProbeCallHarness h(TInterpreterMode::imGraphic);
    h.sdFile = true;
    EXPECT_EQ(h.InterpHarness::program(h.program()), NCE_NO_G38_2_IN_SD);
    ProbeCallHarness single(TInterpreterMode::imGraphic);
    single.sdFile = true;
    EXPECT_EQ(single.line("F100 M100"), NCE_NO_G38_2_IN_SD);
    h.macros.unload[1] = {"G38.2 Z-20"};
    EXPECT_EQ(h.interp.rs274ngc_do_toolchange(1, 2), NCE_NO_G38_2_IN_SD);
}

} // namespace
} // namespace sparvel::interp
