// The interpreter front end: modes, the preview with its progress and error
// report, single lines that leave nothing behind or keep their state, macro
// checks, the message language and the tool-offset helpers.

#include "frontend_fixture.h"

#include "interpreter/error_codes.h"
#include "interpreter/error_messages.h"

#include <filesystem>
#include <type_traits>

namespace sparvel::test {
namespace {

using IMode = interp::TInterpreterMode;

// Copies each C string into a std::string, keeping their order.
std::vector<std::string> lines(std::initializer_list<const char*> text) {
    return {text.begin(), text.end()};
}

struct FrontEnd : SessionFixture {
    // Every test starts with language 1 and an initialised interpreter. The Bare test below shows
    // that, without a language, errors are not shown.
    FrontEnd() {
        frontEnd().SetLanguage(1);
        EXPECT_EQ(frontEnd().rs274InitInterpreter(), interp::RS274NGC_OK);
    }
};

TEST_F(FrontEnd, PreviewBuildsTheToolpathReportsProgressAndLeavesTheInterpreterAsItWas) {
    // The 3 setup lines, 120 moves and M2 make 124 lines. The G10 origin change, spindle, coolant
    // and feed must stay in the preview.
    std::vector<std::string> program{"G21 G90 F600", "S1000 M3 M8", "G10 L2 P1 X5"};
    for (int i = 1; i <= 120; ++i)
        program.push_back("G1 X" + std::to_string(i) + " Y" + std::to_string(i % 7));
    program.push_back("M2");
    const auto before = CanonWorldModel::of(canon());
    session.model().Init();
    EXPECT_EQ(frontEnd().rs274interpretFile(program), interp::RS274NGC_OK);
    session.model().EndInterpreter();

    // Progress comes every 50 lines. So 124 lines give exactly 50 and 100.
    EXPECT_EQ(host.progress, (std::vector<int32_t>{50, 100})) << "never at 49, every 50th line";
    EXPECT_EQ(frontEnd().mode(), IMode::imGraphic);
    EXPECT_EQ(state._interpreter_mode.load(), TInterpreterMode::imGraphic);
    EXPECT_GE(session.model().BlockCount(), 120);
    EXPECT_GT(session.model().TotalTime(), 0.0);
    EXPECT_EQ(host.toolChangeCount, 0);
    EXPECT_TRUE(host.messages.empty());
    // Written as a comparison of bools, so any positive count passes.
    EXPECT_EQ(state.TotalCmdCount.load() > 0, true) << "a preview counts the records";

    // Spindle, coolant, feed and origin of the previewed program stay in the preview.
    const auto after = CanonWorldModel::of(canon());
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.origin, before.origin);
    EXPECT_EQ(after.turning, before.turning);
    EXPECT_EQ(after.flood, before.flood);
    EXPECT_EQ(after.feed, before.feed);
    // A null FILE_POINTER means the preview leaves no program file open in the core.
    EXPECT_EQ(session.core()._setup.FILE_POINTER, nullptr);
}

TEST_F(FrontEnd, OneModeForTheInterpreterTheToolpathAndTheMachineState) {
    // The mode travels between the layers as it is, never cast between lookalikes.
    static_assert(std::is_same_v<IMode, TInterpreterMode>);
    // imskip is set like the other modes, and each mode must reach both the canon layer and the
    // machine state unchanged.
    for (IMode mode : {IMode::imGraphic, IMode::imExecute, IMode::imLine, IMode::imskip}) {
        frontEnd().setMode(mode);
        EXPECT_EQ(canon().interpreterMode(), mode);
        EXPECT_EQ(state._interpreter_mode.load(), mode);
    }
}

TEST_F(FrontEnd, PreviewOfAnEmptyProgram) {
    session.model().Init();
    // A program of only "%" lines yields no blocks and no progress, since it is far below 50
    // lines.
    EXPECT_EQ(frontEnd().rs274interpretFile(lines({"%", "%"})), interp::RS274NGC_OK);
    session.model().EndInterpreter();
    EXPECT_EQ(session.model().BlockCount(), 0);
    EXPECT_EQ(host.toolChangeCount, 0);
    EXPECT_TRUE(host.progress.empty());
}

TEST_F(FrontEnd, PreviewErrorIsReportedOnceWithItsLineColumnAndLog) {
    const auto before = CanonWorldModel::of(canon());
    // Row 2, "G1 X3 X4", carries two X words, which fails the check.
    const auto program = lines({"G1 X1 F100", "G1 X2", "G1 X3 X4", "G1 X4"});
    const int32_t result = frontEnd().rs274interpretFile(program);
    // Codes above RS274NGC_ENDFILE are errors.
    ASSERT_GT(result, interp::RS274NGC_ENDFILE);
    // The error text comes from table 1, the language the fixture chose, so it must match the
    // shown message exactly.
    const std::string text(interp::errorText(result, 1));
    EXPECT_EQ(host.errorRows, std::vector<int32_t>{2}) << "the failing row, from 0";
    EXPECT_EQ(host.messages, std::vector<std::string>{text});
    ASSERT_EQ(host.caretColumns.size(), 1u);
    EXPECT_GT(host.caretColumns[0], 0);
    const auto log = logLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Errore interprete: " + text);
    EXPECT_EQ(CanonWorldModel::of(canon()).position, before.position);
    EXPECT_EQ(session.core()._setup.FILE_POINTER, nullptr);
}

TEST_F(FrontEnd, AMoveRefusedLongBeforeTheEndIsReportedOnceOnItsLine) {
    // The toolpath is built behind the interpreter, which reads far past the
    // refused move before it hears of it.
    std::vector<std::string> program{"G21 G90 F600", "G1 X1", "G0 Z6000000"};
    for (int i = 1; i <= 3000; ++i)
        program.push_back("G1 X" + std::to_string(i % 13) + " Y" + std::to_string(i % 7));
    program.push_back("M2");
    const auto before = CanonWorldModel::of(canon());
    session.model().Init();
    // The refused rapid Z6000000 is reported as NCE_MOVE_BEYOND_STEP_RANGE, although the 3000
    // lines after it were read first.
    EXPECT_EQ(frontEnd().rs274interpretFile(program), interp::NCE_MOVE_BEYOND_STEP_RANGE);
    session.model().EndInterpreter();
    EXPECT_EQ(host.errorRows, std::vector<int32_t>{2}) << "the refused row, from 0";
    EXPECT_EQ(host.messages.size(), 1u);
    // The first tool, the feed move and the refused rapid: nothing after it.
    EXPECT_EQ(session.model().BlockCount(), 3);
    EXPECT_EQ(CanonWorldModel::of(canon()).position, before.position);
    EXPECT_EQ(session.core()._setup.FILE_POINTER, nullptr);
}

TEST_F(FrontEnd, NothingIsReportedBeforeALanguageIsChosen) {
    // testing::Test declares TestBody as pure virtual, so a local subclass must override it before
    // an object of it can be made.
    struct Bare : SessionFixture {
        void TestBody() override {}
    } bare; // a front end that never had SetLanguage
    bare.frontEnd().rs274InitInterpreter();
    EXPECT_GT(bare.frontEnd().rs274interpretFile(lines({"G1 X1 X2"})), interp::RS274NGC_ENDFILE);
    EXPECT_FALSE(bare.frontEnd().InterpretLine("G1 X1 X2", false));
    EXPECT_TRUE(bare.host.messages.empty());
    EXPECT_TRUE(bare.host.errorRows.empty());
    // A macro check still gets a text to show.
    int32_t column = 0;
    // Even with nothing shown, a macro check returns a non-empty error text.
    EXPECT_FALSE(bare.frontEnd().InterpretMacroLine("G1 X1 X2", column).empty());
}

TEST_F(FrontEnd, CheckingALineLeavesNothingOfTheWorldModelChanged) {
    // boardAt stores millimetres at 400 steps per mm. X 1 becomes 400 steps, for example.
    boardAt({1, 2, 3, 0, 0, 0});
    canon().SET_PROGRAM_POSITION(1, 2, 3, 0, 0, 0);
    const auto before = CanonWorldModel::of(canon());
    const auto parameters = session.core()._setup.parameters;
    for (const char* line : {"G10 L2 P1 X7 Y8", "G92 X0 Y0", "S1000 M3 M8 F250", "M7",
                             "G1 X20 Y30 F500", "T3 M6", "G64"}) {
        SCOPED_TRACE(line);
        // false means the line is only checked. Each line is checked after the last, so no state
        // of an earlier line may leak into a later check.
        EXPECT_TRUE(frontEnd().InterpretLine(line, false));
        const auto after = CanonWorldModel::of(canon());
        EXPECT_EQ(after.position, before.position);
        EXPECT_EQ(after.origin, before.origin);
        EXPECT_EQ(after.turning, before.turning);
        EXPECT_EQ(after.speed, before.speed);
        EXPECT_EQ(after.flood, before.flood);
        EXPECT_EQ(after.mist, before.mist);
        EXPECT_EQ(after.feed, before.feed);
        EXPECT_EQ(after.unitType, before.unitType);
        EXPECT_EQ(after.activeSlot, before.activeSlot);
        EXPECT_EQ(after.toolChangeCount, before.toolChangeCount);
        EXPECT_EQ(session.core()._setup.parameters, parameters);
        EXPECT_EQ(frontEnd().mode(), IMode::imLine);
    }
    // No parameter file may be written by a line that is only checked.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "rs274ngc.var"))
        << "a check saves nothing";
}

TEST_F(FrontEnd, CheckingALineLeavesTheToolOffsetAndToolChangeFlagOfTheMachineAlone) {
    // A check that handed these on to the machine state would leave the next
    // MDI move with an offset, or a tool change, that never happened.
    config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
    frontEnd().SetToolChangeMode();
    state.ToolOffsetValue = 1.25;
    for (const char* line : {"G43.1 K7", "G49", "T3 M6", "G43.1 K4 G2 X10 Y0 R0"}) {
        SCOPED_TRACE(line);
        // Both the plain check and the macro check must leave the offset of 1.25 and the change
        // flag untouched.
        frontEnd().InterpretLine(line, false);
        EXPECT_EQ(state.ToolOffsetValue.load(), 1.25);
        EXPECT_FALSE(state.ToolChangeFlag);
        int32_t column = 0;
        frontEnd().InterpretMacroLine(line, column);
        EXPECT_EQ(state.ToolOffsetValue.load(), 1.25);
        EXPECT_FALSE(state.ToolChangeFlag);
    }
    // Not even a stored line: only the board's carrying it out puts an offset
    // in force, and an interpreted line runs nothing.
    EXPECT_TRUE(frontEnd().InterpretLine("G43.1 K7", true));
    EXPECT_EQ(state.ToolOffsetValue.load(), 1.25);
}

TEST_F(FrontEnd, ALineThatFailsIsShownAndLoggedAsAnMDIError) {
    // Two X words on one line make the check fail.
    EXPECT_FALSE(frontEnd().InterpretLine("G1 X1 X2", false));
    ASSERT_EQ(host.messages.size(), 1u);
    // An MDI line has no program row, so no row is marked. The log line uses the MDI prefix with
    // the same text.
    EXPECT_TRUE(host.errorRows.empty()) << "no program line to mark";
    EXPECT_EQ(logLines().back(), "Errore MDI: " + host.messages[0]);
}

TEST_F(FrontEnd, AStoredLineKeepsItsStateAndSavesTheParameterFile) {
    // true stores the line. The origin of slot 1 takes X 12.5 and the parameter file is written to
    // the fixture's folder.
    EXPECT_TRUE(frontEnd().InterpretLine("G10 L2 P1 X12.5", true));
    EXPECT_DOUBLE_EQ(canon()._program_origin[0], 12.5);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "rs274ngc.var"));
    TAxisOrigin origin{};
    frontEnd().GetOrigin(origin);
    EXPECT_DOUBLE_EQ(origin[0], 12.5);
}

TEST_F(FrontEnd, MacroChecksStopAtTheFirstFailingLine) {
    int32_t linenum = -1, column = -1;
    EXPECT_EQ(frontEnd().InterpretMacroLines(
                  lines({"G0 X1", "   ", "G1 X1 F100", "G1 X2 X3", "G0 X3"}), linenum, column),
              std::string(interp::errorText(interp::NCE_MULTIPLE_X_WORDS_ON_ONE_LINE, 1)));
    // Rows count from 0, and the blank row 1 still counts. So "G1 X2 X3" is row 3, and the "G0 X3"
    // after it is never checked.
    EXPECT_EQ(linenum, 3);
    EXPECT_GT(column, 0);

    linenum = -1;
    EXPECT_EQ(frontEnd().InterpretMacroLines(lines({"G0 X1", "G0 Y1", "", "G1 X2 F100", "M5"}),
                                             linenum, column),
              "");
    // On success the result is empty, and linenum is the number of lines, 5, one past the last
    // row.
    EXPECT_EQ(linenum, 5);
    EXPECT_TRUE(host.messages.empty()) << "a macro check shows nothing itself";
    EXPECT_EQ(frontEnd().mode(), IMode::imLine);
}

TEST_F(FrontEnd, LanguageSelectsTheMessageTable) {
    const int32_t code = interp::NCE_MULTIPLE_X_WORDS_ON_ONE_LINE;
    for (const auto& [chosen, table] :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {5, 1}, {-1, 1}}) {
        frontEnd().SetLanguage(chosen);
        EXPECT_EQ(frontEnd().messageText(code), interp::errorText(code, table)) << chosen;
    }
}

TEST_F(FrontEnd, ToolChangeModeFollowsTheConfiguration) {
    struct Case {
        int type;
        int32_t mode;
        double startTime;
        double pause;
    };
    // The pause starts at 9. Only the manual modes replace it.
    canon().SET_SPINDLE_PAUSE(9);
    for (const Case& c : {Case{0, interp::CANON_TOOLCHANGE_NONE, 4, 9},
                          Case{2, interp::CANON_TOOLCHANGE_AUTO, 4, 9},
                          Case{1, interp::CANON_TOOLCHANGE_MANUAL, 4, 4},
                          Case{3, interp::CANON_TOOLCHANGE_MANUAL, -2, 0}}) {
        config.edit([&](ConfigSnapshot& s) {
            s.toolChangeMode = c.type;
            s.SpindleStartTime = c.startTime;
        });
        frontEnd().SetToolChangeMode();
        EXPECT_EQ(canon()._tool_change_mode, c.mode) << c.type;
        EXPECT_EQ(canon()._spindle_pause, c.pause) << c.type;
    }
}

TEST_F(FrontEnd, OriginIndexAndParameters) {
    session.core()._setup.origin_index = 0;
    // An origin index of 0 is reported as 1. Other values, such as 3, pass through.
    EXPECT_EQ(frontEnd().GetOriginIndex(), 1);
    session.core()._setup.origin_index = 3;
    EXPECT_EQ(frontEnd().GetOriginIndex(), 3);
    frontEnd().SetRS274Parameter(5221, 4.5);
    // Only parameter 5221 is expected to change here.
    frontEnd().SetRS274Parameter(5400, 1.0); // outside the table: ignored
    EXPECT_EQ(session.core()._setup.parameters[5221], 4.5);
}

TEST_F(FrontEnd, LastToolUsedOnlyWithAutomaticChangeAndRemembering) {
    state.LastActiveTool = 4;
    for (const auto& [type, remember, expected] :
         std::vector<std::tuple<int, bool, int32_t>>{{1, true, 0}, {2, false, 0}, {2, true, 4}}) {
        state.ActiveTool = 0;
        canon().SET_CURRENT_TOOL(0);
        config.edit([&, t = type, r = remember](ConfigSnapshot& s) {
            s.toolChangeMode = t;
            s.rememberTool = r;
        });
        frontEnd().SetLastToolUsed();
        EXPECT_EQ(state.ActiveTool.load(), expected);
        EXPECT_EQ(canon().GET_ACTIVE_TOOL(), expected);
    }
}

TEST_F(FrontEnd, ProbeEndClearsTheCoresFlagAndSynchSettingsReachesTheCore) {
    // An ONN probe flag in the core is what makes the session see a probe in motion.
    session.core()._setup.probe_flag = interp::ONN;
    EXPECT_TRUE(session.probeMoving());
    frontEnd().ProbeEnd();
    EXPECT_FALSE(session.probeMoving());
    // ProbeEnd stops the motion, but the result stays pending until the core calls
    // rs274ngc_end_probe.
    EXPECT_TRUE(session.probePending()) << "the core has yet to take the result";
    session.core().rs274ngc_end_probe();
    EXPECT_FALSE(session.probePending());
    frontEnd().ProbeEnd(); // a run that ends with no probe under way
    EXPECT_FALSE(session.probePending());

    // Feed 321 and speed 1200 must reach the core's setup, and flood is switched ONN.
    // GetSpindleSpeed then reads the same 1200 back.
    frontEnd().SynchSettings(321, 1200, interp::CANON_CLOCKWISE, 0, 1, interp::CANON_UNITS_MM);
    EXPECT_EQ(session.core()._setup.feed_rate, 321);
    EXPECT_EQ(session.core()._setup.speed, 1200);
    EXPECT_EQ(session.core()._setup.flood, interp::ONN);
    EXPECT_EQ(frontEnd().GetSpindleSpeed(), 1200);
}

} // namespace
} // namespace sparvel::test
