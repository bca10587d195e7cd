// The command buffer, machine states and motion in stepped time.

#include <gtest/gtest.h>

#include "board_sim/board_machine.h"
#include "tests/board_sim/board_test_support.h"

using namespace sparvel::board;
using namespace sparvel::board::testing;

// Exercises BoardMachine directly, without the link, by queueing commands and advancing its clock
// in milliseconds. The timing checks rest on trapezoidal moves at 50000 steps/s² whose times
// follow from distance, speed and acceleration, as the worked figures show. Other tests follow the
// states through pause, stop, reset and the waits, the buffer count as commands complete, and
// which settings take effect at once and which wait their turn in the buffer.
TEST(BoardMotion, MoveRunsInTimeAndEndsIdleOnTarget) {
    BoardMachine m = bareMachine();
    ASSERT_EQ(m.queue(moveTo(10000, -2000)), Acceptance::Accepted);
    EXPECT_EQ(m.state(), csExecute);
    EXPECT_EQ(m.commandsInBuffer(), 1u);

    // 10000 steps at 5000 steps/s with 50000 steps/s^2: 0.1 s up, 0.1 s down,
    // so 2.1 s in all; half way the axes are on the straight line between.
    m.advance(1000);
    BoardStatus mid = m.status();
    // With symmetric ramps, half the time brings X to about half of 10000.
    EXPECT_GT(mid.position[0], 4000);
    EXPECT_LT(mid.position[0], 6000);
    // Y moves a fifth as far as X, the ratio of 2000 to 10000, in the opposite direction.
    EXPECT_NEAR(mid.position[1], -mid.position[0] / 5, 2);
    EXPECT_EQ(mid.directions & 0x03, 0x01); // X positive, Y negative

    // took is printed only when the timing check fails.
    double took = runUntilIdle(m);
    EXPECT_NEAR(m.nowMs(), 2100, 5) << took;
    BoardStatus end = m.status();
    EXPECT_EQ(end.position[0], 10000);
    EXPECT_EQ(end.position[1], -2000);
    EXPECT_EQ(end.commandsInBuffer, 0);
}

TEST(BoardMotion, SpeedIsCappedByTheAxisMaximum) {
    BoardMachine m = bareMachine();
    // The requested 1000000 steps/s is far above the axis cap, so the cap decides the time.
    m.queue(moveTo(20000, 0, 0, 1000000));
    runUntilIdle(m);
    // 10000 steps/s at most: 2 s plus 0.2 s of acceleration.
    EXPECT_NEAR(m.nowMs(), 2200, 5);
}

TEST(BoardMotion, FeedOverrideScalesTheSpeed) {
    BoardMachine m = bareMachine();
    m.setFeedOverride(50);
    EXPECT_EQ(m.status().override, 50);
    // 5000 steps at the halved 2500 steps/s take 2 s, plus 2500/50000 = 0.05 s of ramps.
    m.queue(moveTo(5000, 0, 0, 5000));
    runUntilIdle(m);
    // 2500 steps/s: 2 s plus 0.05 s of acceleration.
    EXPECT_NEAR(m.nowMs(), 2050, 5);
}

TEST(BoardMotion, EndSpeedCarriesIntoTheNextMove) {
    auto timeFor = [](int32_t endSpeed) {
        BoardMachine m = bareMachine();
        m.queue(moveTo(5000, 0, 0, 5000, endSpeed));
        m.queue(moveTo(10000, 0, 0, 5000, 0));
        runUntilIdle(m);
        return m.nowMs();
    };
    // Passing on at full speed saves the stop and restart at the joint.
    EXPECT_NEAR(timeFor(5000), 2100, 5);
    // Stopping at the joint means each 5000-step move takes 1 s plus 0.1 s of ramps, 2.2 s in all,
    // against 2 s plus one ramp pair when passing through.
    EXPECT_NEAR(timeFor(0), 2200, 5);
}

TEST(BoardMotion, BufferCountFallsAsCommandsComplete) {
    BoardOptions options;
    options.bufferCapacity = 3;
    BoardMachine m = bareMachine(options);
    EXPECT_EQ(m.queue(moveTo(1000)), Acceptance::Accepted);
    EXPECT_EQ(m.queue(moveTo(2000)), Acceptance::Accepted);
    EXPECT_EQ(m.queue(moveTo(3000)), Acceptance::Accepted);
    // The fourth command is refused while three wait, and the refusal leaves the count at three.
    EXPECT_EQ(m.queue(moveTo(4000)), Acceptance::BufferFull);
    EXPECT_EQ(m.commandsInBuffer(), 3u);

    // Completing the move to 1000 drops the count to two.
    runUntil(m, [&] { return m.commandsInBuffer() == 2; });
    EXPECT_EQ(m.status().position[0], 1000);
    // The sender repeats the refused command, and now it is taken.
    EXPECT_EQ(m.queue(moveTo(4000)), Acceptance::Accepted);
    runUntilIdle(m);
    EXPECT_EQ(m.status().position[0], 4000);
}

TEST(BoardMotion, MovesThatGoNowhereAreRefused) {
    BoardMachine m = bareMachine();
    EXPECT_EQ(m.queue(moveTo(0)), Acceptance::NullMove);
    EXPECT_EQ(m.queue(moveTo(1000)), Acceptance::Accepted);
    // Where the buffered moves end, not where the axes are now, decides.
    EXPECT_EQ(m.queue(moveTo(1000)), Acceptance::NullMove);
    // A speed of 0 is refused as null too.
    EXPECT_EQ(m.queue(moveTo(0, 0, 0, 0)), Acceptance::NullMove);
    BacklashCommand none;
    none.speed = 100;
    // A backlash command with no distance is null even though it has a speed.
    EXPECT_EQ(m.queue(none), Acceptance::NullMove);
    // Only the move to 1000 reached the buffer.
    EXPECT_EQ(m.commandsInBuffer(), 1u);
}

TEST(BoardMotion, BacklashTakeUpTurnsTheMotorsButKeepsTheCounters) {
    BoardMachine m = bareMachine();
    BacklashCommand lash;
    lash.distance = {0, 0, -10, 0, 0, 0};
    lash.speed = 1000;
    ASSERT_EQ(m.queue(lash), Acceptance::Accepted);
    EXPECT_EQ(m.state(), csExecute);
    // More than 5 ms of machine time passes while the Z counter stays at 0.
    EXPECT_GT(runUntilIdle(m), 5);
    EXPECT_EQ(m.status().position[2], 0);
    EXPECT_EQ(m.status().directions & 0x04, 0);
}

TEST(BoardMotion, PauseHoldsAndRestartFinishes) {
    BoardMachine m = bareMachine();
    m.queue(moveTo(10000));
    m.queue(moveTo(0));
    // Pause half a second into the move to 10000.
    m.advance(500);
    m.pause();
    EXPECT_EQ(m.state(), csPausing);
    runUntil(
        m, [&] { return m.state() == csPause; }, 1000);
    int32_t held = m.status().position[0];
    m.advance(5000);
    EXPECT_EQ(m.status().position[0], held);
    // Pausing keeps both commands in the buffer.
    EXPECT_EQ(m.commandsInBuffer(), 2u);

    m.restart();
    EXPECT_EQ(m.state(), csExecute);
    // After restart the first move finishes at 10000 before the second runs back to 0.
    runUntil(m, [&] { return m.commandsInBuffer() == 1; });
    EXPECT_EQ(m.status().position[0], 10000);
    runUntilIdle(m);
    EXPECT_EQ(m.status().position[0], 0);
}

TEST(BoardMotion, PauseAndRestartOfAnIdleBoard) {
    BoardMachine m = bareMachine();
    m.pause();
    // An idle board pauses at once, without passing through the pausing state.
    EXPECT_EQ(m.state(), csPause);
    // Commands sent meanwhile wait for the restart.
    EXPECT_EQ(m.queue(moveTo(100)), Acceptance::Accepted);
    m.advance(1000);
    EXPECT_EQ(m.status().position[0], 0);
    m.restart();
    runUntilIdle(m);
    EXPECT_EQ(m.status().position[0], 100);
}

TEST(BoardMotion, StopEmptiesTheBufferUntilReset) {
    BoardMachine m = bareMachine();
    // Three commands are buffered before the stop.
    m.queue(OutputsCommand{0x03, 0xFF});
    m.queue(moveTo(10000));
    m.queue(moveTo(0));
    m.advance(1000);
    m.stop();
    EXPECT_EQ(m.state(), csStop);
    // Stop empties the buffer at once, while the axes are still moving.
    EXPECT_EQ(m.commandsInBuffer(), 0u);
    // The axes come to rest with their deceleration, not at once.
    int32_t atStop = m.status().position[0];
    m.advance(500);
    int32_t atRest = m.status().position[0];
    EXPECT_GT(atRest, atStop);
    m.advance(500);
    // One second after the stop the axis is at rest.
    EXPECT_EQ(m.status().position[0], atRest);
    EXPECT_EQ(m.state(), csStop);
    // A stopped board takes nothing until it is reset.
    EXPECT_EQ(m.queue(moveTo(0)), Acceptance::BufferFull);
    m.reset();
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.queue(moveTo(0)), Acceptance::Accepted);
}

TEST(BoardMotion, StopWhilePausedIsAPausedStop) {
    BoardMachine m = bareMachine();
    m.queue(moveTo(10000));
    m.advance(200);
    m.pause();
    runUntil(m, [&] { return m.state() == csPause; });
    m.stop();
    // Stop while paused gives csStopPause; restart turns it into a plain stop, and only reset
    // leaves it.
    EXPECT_EQ(m.state(), csStopPause);
    m.restart();
    EXPECT_EQ(m.state(), csStop);
    m.reset();
    EXPECT_EQ(m.state(), csIdle);
}

TEST(BoardMotion, StopSwitchesSpindleAndCoolantOff) {
    TConfigData config = factoryConfig();
    config.SpindleBits = 0x0B;
    BoardMachine m = bareMachine();
    m.configStore().store(config, false);
    m.setOutputsNow(0xFF, 0xFF);
    m.stop();
    // With every output on, stop clears the spindle bits 0x0B: 0xFF with 0x0B cleared leaves 0xF4.
    EXPECT_EQ(m.status().outputs, 0xF4);
}

TEST(BoardMotion, ProgramPauseDelayAndWaitInputInOrder) {
    BoardMachine m = bareMachine();
    m.queue(DelayCommand{300});
    m.queue(WaitInputCommand{0x05, 0x0F});
    m.queue(ProgramPauseCommand{});
    m.queue(OutputsCommand{0x10, 0x10});

    // The delay starts as soon as it is queued on an idle board.
    EXPECT_EQ(m.state(), csWaitTime);
    m.advance(299);
    EXPECT_EQ(m.state(), csWaitTime);
    // At 301 ms the 300 ms delay is over and the input wait begins.
    m.advance(2);
    EXPECT_EQ(m.state(), csWaitInput);
    // 0x04 does not match 0x05 under mask 0x0F.
    m.setInputs(0x04);
    m.advance(100);
    EXPECT_EQ(m.state(), csWaitInput);
    m.setInputs(0xF5); // bits outside the mask do not matter
    m.advance(1);
    // The program pause holds back the outputs command until restart.
    EXPECT_EQ(m.state(), csPause);
    EXPECT_EQ(m.status().outputs, 0);
    m.restart();
    m.advance(1);
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().outputs, 0x10);
}

TEST(BoardMotion, ImmediateAndQueuedSettings) {
    BoardMachine m = bareMachine();
    m.queue(moveTo(5000));
    m.queue(AnalogOutputCommand{200});
    m.queue(ToolCommand{7});
    m.queue(TorchHeightCommand{1});
    m.queue(OriginCommand{{1.5f, 0, 0, 0, 0, 0}});
    // Both immediate settings act ahead of the buffered move.
    m.setOutputsNow(0x80, 0x80);
    m.setAnalogOutputNow(10);
    EXPECT_EQ(m.status().outputs, 0x80);
    EXPECT_EQ(m.status().analogOutput, 10);
    // The tool stays 0 until the buffered tool command runs.
    EXPECT_EQ(m.tool(), 0);
    runUntilIdle(m);
    // The queued analog value 200 replaces the immediate 10 when its turn comes.
    EXPECT_EQ(m.status().analogOutput, 200);
    EXPECT_EQ(m.tool(), 7);
    EXPECT_EQ(m.status().thc, 1);
    EXPECT_EQ(m.origin()[0], 1.5f);
}

TEST(BoardMotion, SetPositionChangesTheCountersOnly) {
    BoardMachine m = bareMachine();
    // Queued on an idle board it runs at once, changes only the counters and leaves the board
    // idle.
    m.queue(SetPositionCommand{{100, 200, 300, 0, 0, 0}});
    BoardStatus s = m.status();
    EXPECT_EQ(s.position[0], 100);
    EXPECT_EQ(s.position[2], 300);
    EXPECT_EQ(m.state(), csIdle);
}
