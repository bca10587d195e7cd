// The program-run and MDI interpreter threads against a run side that takes
// the records as the board would: what reaches the queue, in which order,
// how errors, probes, tool changes, the queue limit and stops end or hold a run.

#include "frontend_fixture.h"
#include "tests/support/eventually.h"

#include "interpreter/error_codes.h"
#include "run/mdi_thread.h"
#include "run/program_thread.h"

#include <algorithm>
#include <limits>
#include <chrono>
#include <fstream>

namespace sparvel::test {
namespace {

constexpr int32_t kSteps = 400; // steps per mm of every axis

int32_t steps(double mm) {
    return static_cast<int32_t>(std::lround(mm * kSteps));
}

bool isMove(const TSparvelCommand& r) {
    return r.CMD == TCCommand::cmLinearF || r.CMD == TCCommand::cmLinearT;
}

std::vector<TSparvelCommand> only(const std::vector<TSparvelCommand>& records, TCCommand cmd) {
    std::vector<TSparvelCommand> out;
    std::copy_if(records.begin(), records.end(), std::back_inserter(out),
                 [cmd](const TSparvelCommand& r) { return r.CMD == cmd; });
    return out;
}

// The offset the run hands on last: the machine takes it once the board gets
// there. NaN when none was handed on.
double offsetHandedOn(const std::vector<TSparvelCommand>& records) {
    const auto offsets = only(records, TCCommand::cmUseToolOffset);
    return offsets.empty() ? std::numeric_limits<double>::quiet_NaN() : offsets.back().toolOffset;
}

std::vector<TCCommand> codes(const std::vector<TSparvelCommand>& records) {
    std::vector<TCCommand> out;
    for (const auto& r : records)
        out.push_back(r.CMD);
    return out;
}

using test_support::eventually;

struct Threads : SessionFixture {
    Threads() {
        // Polls take no time, but let the other threads run meanwhile.
        clock.onSleep = [](uint32_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        };
        config.edit([](ConfigSnapshot& s) {
            for (int i = 0; i < 4; ++i)
                s.OutBitsCombo[static_cast<size_t>(i)] = i + 1; // CW, CCW, mist, flood
            s.TCXCoord = 100, s.TCYCoord = 110, s.TCZCoord = 50;
            s.SensorCoordX = 200, s.SensorCoordY = 210;
            s.Axis[2].MinLim = -80;
            s.ToolMeasureSpeed = 150;
            s.SpindleStartTime = 2;
        });
        frontEnd().SetLanguage(1);
        EXPECT_EQ(frontEnd().rs274InitInterpreter(), interp::RS274NGC_OK);
    }

    // Runs `program` from `startRow` to its end; the records the board took.
    std::vector<TSparvelCommand> run(std::vector<std::string> program, int32_t startRow = 1) {
        session.model().InitMDI();
        FakeRunSide side(session);
        side.probeTouches = probeTouches;
        TInterpreterThread thread({session, side}, std::move(program), startRow);
        thread.Start();
        EXPECT_TRUE(side.waitEnd()) << "the run never ended";
        thread.WaitFor();
        EXPECT_TRUE(side.endQueue()) << "the run thread was not told the queue ended";
        failedCode = thread.FailedCode();
        currentTool = thread.CurrentTool();
        return side.records();
    }
    std::vector<TSparvelCommand> mdi(const std::string& line) {
        session.model().InitMDI();
        FakeRunSide side(session);
        TLineInterpreterThread thread({session, side}, line);
        thread.Start();
        EXPECT_TRUE(side.waitEnd()) << "the MDI line never ended";
        thread.WaitFor();
        EXPECT_TRUE(side.endQueue());
        failedCode = thread.FailedCode();
        currentTool = thread.CurrentTool();
        return side.records();
    }

    // An automatic changer whose unload macro of `oldTool` probes (so that a
    // probe that finds nothing aborts the change) and whose load macro of
    // tool 2 ends at machine X320 Y330.
    void automaticChanger(int32_t oldTool) {
        config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
        config.macros().SaveToolChangeUnload(oldTool,
                                             {"G53 G0 X300", "G38.2 Z-60 F100", "G53 G0 Z0"});
        config.macros().SaveToolChangeLoad(2, {"G53 G0 X320", "", "G53 G0 Y330"});
        config.macros().SaveToolChangeLoad(3, {"G53 G0 X340"});
        frontEnd().SetToolChangeMode();
    }

    bool probeTouches = true;
    int32_t failedCode = -1;
    int32_t currentTool = -1;
};

std::vector<TSparvelCommand>::const_iterator find(const std::vector<TSparvelCommand>& records,
                                                  TCCommand cmd) {
    return std::find_if(records.begin(), records.end(),
                        [cmd](const TSparvelCommand& r) { return r.CMD == cmd; });
}

TEST_F(Threads, ARunQueuesItsMovesAndEndsTheQueue) {
    const auto records = run({"G21 G90 F600", "G1 X10 Y5", "G2 X20 Y5 I5 J0", "G0 Z3", "M2"});
    EXPECT_EQ(failedCode, 0);
    const auto last = *std::find_if(records.rbegin(), records.rend(), isMove);
    EXPECT_EQ(last.CMD, TCCommand::cmLinearT);
    EXPECT_EQ(last.x, steps(20));
    EXPECT_EQ(last.y, steps(5));
    EXPECT_EQ(last.z, steps(3));
    EXPECT_GT(only(records, TCCommand::cmLinearF).size(), 2u) << "the arc comes in pieces";
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "rs274ngc.var"))
        << "the end of a run saves the parameters";
    EXPECT_EQ(frontEnd().mode(), interp::TInterpreterMode::imExecute);
}

TEST_F(Threads, ATickCountThatWrapsDoesNotStopTheRun) {
    clock.advance(0xFFFFFFFFu - 500);
    std::vector<std::string> program{"G21 G91 F600"};
    for (int i = 0; i < 5100; ++i)
        program.push_back(i % 2 ? "G1 X1" : "G1 Y1");
    program.push_back("M2");
    session.model().InitMDI();
    FakeRunSide side(session);
    side.hold = true;
    TInterpreterThread thread({session, side}, program, 1);
    thread.Start();
    // The full queue makes the thread sleep until the tick count has wrapped.
    ASSERT_TRUE(eventually([&] { return clock.tickCountMs() < 0x10000000u; }));
    side.hold = false;
    ASSERT_TRUE(side.waitEnd());
    thread.WaitFor();
    EXPECT_EQ(only(side.records(), TCCommand::cmLinearF).size(), 5100u);
}

TEST_F(Threads, AfterTorchHeightControlTheInterpreterGoesOnFromWhereTheBoardIs) {
    session.model().InitMDI();
    FakeRunSide side(session);
    side.thcLiftSteps = steps(1.5);
    // The arc comes straight after the switch-off, with no move that would
    // put the path's start right by itself.
    TInterpreterThread thread(
        {session, side},
        {"G21 G90 F600", "M17", "G1 X10 Z0", "M18", "G2 X30 Y0 I10 J0", "G1 X40", "M2"}, 1);
    thread.Start();
    ASSERT_TRUE(side.waitEnd());
    thread.WaitFor();
    EXPECT_FALSE(state.THCTurnOff);
    const auto moves = only(side.records(), TCCommand::cmLinearF);
    const auto arcStart = std::find_if(moves.begin(), moves.end(),
                                       [](const TSparvelCommand& r) { return r.x > steps(10); });
    ASSERT_GT(moves.end() - arcStart, 3);
    for (auto piece = arcStart; piece != moves.end(); ++piece)
        EXPECT_EQ(piece->z, steps(1.5)) << "the torch's height was not taken over at x " << piece->x
                                        << ": the arc became a helix";
    EXPECT_EQ(moves.back().x, steps(40));
    EXPECT_NEAR(canon().GET_EXTERNAL_POSITION_Z(), 1.5, 1e-6);
}

TEST_F(Threads, AnInterpretationErrorEndsTheRunAndIsReportedWithItsRow) {
    struct Case {
        const char* what;
        const char* failing;
        int32_t code;
    };
    for (const Case& c : {Case{"a line that cannot be read", "G1 X20 X30",
                               interp::NCE_MULTIPLE_X_WORDS_ON_ONE_LINE},
                          Case{"a block that cannot be carried out", "G1 X20 F0",
                               interp::NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE}}) {
        SCOPED_TRACE(c.what);
        host.failures.clear();
        boardAt({0, 0, 0, 0, 0, 0});
        const auto records = run({"G21 F600", "G1 X10", c.failing, "G1 X40", "M2"});
        EXPECT_EQ(failedCode, c.code);
        const auto failures = host.failuresSeen();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].code, c.code);
        EXPECT_EQ(failures[0].row, 2);
        EXPECT_EQ(failures[0].text, frontEnd().messageText(failures[0].code));
        for (const auto& r : records)
            EXPECT_TRUE(!isMove(r) || r.lref < 3) << "a move from the failing line or after it";
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().x, steps(10)) << "the run ends where the last good line left it";
        EXPECT_EQ(logLines().back(), "Errore interprete: " + failures[0].text);
    }
}

TEST_F(Threads, AProgramThatCannotStartMovesNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> program;
        std::string parameterFile;
    };
    for (const Case& c : {Case{"no program", {}, ""},
                          Case{"bad coordinate system", {"G0 X5", "M2"}, "5220 12.000000\n"}}) {
        SCOPED_TRACE(c.what);
        if (!c.parameterFile.empty())
            std::ofstream(folder.path() / "rs274ngc.var") << c.parameterFile;
        const auto records = run(c.program);
        EXPECT_GT(failedCode, interp::RS274NGC_ENDFILE);
        EXPECT_TRUE(std::none_of(records.begin(), records.end(), isMove));
    }
    EXPECT_EQ(host.failuresSeen().size(), 2u);
}

TEST_F(Threads, NoLineIsReadWhileTheQueueHoldsFiveThousandRecords) {
    std::vector<std::string> program{"G21 G91 F600"};
    for (int i = 0; i < 6000; ++i)
        program.push_back(i % 2 ? "G1 X1" : "G1 Y1");
    program.push_back("M2");
    session.model().InitMDI();
    FakeRunSide side(session);
    side.hold = true;
    TInterpreterThread thread({session, side}, program, 1);
    thread.Start();
    ASSERT_TRUE(eventually([&] { return session.queue().count() >= kInterpQueueHigh; }));
    const uint32_t heldAt = clock.tickCountMs();
    const size_t count = session.queue().count();
    ASSERT_TRUE(eventually([&] { return clock.tickCountMs() - heldAt > 2000; }));
    EXPECT_EQ(session.queue().count(), count) << "lines were read past the limit";
    EXPECT_LE(count, kInterpQueueHigh + 1);
    side.hold = false;
    ASSERT_TRUE(side.waitEnd());
    thread.WaitFor();
    EXPECT_EQ(only(side.records(), TCCommand::cmLinearF).size(), 6000u);
}

TEST_F(Threads, AStartFromALaterLineReissuesTheStateOfTheSkippedLines) {
    boardAt({1, 2, 7, 30, 0, 0});
    const auto records = run({"G21 G90 F500", "G10 L2 P1 X10 A5", "G43.1 K2.5", "S1000 M4", "M8",
                              "G1 X5 Y5 Z-1 F400", "G1 X6 Y5 Z-2", "M2"},
                             7);
    EXPECT_EQ(failedCode, 0);
    ASSERT_GE(records.size(), 4u);
    auto origins = only(records, TCCommand::cmSetOrigin);
    std::erase_if(origins, [](const auto& r) { return r.lref >= 7; }); // M2 resets it
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].Origin.x, 10);
    EXPECT_EQ(origins[0].Origin.a, 5);
    EXPECT_EQ(offsetHandedOn(records), 2.5);
    const auto ccw = only(records, TCCommand::cmSetSpindleCCW);
    ASSERT_EQ(ccw.size(), 1u);
    const auto flood = only(records, TCCommand::cmFloodOn);
    ASSERT_EQ(flood.size(), 1u);
    EXPECT_EQ(flood[0].bits, 8);
    EXPECT_EQ(only(records, TCCommand::cmSetSpindleSpeed).size(), 1u);

    // Then the approach: a rapid in X and Y at the present height with the
    // rotary axes where they are, and a feed down to the program's Z.
    std::vector<TSparvelCommand> moves;
    std::copy_if(records.begin(), records.end(), std::back_inserter(moves), isMove);
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves[0].CMD, TCCommand::cmLinearT);
    EXPECT_EQ(moves[0].x, steps(15));
    EXPECT_EQ(moves[0].y, steps(5));
    EXPECT_EQ(moves[0].a, steps(30)) << "the A origin must not turn A";
    EXPECT_EQ(moves[1].CMD, TCCommand::cmLinearF);
    EXPECT_EQ(moves[1].x, steps(15));
    EXPECT_EQ(moves[1].a, steps(30));
    EXPECT_NE(moves[1].z, moves[0].z);
    EXPECT_EQ(moves.back().x, steps(16)) << "the run goes on with the start line";
    const auto firstMove = std::find_if(records.begin(), records.end(), isMove);
    const auto spindle = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.CMD == TCCommand::cmSetSpindleCCW;
    });
    EXPECT_LT(spindle, firstMove) << "the spindle turns before the approach";
}

TEST_F(Threads, AStartFromALaterLineSendsTheSpeedOfTheSkippedLinesWithTheSpindleStopped) {
    const auto records =
        run({"G21 G90 F500", "S1500 M3", "M5", "G1 X5 Y5 Z-1", "M3", "G1 X6 Y5 Z-1", "M2"}, 5);
    EXPECT_EQ(failedCode, 0);
    const auto firstMove = std::find_if(records.begin(), records.end(), isMove);
    const std::vector<TSparvelCommand> before(records.begin(), firstMove);
    const auto speeds = only(before, TCCommand::cmSetSpindleSpeed);
    ASSERT_EQ(speeds.size(), 1u);
    EXPECT_EQ(speeds[0].speed, 1500);
    EXPECT_TRUE(only(before, TCCommand::cmSetSpindleCW).empty()) << "the spindle stays stopped";
    EXPECT_EQ(only(records, TCCommand::cmSetSpindleCW).size(), 1u) << "until line 5 starts it";
}

TEST_F(Threads, AStartLinePastTheProgramEndMovesNothing) {
    // Lines after M2 (a subroutine's body) are not the main program, and a
    // row past the last line is never reached.
    const std::vector<std::string> withSub{"G21 G90 F500", "G0 X1",     "M2", "O100",
                                           "G1 X50 Y3",    "G1 X60 Y3", "M99"};
    const std::vector<std::string> noEnd{"%", "G21 G90 F500", "G0 X1", "G1 X2 Y3", "%"};
    for (const auto& [program, row] : std::vector<std::pair<std::vector<std::string>, int32_t>>{
             {withSub, 4}, {withSub, 6}, {withSub, 20}, {noEnd, 9}}) {
        SCOPED_TRACE(row);
        host.failures.clear();
        const auto records = run(program, row);
        EXPECT_EQ(failedCode, 0);
        EXPECT_TRUE(std::none_of(records.begin(), records.end(), isMove));
        EXPECT_TRUE(host.failuresSeen().empty());
    }
}

TEST_F(Threads, AStartFromALaterLineSkipsThroughSubroutineCalls) {
    const auto records = run({"G21 G90 F500", "M98 P100 L1", "G0 X7", "G0 X8", "G1 X9 Y1", "M2",
                              "O100", "G0 Y20", "M99"},
                             5);
    EXPECT_EQ(failedCode, 0);
    std::vector<TSparvelCommand> moves;
    std::copy_if(records.begin(), records.end(), std::back_inserter(moves), isMove);
    ASSERT_EQ(moves.size(), 2u) << "lines 2 to 4 and the subroutine are not run";
    EXPECT_EQ(moves[0].x, steps(8));
    EXPECT_EQ(moves[0].y, steps(20)) << "the approach to where the skipped lines left it";
    EXPECT_EQ(moves[1].x, steps(9));
    EXPECT_EQ(moves[1].y, steps(1));
}

TEST_F(Threads, AStartFromALaterLineWithManualChangeMeasuresTheToolFirst) {
    config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 1; });
    frontEnd().SetToolChangeMode();
    const auto records = run({"G21 G90 F400", "G0 X5 Y5", "G1 X8 Y5 Z-1", "G1 X9 Y5 Z-1", "M2"}, 4);
    EXPECT_EQ(failedCode, 0);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().CMD, TCCommand::cmToolChange);
    const auto end = std::find_if(records.begin(), records.end(), [](const TSparvelCommand& r) {
        return r.CMD == TCCommand::cmEndToolChange;
    });
    ASSERT_NE(end, records.end());
    EXPECT_EQ(only({records.begin(), end}, TCCommand::cmProbe).size(), 1u);
    EXPECT_TRUE(state.FirstToolMeasured);
    // Then the approach to line 3's end and line 4.
    std::vector<TSparvelCommand> moves;
    std::copy_if(end, records.end(), std::back_inserter(moves), isMove);
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves[0].CMD, TCCommand::cmLinearT);
    EXPECT_EQ(moves[0].x, steps(8));
    EXPECT_EQ(moves[1].z, steps(-1));
    EXPECT_EQ(moves.back().x, steps(9));
}

TEST_F(Threads, AutomaticToolChangeRunsTheMacrosOrKeepsTheOldToolWhenAborted) {
    automaticChanger(0);

    auto records = run({"G21 F600", "T2 M6", "G0 X1", "M2"});
    EXPECT_EQ(failedCode, 0);
    EXPECT_EQ(currentTool, 2);
    auto ends = only(records, TCCommand::cmEndToolChange);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].toolID, 2);
    EXPECT_EQ(only(records, TCCommand::cmProbe).size(), 1u);
    auto moves = only(records, TCCommand::cmLinearT);
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[moves.size() - 3].x, steps(320));
    EXPECT_EQ(moves[moves.size() - 2].y, steps(330));

    // The same tool again: only the end of the change.
    state.ActiveTool = 2;
    records = run({"G21", "T2 M6", "M2"});
    const auto change = codes(records);
    const auto at = std::find(change.begin(), change.end(), TCCommand::cmToolChange);
    ASSERT_NE(at, change.end());
    EXPECT_EQ(*(at + 1), TCCommand::cmEndToolChange);
    EXPECT_TRUE(only(records, TCCommand::cmLinearT).empty());

    // A probe in the unload macro that finds nothing: no load, the old tool stays.
    state.ActiveTool = 0;
    probeTouches = false;
    records = run({"G21", "T2 M6", "G0 X1", "M2"});
    EXPECT_EQ(currentTool, 0);
    EXPECT_EQ(canon().GET_ACTIVE_TOOL(), 0);
    EXPECT_TRUE(std::none_of(records.begin(), records.end(), [](const TSparvelCommand& r) {
        return isMove(r) && r.x == steps(320);
    })) << "the load macro ran after a failed probe";
}

TEST_F(Threads, AStartFromALaterLinePastAnAutomaticChangeChangesTheToolBeforeTheApproach) {
    automaticChanger(1);
    // The tool in the spindle is the one changed to, not one selected after
    // the change.
    for (const bool preselected : {false, true}) {
        SCOPED_TRACE(preselected ? "T3 selected after the change" : "T2 M6 only");
        state.ActiveTool = 1;
        state.ToolOffsetValue = 0;
        boardAt({0, 0, 20, 0, 0, 0});
        const auto records = run({"G21 G90 F500", "G10 L2 P1 X10", "T2 M6", preselected ? "T3" : "",
                                  "G43.1 K2.5", "G1 X5 Y5 Z-1", "G1 X6 Y5 Z-2", "M2"},
                                 7);
        EXPECT_EQ(failedCode, 0);
        EXPECT_EQ(currentTool, 2);
        EXPECT_EQ(canon().GET_ACTIVE_TOOL(), 2);

        const auto change = find(records, TCCommand::cmToolChange);
        const auto end = find(records, TCCommand::cmEndToolChange);
        ASSERT_NE(change, records.end()) << "the change of the skipped lines was not carried out";
        ASSERT_LT(change, end);
        EXPECT_EQ(change->toolID, 2);
        EXPECT_EQ(end->toolID, 2);
        EXPECT_TRUE(std::none_of(records.begin(), change, isMove)) << "a move before the change";
        // Unload of tool 1 (X300, probe, Z0), then load of tool 2, in machine
        // coordinates: the origin and offset of the skipped lines must not
        // shift them, and the first move leaves Y and Z where the board
        // stands, not at the start line's depth. The board stands at the touch
        // it reports, so the probe's back-off goes nowhere: were the skipped
        // lines' offset left out of the position taken up there, it would
        // lift the tool by that offset.
        std::vector<TSparvelCommand> changeMoves;
        std::copy_if(change, end, std::back_inserter(changeMoves), isMove);
        ASSERT_EQ(changeMoves.size(), 4u);
        EXPECT_EQ(changeMoves[0].x, steps(300));
        EXPECT_EQ(changeMoves[0].y, steps(0));
        EXPECT_EQ(changeMoves[0].z, steps(20));
        EXPECT_EQ(changeMoves[1].z, steps(0));
        EXPECT_EQ(changeMoves[2].x, steps(320));
        EXPECT_EQ(changeMoves[3].y, steps(330));
        EXPECT_EQ(only({change, end}, TCCommand::cmProbe).size(), 1u);
        EXPECT_TRUE(std::none_of(records.begin(), records.end(), [](const auto& r) {
            return isMove(r) && r.x == steps(340);
        })) << "the load macro of the selected tool ran";
        // The board learns which tool it holds.
        const std::vector<TSparvelCommand> after(end, records.end());
        const auto selected = only(after, TCCommand::cmToolSel);
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected[0].toolID, 2);

        // Then the approach, from the changer to where the skipped lines left
        // the program, under the new tool's offset.
        std::vector<TSparvelCommand> moves;
        std::copy_if(end, records.end(), std::back_inserter(moves), isMove);
        ASSERT_EQ(moves.size(), 3u);
        EXPECT_EQ(moves[0].CMD, TCCommand::cmLinearT);
        EXPECT_EQ(moves[0].x, steps(15));
        EXPECT_EQ(moves[0].y, steps(5));
        EXPECT_EQ(moves[1].CMD, TCCommand::cmLinearF);
        EXPECT_EQ(moves[1].x, steps(15));
        EXPECT_EQ(moves[1].z, steps(-1 + 2.5));
        EXPECT_EQ(moves[2].x, steps(16));
        EXPECT_EQ(moves[2].z, steps(-2 + 2.5)) << "the start line from the approach's end";
        EXPECT_EQ(offsetHandedOn(records), 2.5);
    }
}

TEST_F(Threads, AStartFromALaterLineWithTheChangedToolInTheSpindleChangesNothing) {
    automaticChanger(1);
    state.ActiveTool = 2;
    const auto records = run({"G21 G90 F500", "T2 M6", "G1 X5 Y5 Z-1", "G1 X6 Y5 Z-2", "M2"}, 4);
    EXPECT_EQ(failedCode, 0);
    EXPECT_EQ(currentTool, 2);
    EXPECT_EQ(find(records, TCCommand::cmToolChange), records.end());
    EXPECT_EQ(find(records, TCCommand::cmEndToolChange), records.end());
    EXPECT_EQ(find(records, TCCommand::cmToolSel), records.end());
    std::vector<TSparvelCommand> moves;
    std::copy_if(records.begin(), records.end(), std::back_inserter(moves), isMove);
    ASSERT_EQ(moves.size(), 3u) << "the approach and the start line only";
    EXPECT_EQ(moves[0].x, steps(5));
    EXPECT_EQ(moves[2].x, steps(6));
}

TEST_F(Threads, AnAbortedChangeBeforeTheStartLineEndsTheRunWithoutTheApproach) {
    automaticChanger(1);
    state.ActiveTool = 1;
    probeTouches = false;
    const auto records = run({"G21 G90 F500", "T2 M6", "G1 X5 Y5 Z-1", "G1 X6 Y5 Z-2", "M2"}, 4);
    EXPECT_EQ(currentTool, 1);
    EXPECT_EQ(canon().GET_ACTIVE_TOOL(), 1);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().CMD, TCCommand::cmProbe);
    // The board stopped taking records at the probe: what the thread queued
    // after it is still in the queue.
    std::vector<TSparvelCommand> queued = records;
    while (const auto r = session.queue().pop())
        queued.push_back(*r);
    EXPECT_TRUE(std::none_of(queued.begin(), queued.end(), [](const auto& r) {
        return isMove(r) && (r.x == steps(5) || r.x == steps(320));
    })) << "the approach or the load macro was queued";
    EXPECT_EQ(find(queued, TCCommand::cmToolSel), queued.end());
}

TEST_F(Threads, ManualToolChangeMeasuresTheFirstToolWithoutAskingForAChange) {
    config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 1; });
    frontEnd().SetToolChangeMode();
    const auto all = run({"G21 F300", "G0 X5 Y6", "T2 M6", "G0 X1", "M2"});
    EXPECT_EQ(failedCode, 0);
    const auto change = std::find_if(all.begin(), all.end(), [](const TSparvelCommand& r) {
        return r.CMD == TCCommand::cmToolChange;
    });
    const std::vector<TSparvelCommand> records(change, all.end() - 1);
    EXPECT_TRUE(only(records, TCCommand::cmSetSpindleOff).empty()) << "no M5 M9";
    EXPECT_TRUE(only(records, TCCommand::cmInternalCMD).empty()) << "no wait for a tool";
    ASSERT_EQ(only(records, TCCommand::cmProbe).size(), 1u);
    EXPECT_EQ(only(records, TCCommand::cmProbe)[0].z, steps(-80.254)) << "down to the Z limit";
    EXPECT_TRUE(state.FirstToolMeasured);
    EXPECT_EQ(state.FirstToolPos.load(), state.CurrToolPosZ.load());
    EXPECT_EQ(offsetHandedOn(records), 0.0) << "the reference has offset 0";
    ASSERT_EQ(only(records, TCCommand::cmEndToolChange).size(), 1u);
    const auto back = only(records, TCCommand::cmLinearT);
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(back[back.size() - 2].x, steps(5)) << "back where the change began";
    EXPECT_EQ(back[back.size() - 2].y, steps(6));
}

// A probe goes to the programmed point as every move does: the tool's tip
// there, the machine the tool length offset above it, from G43.1, from G43 H
// or held by the machine from before; G53 names the machine's Z itself. The
// probed position comes back in the same terms, less the offset.
TEST_F(Threads, AProbeGoesToItsPointWithTheToolLengthOffsetInForce) {
    config.ConfirmTools({TToolEntry{1, 1, 98.0, 6.0, "measured", 0}});
    ASSERT_EQ(frontEnd().rs274InitInterpreter(), interp::RS274NGC_OK);
    struct Case {
        const char* name;
        double offsetHeld; // the machine's, before the program
        std::vector<std::string> program;
        int32_t probeZ; // steps at 400 per mm, 0.254 mm past the programmed point
        double probedZ; // where the program reads the touch
    };
    const Case cases[] = {
        {"G43.1", 0, {"G21 G90 F100", "G43.1 K20", "G38.2 Z-45", "M2"}, -10102, -45.254},
        {"G53 under G43.1",
         0,
         {"G21 G90 F100", "G43.1 K20", "G53 G38.2 Z-45", "M2"},
         -18102,
         -65.254},
        {"G43 H of a 98 mm tool",
         0,
         {"G21 G90 F100", "G43 H1", "G38.2 Z-120", "M2"},
         -8902,
         -120.254},
        {"held from before", 20, {"G21 G90 F100", "G38.2 Z-45", "M2"}, -10102, -45.254},
        {"G49", 20, {"G21 G90 F100", "G49", "G38.2 Z-45", "M2"}, -18102, -45.254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boardAt({0, 0, 0, 0, 0, 0});
        state.ToolOffsetValue = c.offsetHeld;
        ASSERT_EQ(frontEnd().rs274InitInterpreter(), interp::RS274NGC_OK);
        // As the window does before a run: the program's Z is the machine's
        // less the offset it holds.
        frontEnd().SynchPosition(0, 0, -c.offsetHeld, 0, 0, 0);
        const auto records = run(c.program);
        EXPECT_EQ(failedCode, 0);
        const auto probes = only(records, TCCommand::cmProbe);
        ASSERT_EQ(probes.size(), 1u);
        EXPECT_EQ(probes[0].z, c.probeZ);
        EXPECT_EQ(probes[0].x, 0);
        // The touch is at a whole step.
        EXPECT_NEAR(canon().GET_EXTERNAL_PROBE_POSITION_Z(), c.probedZ, 0.0025);
    }
}

// The program's Z is the machine's less the offset in force, from the start
// of a run and after every change of the offset, which leaves the machine
// where it is: an arc in the plane stays at the machine's Z, and does not
// climb the offset (or its change) to come down along it.
TEST_F(Threads, AnArcUnderAnOffsetStaysAtTheMachinesZ) {
    struct Case {
        const char* name;
        double offsetHeld;
        std::vector<std::string> program;
    };
    const Case cases[] = {
        {"held from before", 30, {"G21 G90 F100", "G2 X10 Y0 I5 J0", "M2"}},
        {"set just before", 0, {"G21 G90 F100", "G43.1 K20", "G2 X10 Y0 I5 J0", "M2"}},
        {"changed just before", 30, {"G21 G90 F100", "G43.1 K-5", "G2 X10 Y0 I5 J0", "M2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boardAt({0, 0, -10, 0, 0, 0});
        state.ToolOffsetValue = c.offsetHeld;
        ASSERT_EQ(frontEnd().rs274InitInterpreter(), interp::RS274NGC_OK);
        frontEnd().SynchPosition(0, 0, -10 - c.offsetHeld, 0, 0, 0);
        const auto records = run(c.program);
        EXPECT_EQ(failedCode, 0);
        const auto pieces = only(records, TCCommand::cmLinearF);
        ASSERT_GT(pieces.size(), 2u);
        for (const auto& piece : pieces)
            EXPECT_EQ(piece.z, steps(-10)) << "at X steps " << piece.x;
        EXPECT_EQ(pieces.back().x, steps(10));
    }
}

TEST_F(Threads, ManualToolChangeRestoresSpindleDirectionAndCoolant) {
    config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 1; });
    frontEnd().SetToolChangeMode();
    state.FirstToolMeasured = true;
    state.FirstToolPos = -40;
    const auto records = run({"G21 F300", "S800 M4 M8", "T2 M6", "G0 X1", "M2"});
    EXPECT_EQ(failedCode, 0);
    const auto waits = only(records, TCCommand::cmInternalCMD);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].ICmd, TInternalCMD::ciWaitTool);
    const auto probe = std::find_if(records.begin(), records.end(),
                                    [](const auto& r) { return r.CMD == TCCommand::cmProbe; });
    ASSERT_NE(probe, records.end());
    const std::vector<TSparvelCommand> after(probe, records.end());
    EXPECT_EQ(only(after, TCCommand::cmSetSpindleCCW).size(), 1u) << "the spindle turns as before";
    EXPECT_TRUE(only(after, TCCommand::cmSetSpindleCW).empty());
    EXPECT_EQ(only(after, TCCommand::cmFloodOn).size(), 1u) << "the coolant comes back on";
    EXPECT_NEAR(offsetHandedOn(records), state.CurrToolPosZ - -40, 1e-4);
}

TEST_F(Threads, AManualToolChangeWhoseProbeFindsNothingEndsTheRun) {
    config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 1; });
    frontEnd().SetToolChangeMode();
    probeTouches = false;
    const auto records = run({"G21 F300", "T2 M6", "G0 X1", "M2"});
    EXPECT_FALSE(state.FirstToolMeasured) << "nothing was measured";
    EXPECT_TRUE(only(records, TCCommand::cmEndToolChange).empty());
    EXPECT_EQ(records.back().CMD, TCCommand::cmProbe) << "nothing after the failed probe";
}

TEST_F(Threads, MDILines) {
    config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 1; });
    frontEnd().SetToolChangeMode();
    auto records = mdi("G21 G90 G0 X5 Y7");
    EXPECT_EQ(failedCode, 0);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().x, steps(5));
    EXPECT_EQ(records.back().y, steps(7));

    // A manual change is not carried out from MDI: the flag is all.
    records = mdi("T3 M6");
    EXPECT_TRUE(state.ToolChangeFlag);
    EXPECT_TRUE(only(records, TCCommand::cmProbe).empty());
    EXPECT_TRUE(only(records, TCCommand::cmEndToolChange).empty());

    records = mdi("G0 X1 X2");
    EXPECT_EQ(failedCode, interp::NCE_MULTIPLE_X_WORDS_ON_ONE_LINE);
    EXPECT_TRUE(records.empty());

    // A probe: the interpreter continues from the touch point.
    records = mdi("G38.2 Z-20 F100");
    EXPECT_EQ(failedCode, 0);
    EXPECT_NEAR(canon().GET_EXTERNAL_PROBE_POSITION_Z(), -20.254, 1e-3);
}

TEST_F(Threads, EveryWaitGivesUpOnAStop) {
    struct Case {
        const char* what;
        int toolChange;
        std::vector<std::string> program;
        bool boardBusy;
    };
    std::vector<std::string> sub{"G21 F100", "M98 P10 L1", "M2", "O10", "G38.2 Z-30", "M99"};
    std::vector<std::string> manyMoves{"G21 G91 F600"};
    for (int i = 0; i < 6000; ++i)
        manyMoves.push_back(i % 2 ? "G1 X1" : "G1 Y1");
    manyMoves.push_back("M2");
    for (const Case& c :
         {Case{"manual tool change waits for an idle machine", 1, {"G21", "T2 M6", "M2"}, true},
          Case{"probe in the program", 0, {"G21 F100", "G38.2 Z-30", "M2"}, false},
          Case{"probe in a subroutine", 0, sub, false}, Case{"full queue", 0, manyMoves, false}}) {
        SCOPED_TRACE(c.what);
        config.edit([&](ConfigSnapshot& s) { s.toolChangeMode = c.toolChange; });
        frontEnd().SetToolChangeMode();
        MVCInfo info = state.CInfo();
        info.MStatus = c.boardBusy ? TControllerStatus::csExecute : TControllerStatus::csIdle;
        state.setCInfo(info);
        session.model().InitMDI();
        FakeRunSide side(session);
        side.hold = true; // nothing is taken: the machine never answers
        TInterpreterThread thread({session, side}, c.program, 1);
        thread.Start();
        const uint32_t startMs = clock.tickCountMs();
        ASSERT_TRUE(eventually([&] { return clock.tickCountMs() - startMs > 3000; }));
        EXPECT_FALSE(thread.Finished());
        thread.Terminate();
        ASSERT_TRUE(eventually([&] { return thread.Finished(); }, 5000)) << "the wait never ended";
        EXPECT_TRUE(side.endQueue());
        side.hold = false;
        side.waitEnd();
    }
}

} // namespace
} // namespace sparvel::test
