// The run thread against a buffering fake board: what each record becomes,
// streaming with a full buffer, the ends of a run and the faults it must not
// fall into (lost records, endless resends, waiting on the main thread with
// the board lock held).

#include "run_test_support.h"

namespace sparvel::test {
namespace {

using CS = TControllerStatus;

TEST_F(RunFixture, EachRecordBecomesItsLibraryCall) {
    state.HomeDelayValue = 7;
    board.queueLock = &state.coCommandQueue;
    struct Case {
        TSparvelCommand record;
        std::string call;
    };
    auto with = [](TSparvelCommand r, auto change) {
        change(r);
        return r;
    };
    const std::vector<Case> cases = {
        {with(feed(10), [](auto& r) { r.y = 20, r.AxisFlags = 0; }),
         "MVMoveXYZABC(10,20,0,0,0,0,1000,1000,0)"},
        {feed(11, 0, true), "MVMoveXYZABC(11,0,0,0,0,0,1000,0,0)"},
        {with(record(TCCommand::cmLinearT),
              [](auto& r) { r.x = 5, r.c = 6, r.speed = 3000, r.AxisFlags = 3; }),
         "MVMoveXYZABC(5,0,0,0,0,6,3000,0,3)"},
        {with(record(TCCommand::cmHome),
              [](auto& r) { r.bits = 4, r.probedir = 4, r.speed = 900, r.maxis = 2; }),
         "MVHomeAxis(4,4,900,2,7)"},
        {with(record(TCCommand::cmDelay), [](auto& r) { r.speed = 1500; }), "MVDelay(1500)"},
        {with(record(TCCommand::cmToolSel), [](auto& r) { r.toolID = 12; }), "MVSelectTool(12)"},
        {with(record(TCCommand::cmSetSpindleCW), [](auto& r) { r.bits = 1, r.mask = 3; }),
         "MVSetOutputs(1,3)"},
        {with(record(TCCommand::cmAuxOFF), [](auto& r) { r.bits = 0, r.mask = 16; }),
         "MVSetOutputs(0,16)"},
        {record(TCCommand::cmPauseProg), "MVPrgPause()"},
        // 12000 of 24000: 127.5 rounds to even.
        {with(record(TCCommand::cmSetSpindleSpeed), [](auto& r) { r.speed = 12000; }),
         "MVSetDAC(128)"},
        {with(record(TCCommand::cmWaitInput), [](auto& r) { r.bits = 2, r.mask = 2; }),
         "MVWaitInput(2,2)"},
        {with(record(TCCommand::cmSetOrigin), [](auto& r) { r.Origin = {1, 2, 3, 4, 5, 6}; }),
         "MVSetOrigin(1,2,3,4,5,6)"},
        {with(record(TCCommand::cmBacklashMove), [](auto& r) { r.x = -10, r.speed = 500; }),
         "MVBacklashMove(-10,0,0,0,0,0,500)"},
        {with(record(TCCommand::cmEnableTHC), [](auto& r) { r.bits = 1; }), "MVEnableTHC(1)"},
    };
    std::vector<TSparvelCommand> records;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        records.push_back(c.record);
        expected.push_back(c.call);
    }
    auto thread = run(records);
    EXPECT_EQ(board.accepted, expected);
    EXPECT_EQ(state.PrgProgress.get().CMDSent, static_cast<int32_t>(cases.size()));
    EXPECT_EQ(runHost.ended, 1);
    EXPECT_FALSE(board.queueLockHeld) << "the board was called with the queue's lock held";
}

TEST_F(RunFixture, StreamsThroughAFullBufferInOrderAndEndsInPosition) {
    board.capacity = 16;
    board.executePerRead = 3;
    std::vector<TSparvelCommand> records;
    for (int i = 1; i <= 2000; ++i)
        records.push_back(feed(i, i));
    std::vector<uint32_t> fullAt;
    auto thread = run(records);

    ASSERT_EQ(board.accepted.size(), 2000u);
    EXPECT_EQ(board.accepted.front(), "MVMoveXYZABC(1,0,0,0,0,0,1000,1000,0)");
    EXPECT_EQ(board.accepted.back(), "MVMoveXYZABC(2000,0,0,0,0,0,1000,1000,0)");
    EXPECT_GT(board.attemptTimes.size(), 2000u) << "the buffer never filled";
    EXPECT_TRUE(board.buffer.empty()) << "the run ended before the board was in position";
    EXPECT_EQ(state.CInfo().MStatus, CS::csIdle);
    // Sent and retired: progress bookkeeping closed.
    EXPECT_EQ(state.PrgProgress.get().CMDSent, 2000);
    EXPECT_EQ(state.PrgProgress.get().Count, 0);
    EXPECT_EQ(com.CommandsInBuffer(), 0);
    EXPECT_EQ(com.CurrentRow(), 2000);
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(runHost.probeEnds, 1);
    EXPECT_FALSE(dispatcher.lockHeld);
}

TEST_F(RunFixture, BufferFullThreeTimesGivesFourSends50msApartAndOneCount) {
    board.fullAnswers = 3;
    auto thread = run({feed(5)});
    ASSERT_EQ(board.attemptTimes.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(board.attemptTimes[i] - board.attemptTimes[i - 1], 50u);
    EXPECT_EQ(board.accepted.size(), 1u);
    EXPECT_EQ(state.PrgProgress.get().CMDSent, 1);
}

// The analog output's status record goes in by value, so its refusal carries
// neither a reason nor the board's state: a refusal is resent only while the
// board still answers and has not stopped.
TEST_F(RunFixture, RefusedSpindleSpeedIsResentOnlyWhileTheBoardAnswersAndRuns) {
    struct Case {
        const char* name;
        std::function<void(RunRig&)> set;
        size_t attempts;
        int32_t sent;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"buffer full twice", [](RunRig& r) { r.board.fullAnswers = 2; }, 3, 1, {}},
        {"limit while full",
         [](RunRig& r) {
             r.board.fullAnswers = 1000;
             r.board.forcedState = CS::csLimit;
         },
         1,
         0,
         {}},
        {"board silent",
         [](RunRig& r) { r.board.silent = true; },
         1,
         0,
         {" Programma terminato alla riga 7: la scheda non ha risposto in tempo (comando "
          "cmSetSpindleSpeed non inviato)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig r;
        c.set(r);
        int sleeps = 0;
        // Ends a run that would otherwise resend for ever.
        r.onSleep = [&](uint32_t) {
            if (++sleeps == 2000)
                r.state.CommStatus = TSparvelComm::ccLost;
        };
        TSparvelCommand speed = record(TCCommand::cmSetSpindleSpeed, 7);
        speed.speed = 24000;
        auto thread = r.run({speed});
        EXPECT_EQ(r.board.attemptTimes.size(), c.attempts);
        for (size_t i = 1; i < r.board.attemptTimes.size(); ++i)
            EXPECT_EQ(r.board.attemptTimes[i] - r.board.attemptTimes[i - 1], 50u);
        EXPECT_EQ(r.state.PrgProgress.get().CMDSent, c.sent);
        EXPECT_EQ(r.logLines(), c.log);
        EXPECT_EQ(r.runHost.ended, 1);
    }
}

TEST_F(RunFixture, NullMoveIsDroppedAndCountedNotOfferedAgain) {
    // The second move goes where the first went: the board refuses it as null.
    auto thread = run({feed(5, 1), feed(5, 2), feed(6, 3)});
    EXPECT_EQ(thread->NullCMD(), 1);
    EXPECT_EQ(board.callsOf("MVMoveXYZABC(5,").size(), 2u) << "offered more than once";
    EXPECT_EQ(board.accepted.size(), 2u);
    EXPECT_EQ(state.PrgProgress.get().CMDSent, 2);
    EXPECT_FALSE(thread->CommandFailed());
}

TEST_F(RunFixture, RecordsWithoutABoardCommandAreSkipped) {
    config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 0; });
    TSparvelCommand waitTool = record(TCCommand::cmInternalCMD);
    waitTool.ICmd = TInternalCMD::ciWaitTool;
    auto thread = run({record(TCCommand::cmNone), record(TCCommand::cmEndToolChange), waitTool,
                       record(TCCommand::cmToolChange), record(TCCommand::cmReadProbe),
                       record(TCCommand::cmSetPosition), feed(9)});
    EXPECT_EQ(board.accepted, std::vector<std::string>{"MVMoveXYZABC(9,0,0,0,0,0,1000,1000,0)"});
    EXPECT_EQ(state.PrgProgress.get().CMDSent, 1);
    EXPECT_TRUE(runHost.messages.empty());
}

TEST_F(RunFixture, ARefusedCommandEndsTheRunWithALogLineAndIsNotCounted) {
    board.failOnCommand = 1;
    auto thread = run({feed(1, 10), feed(2, 11), feed(3, 12)});
    EXPECT_TRUE(thread->CommandFailed());
    EXPECT_EQ(board.accepted.size(), 1u);
    EXPECT_EQ(board.callsOf("MVMoveXYZABC(2,").size(), 1u) << "an unanswered command was resent";
    EXPECT_TRUE(board.callsOf("MVMoveXYZABC(3,").empty()) << "the run went on";
    EXPECT_EQ(state.PrgProgress.get().CMDSent, 1) << "the refused record was counted";
    EXPECT_EQ(logLines(),
              std::vector<std::string>{
                  " Programma terminato alla riga 11: la scheda non ha risposto in tempo (comando "
                  "cmLinearF non inviato)"});
    EXPECT_EQ(runHost.ended, 1);
}

TEST_F(RunFixture, StopLimitAndLostConnectionEndTheRunEarly) {
    struct Case {
        const char* name;
        std::function<void(RunRig&)> act;
    };
    const std::vector<Case> cases = {
        {"stop", [](RunRig& f) { f.board.forcedState = CS::csStop; }},
        {"limit", [](RunRig& f) { f.board.forcedState = CS::csLimit; }},
        {"lost", [](RunRig& f) { f.state.CommStatus = TSparvelComm::ccLost; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig f;
        f.board.capacity = 4;
        f.board.executePerRead = 1;
        f.onSleep = [&](uint32_t) {
            if (f.board.accepted.size() >= 10)
                c.act(f);
        };
        std::vector<TSparvelCommand> records;
        for (int i = 1; i <= 100; ++i)
            records.push_back(feed(i, i));
        auto thread = f.run(records);
        EXPECT_LT(f.board.accepted.size(), 20u);
        EXPECT_EQ(f.runHost.ended, 1);
        EXPECT_EQ(f.state.PrgProgress.get().Count, 0);
        EXPECT_EQ(f.com.CommandsInBuffer(), 0) << "sent records left after the run";
    }
}

TEST_F(RunFixture, PausedBoardIsPolledEvery50msWithoutTakingRecords) {
    board.forcedState = CS::csPause;
    int pausedReads = 0;
    board.onRead = [&] {
        if (board.forcedState == CS::csPause && ++pausedReads == 10)
            board.forcedState.reset();
    };
    auto thread = run({feed(1), feed(2), feed(3)});
    // The first record went out before the pause was seen; the rest after it.
    EXPECT_EQ(board.accepted.size(), 3u);
    EXPECT_EQ(pausedReads, 10);
    const uint32_t pausedFor = board.attemptTimes[1] - board.attemptTimes[0];
    EXPECT_GE(pausedFor, 10u * 50u);
    EXPECT_LT(pausedFor, 11u * 50u);
}

TEST_F(RunFixture, ProbeWithAndWithoutTouch) {
    TSparvelCommand probe = record(TCCommand::cmProbe);
    probe.z = -8000;
    probe.speed = 300;
    {
        auto thread = run({probe, feed(3)});
        EXPECT_FALSE(thread->ProbeError());
        EXPECT_EQ(board.accepted.size(), 2u);
        EXPECT_EQ(runHost.probeEnds, 2); // the probe's, then the run end's
    }
    RunRig f;
    f.board.probeTouches = false;
    auto thread = f.run({probe, feed(3)});
    EXPECT_TRUE(thread->ProbeError());
    EXPECT_TRUE(f.runHost.probeError);
    EXPECT_EQ(f.board.accepted.size(), 1u) << "the run went on after a probe found nothing";
    EXPECT_EQ(f.runHost.probeEnds, 2);
}

TEST_F(RunFixture, ManualToolChangeShowsTheMessageWithoutTheBoardLockAndProbes) {
    // The message names the tool the change loads, not the one in the spindle.
    state.ActiveTool = 2;
    TSparvelCommand change = record(TCCommand::cmToolChange);
    change.toolID = 5;
    TSparvelCommand waitTool = record(TCCommand::cmInternalCMD);
    waitTool.ICmd = TInternalCMD::ciWaitTool;
    TSparvelCommand probe = record(TCCommand::cmProbe);
    probe.z = -8000;
    board.probeZ = -4000;
    board.queueLock = &state.coCommandQueue;
    auto thread =
        run({change, feed(1), waitTool, probe, record(TCCommand::cmEndToolChange), feed(2)});
    EXPECT_EQ(runHost.messages, std::vector<std::string>{"Inserire l'utensile: T5"});
    EXPECT_FALSE(dispatcher.lockHeld);
    EXPECT_FALSE(board.queueLockHeld) << "the board was called with the queue's lock held";
    EXPECT_DOUBLE_EQ(state.CurrToolPosZ, -10.0); // -4000 steps at 400 per mm
    EXPECT_EQ(board.accepted.size(), 3u);
    EXPECT_EQ(board.accepted.back(), "MVMoveXYZABC(2,0,0,0,0,0,1000,1000,0)");
}

// A board that left a command unanswered is hung or busy past the time-out
// and still holds the moves sent before it: it is reported silent with the
// run's end, not left connected for the polling thread to find silent seconds
// later, by when it may be answering again and moving on with nobody to stop it.
TEST_F(RunFixture, ACommandLeftUnansweredHasTheBoardDroppedAsSilentBeforeTheRunEnds) {
    board.failOnCommand = 1;
    int silentAtEnd = -1;
    struct EndHost : RunHost {
        int* silentAtEnd = nullptr;
        void runEnded() override {
            *silentAtEnd = silent;
            RunHost::runEnded();
        }
    };
    EndHost endHost;
    endHost.silentAtEnd = &silentAtEnd;
    state.TotalCmdCount = 3;
    for (const auto& r : {feed(1, 10), feed(2, 11), feed(3, 12)})
        queue.push(r);
    TExecuteThread thread(RunThreadContext{state, queue, board, board, com, config, endHost, log, clock},
                          dispatcher);
    thread.setEndQueue();
    thread.Execute();
    EXPECT_TRUE(thread.LinkFailed());
    EXPECT_EQ(silentAtEnd, 1) << "reported with the run's end, once";
    EXPECT_EQ(endHost.silent, 1);
}

// The message waits for an OK on the window's thread: shown to a board that
// fell silent on its way, it would keep Stop out of reach while the board may
// still be moving. The run ends as a lost link instead.
TEST_F(RunFixture, NoToolMessageForABoardThatFellSilentOnItsWay) {
    state.ActiveTool = 5;
    TSparvelCommand waitTool = record(TCCommand::cmInternalCMD);
    waitTool.ICmd = TInternalCMD::ciWaitTool;
    board.executePerRead = 0; // the move never ends
    board.onRead = [&] {
        if (board.accepted.size() == 1)
            board.silent = true;
    };
    auto thread = run({record(TCCommand::cmToolChange), feed(1), waitTool, feed(2),
                       record(TCCommand::cmEndToolChange)});
    EXPECT_TRUE(runHost.messages.empty());
    EXPECT_TRUE(thread->LinkFailed());
    EXPECT_EQ(runHost.silent, 1);
    EXPECT_EQ(board.accepted.size(), 1u);
}

TEST_F(RunFixture, EndOfToolChangeEndsTheSequenceWhereverItComes) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        RunRig f;
        f.config.edit([mode](ConfigSnapshot& s) { s.toolChangeMode = mode; });
        // An empty sequence, then one whose end comes right after the message.
        TSparvelCommand waitTool = record(TCCommand::cmInternalCMD);
        waitTool.ICmd = TInternalCMD::ciWaitTool;
        auto thread = f.run({record(TCCommand::cmToolChange), record(TCCommand::cmEndToolChange),
                             record(TCCommand::cmToolChange), waitTool,
                             record(TCCommand::cmEndToolChange), feed(4)});
        EXPECT_EQ(f.board.accepted,
                  std::vector<std::string>{"MVMoveXYZABC(4,0,0,0,0,0,1000,1000,0)"});
        EXPECT_EQ(f.runHost.messages.size(), mode == 1 ? 1u : 0u);
        EXPECT_EQ(f.runHost.ended, 1);
    }
}

TEST_F(RunFixture, AutomaticToolChangeStoppedByTheOperatorRaisesTheToolChangeError) {
    struct Case {
        size_t stopAfter; // commands accepted before the operator stops the board
        size_t capacity;
        bool error;
    };
    // Stopped while the changer's commands still wait for room in the board's
    // buffer, or while the board executes the last of them: either way the
    // tool may be half loaded.
    for (const Case c : {Case{100, 64, false}, Case{1, 1, true}, Case{2, 64, true}}) {
        SCOPED_TRACE(c.stopAfter);
        RunRig f;
        f.config.edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
        f.board.capacity = c.capacity;
        f.board.executePerRead = c.capacity == 1 ? 0 : 1;
        f.onSleep = [&](uint32_t) {
            if (f.board.accepted.size() >= c.stopAfter)
                f.board.forcedState = CS::csStop;
        };
        auto thread = f.run({record(TCCommand::cmToolChange), feed(1), feed(2),
                             record(TCCommand::cmEndToolChange), feed(3)});
        EXPECT_EQ(f.runHost.toolChangeError, c.error);
        EXPECT_EQ(f.board.accepted.size(), c.error ? c.stopAfter : 3u);
    }
}

TEST_F(RunFixture, ToolOffsetRecordAppliesAfterTheBoardIsInPosition) {
    TSparvelCommand offset = record(TCCommand::cmUseToolOffset);
    offset.toolOffset = 12.5;
    double offsetAtFirstRead = -1;
    board.onRead = [&] {
        if (offsetAtFirstRead < 0)
            offsetAtFirstRead = state.ToolOffsetValue;
    };
    auto thread = run({feed(1), offset});
    EXPECT_EQ(offsetAtFirstRead, 0.0);
    EXPECT_EQ(state.ToolOffsetValue, 12.5);
}

// A board stopped on its way to the record never carried out what came before
// it: the offset does not come into force.
TEST_F(RunFixture, ToolOffsetRecordBehindAStopOrALimitNeverComesIntoForce) {
    for (const CS halted : {CS::csStop, CS::csLimit}) {
        SCOPED_TRACE(static_cast<int>(halted));
        RunRig r;
        r.state.ToolOffsetValue = 3;
        TSparvelCommand offset = record(TCCommand::cmUseToolOffset);
        offset.toolOffset = 30;
        // It halts at the first status read, the two moves still buffered.
        r.board.onRead = [&] { r.board.forcedState = halted; };
        auto thread = r.run({feed(1), feed(2), offset, feed(3)});
        EXPECT_EQ(r.state.ToolOffsetValue, 3.0);
    }
}

TEST_F(RunFixture, GetCommandTakesARecordQueuedJustBeforeTheEnd) {
    // The producer queues its last record and marks the end while the run
    // thread sleeps on an empty queue.
    auto thread = makeRun();
    bool produced = false;
    onSleep = [&](uint32_t) {
        if (!produced) {
            produced = true;
            queue.push(feed(77));
            thread->setEndQueue();
        }
    };
    thread->Execute();
    EXPECT_EQ(board.accepted, std::vector<std::string>{"MVMoveXYZABC(77,0,0,0,0,0,1000,1000,0)"});
}

TEST_F(RunFixture, AnEmptyEndedQueueEndsAfterOnePass) {
    auto thread = run({});
    EXPECT_TRUE(board.accepted.empty());
    EXPECT_EQ(runHost.ended, 1);
    EXPECT_LE(clock.tickCountMs(), 3u * 50u);
}

// Without a position update after its last records, a run the board carried
// out to rest still retires them: it ends on its last line. A board that
// stopped holding records dropped them; they are logged, not retired.
TEST_F(RunFixture, RecordsLeftAtTheEndRetireAtRestAndAreLoggedWhenDropped) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "at rest");
        RunRig r;
        r.clock.onSleep = nullptr; // no position updates
        if (stopped)
            r.board.onRead = [&] { r.board.forcedState = CS::csStop; };
        auto thread = r.run({feed(1, 41), feed(2, 42)});
        EXPECT_EQ(r.com.CommandsInBuffer(), 0);
        if (stopped) {
            EXPECT_EQ(r.logLines(), std::vector<std::string>{" Programma terminato con 2 comandi "
                                                             "in coda. Ultima riga in esecuzione 0 "});
            EXPECT_EQ(r.com.CurrentRow(), 0);
        } else {
            EXPECT_TRUE(r.logLines().empty()) << r.logLines().front();
            EXPECT_EQ(r.com.CurrentRow(), 42);
        }
    }
}

TEST_F(RunFixture, RunsOnItsOwnThread) {
    SteadyClock realClock;
    RunThreadContext context{state, queue, board, board, com, config, runHost, log, realClock};
    for (int i = 1; i <= 50; ++i)
        queue.push(feed(i));
    TExecuteThread thread(context, dispatcher);
    thread.Start();
    thread.setEndQueue();
    thread.WaitFor();
    EXPECT_EQ(board.accepted.size(), 50u);
    EXPECT_EQ(runHost.ended, 1);
}

} // namespace
} // namespace sparvel::test
