// The controller object's homing, jog, pause and stop.

#include "controller_test_support.h"

#include "machine/config_block.h"

namespace sparvel::test {
namespace {

using Calls = std::vector<std::string>;
using enum TControllerStatus;

// A three-axis machine: Z homes first, then X and Y together; Y homes in reverse.
struct HomingTest : ControllerFixture {
    // Z (axis 2, sequence 0) homes alone first, then X and Y (sequence 1) together. Axes 3 to 5
    // also get sequence 0, yet the first group holds Z alone, as groups[0].count checks below. The
    // delay 200 and the divider 10 reappear as the last two arguments of every MVHomeAxis call.
    HomingTest() {
        state.HomeDelayValue = 200;
        config.edit([](ConfigSnapshot& c) {
            c.AxisNumber = 1;
            c.HmVelDiv = 10;
            auto axis = [&](int i, double res, double maxVel, double homeVel, double homePos,
                            int seq, bool reverse) {
                TAxis& a = c.Axis[i];
                a.resolution = res;
                a.MaxVelocity = maxVel;
                a.HomeVelocity1 = homeVel;
                a.HomePosition = homePos;
                a.HomeSequence = seq;
                a.ReverseHome = reverse;
            };
            // Home positions in steps are position × resolution: Y 10 × 100 = 1000, Z −5 × 400 =
            // −2000. Maximum step rates are velocity × resolution / 60, e.g. X 6000 × 200 / 60 =
            // 20000; these are the speeds of the final moves.
            axis(0, 200, 6000, 20, 0, 1, false);  // homing 4000 steps/s, max 20000
            axis(1, 100, 3000, 50, 10, 1, true);  // homing 2500, max 5000, home at 1000
            axis(2, 400, 1200, 10, -5, 0, false); // homing 800, max 8000, home at -2000
            for (int i = 3; i < 6; ++i)
                c.Axis[i].HomeSequence = 0;
        });
        // Each homing and move takes two status reads to finish.
        board.onRead = [this] {
            // This hook runs before each read pops its answer. An empty queue is refilled with
            // csHoming, so that read answers homing. It does so for pendingBusyReads_ reads in
            // all; after that, reads fall back to restState. Tests that assign a fresh FakeBoard
            // lose this hook.
            if (board.readStates.empty() && pendingBusyReads_ > 0) {
                --pendingBusyReads_;
                board.readStates.push_back(csHoming);
            }
            // Records whether the controller reported itself busy during any status read, that is,
            // while a homing was under way.
            busySeen = busySeen || com.USBBusy();
        };
    }
    // Compares the six flags the controller raised through setHomed; {} means that no axis was
    // marked homed.
    void expectHomed(std::array<bool, 6> expected) { EXPECT_EQ(host.homed, expected); }

    bool busySeen = false;
    // How many more csHoming answers the hook above may inject. Tests that run a homing again
    // reset it to 1000.
    int pendingBusyReads_ = 1000;
};

// Z goes first, as axis bit 4 with its direction bit set, then moves to −2000 at 8000. X and Y
// follow as bits 3, with only X's direction bit set because Y homes in reverse. They home at 2500,
// Y's speed and the lower of the two, and move at 5000, Y's maximum, with Z kept at −2000.
const Calls kAllAxes = {
    "MVHomeAxis(4,4,800,10,200)",
    "MVMoveXYZABC(0,0,-2000,0,0,0,8000,0,0)",
    "MVHomeAxis(3,1,2500,10,200)",
    "MVMoveXYZABC(0,1000,-2000,0,0,0,5000,0,0)",
};

TEST_F(HomingTest, AllAxesHomeInSequenceGroups) {
    // Queued states are answered before the hook injects anything, since the hook only fills an
    // empty queue.
    board.readStates = {csHoming, csHoming, csIdle};
    com.DoHome(-1);
    EXPECT_EQ(board.commands(), kAllAxes);
    // Only the configured axes that were homed count as homed.
    expectHomed({true, true, true, false, false, false});
    EXPECT_TRUE(busySeen);
    EXPECT_FALSE(com.USBBusy());
    // Every status read waited 40 ms and let the window handle its messages.
    const auto reads = board.callsOf("MVGetPosition").size();
    EXPECT_GE(reads, 4u);
    EXPECT_EQ(host.messagePumps, static_cast<int>(reads));
    EXPECT_EQ(clock.tickCountMs(), 40 * reads);
    // SearchHomeInfo keeps the groups by sequence. Group 1 lists X, then Y with direction 0 for
    // its reverse homing. X keeps its own speed of 4000 even though the shared command used 2500.
    const auto groups = state.SearchHomeInfo.get();
    EXPECT_EQ(groups[0].count, 1);
    EXPECT_EQ(groups[1].count, 2);
    EXPECT_EQ(groups[1].Axis[0], 0);
    EXPECT_EQ(groups[1].Axis[1], 1);
    EXPECT_EQ(groups[1].direction[1], 0);
    EXPECT_EQ(groups[1].speed[0], 4000);
}

TEST_F(HomingTest, AxisWithASequenceBeyondTheConfiguredAxesStaysUnhomed) {
    // Y's sequence 3 is inside the group table, unlike the 6 of the range-error test, yet Y is not
    // homed. X is then sent alone, at its own 4000 homing and 20000 maximum.
    config.edit([](ConfigSnapshot& c) { c.Axis[1].HomeSequence = 3; });
    com.DoHome(-1);
    EXPECT_EQ(board.commands(), (Calls{
                                    "MVHomeAxis(4,4,800,10,200)",
                                    "MVMoveXYZABC(0,0,-2000,0,0,0,8000,0,0)",
                                    "MVHomeAxis(1,1,4000,10,200)",
                                    "MVMoveXYZABC(0,0,-2000,0,0,0,20000,0,0)",
                                }));
    expectHomed({true, false, true, false, false, false});
}

TEST_F(HomingTest, StopDuringHomingEndsTheSequenceWithNothingHomed) {
    struct Case {
        const char* what;
        int pressesOfStop; // 1: stop; 2: stop, then reset to idle
        Calls commands;
    };
    const Case cases[] = {
        {"stop", 1, {kAllAxes[0], kAllAxes[1], kAllAxes[2], "MVStop()"}},
        {"stop and reset", 2, {kAllAxes[0], kAllAxes[1], kAllAxes[2], "MVStop()", "MVReset()"}},
    };
    for (const Case& k : cases) {
        // Each case starts from a board at rest with a full csHoming budget, because the previous
        // case's MVStop left restState at csStop.
        board.calls.clear();
        board.restState = csIdle;
        host.homed = {};
        pendingBusyReads_ = 1000;
        bool pressed = false;
        // Messages are pumped on every status read. The flag makes the stop happen once, when the
        // second homing command (X and Y) has gone out. A second DoStop then finds a stopped board
        // and sends MVReset.
        host.onMessages = [&] {
            if (!pressed && board.callsOf("MVHomeAxis").size() == 2) {
                pressed = true;
                for (int i = 0; i < k.pressesOfStop; ++i)
                    com.DoStop();
            }
        };
        com.DoHome(-1);
        // Nothing follows the stop or the reset: there is no move for the interrupted group.
        EXPECT_EQ(board.commands(), k.commands) << k.what;
        expectHomed({});
        EXPECT_FALSE(com.USBBusy());
    }
}

TEST_F(HomingTest, NothingCountsAsHomedAfterAFailureOnTheWay) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // Each case breaks the homing in a different way: a failed read, a refused command, a limit at
    // rest, or the connection dropped during a pump once the second move is out.
    const Case cases[] = {
        {"failed status read", [&] { board.readStates = {std::nullopt}; }},
        {"homing command refused", [&] { board.homeAccepted = false; }},
        {"board ends in limit", [&] { board.restState = csLimit; }},
        {"connection lost",
         [&] {
             host.onMessages = [&] {
                 if (board.callsOf("MVMoveXYZABC").size() == 2)
                     state.USBConnected = false;
             };
         }},
    };
    for (const Case& k : cases) {
        // Fresh doubles clear the homed flags and drop the fixture's onRead hook, so reads answer
        // restState (idle) at once. USBConnected is set again because the last case clears it.
        board = FakeBoard{};
        host = FakeHost{};
        state.USBConnected = true;
        k.arrange();
        com.DoHome(-1);
        expectHomed({});
        EXPECT_FALSE(com.USBBusy()) << k.what;
    }
}

// A board that stops answering may still be on its way to its switches, or
// take what it is sent when it answers again: it gets a stop and nothing else,
// above all not the move to the home position at full speed.
TEST_F(HomingTest, AFailedReadOrAnUntakenHomingEndsItWithAStopAndNoFurtherMove) {
    struct Case {
        const char* what;
        int axis;
        std::function<void()> arrange;
        Calls commands;
    };
    const Case cases[] = {
        {"all axes, silent while homing", -1, [&] { board.readStates = {std::nullopt}; },
         {kAllAxes[0], "MVStop()"}},
        {"all axes, silent on the way to the home position", -1,
         [&] {
             // This replaces the fixture's hook. Once the first move is sent and no stop has been,
             // each read fails. After MVStop, reads answer again with restState, which the stop
             // set to csStop.
             board.onRead = [&] {
                 if (board.callsOf("MVMoveXYZABC").size() == 1 && board.callsOf("MVStop").empty())
                     board.readStates = {std::nullopt};
             };
         },
         {kAllAxes[0], kAllAxes[1], "MVStop()"}},
        {"one axis, silent while homing", 1, [&] { board.readStates = {std::nullopt}; },
         {"MVHomeAxis(2,0,2500,10,200)", "MVStop()"}},
        {"one axis, homing command not taken", 1, [&] { board.homeAccepted = false; },
         {"MVHomeAxis(2,0,2500,10,200)", "MVStop()"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        board = FakeBoard{};
        host = FakeHost{};
        // Clears the stored status so that no case starts from one an earlier case left behind.
        state.setCInfo(MVCInfo{});
        state.USBConnected = true;
        k.arrange();
        // NoAnswer covers both a failed read and a homing command refused with no ErrNo, since
        // homeRefusal stays 0 in these cases.
        EXPECT_EQ(com.DoHome(k.axis), HomingEnd::NoAnswer);
        EXPECT_EQ(board.commands(), k.commands);
        expectHomed({});
        EXPECT_FALSE(com.USBBusy());
    }
    // What a homing that went through, or was stopped, says.
    board = FakeBoard{};
    host = FakeHost{};
    EXPECT_EQ(com.DoHome(1), HomingEnd::Homed);
    board.restState = csLimit;
    EXPECT_EQ(com.DoHome(2), HomingEnd::Ended);
    state.USBConnected = false;
    EXPECT_EQ(com.DoHome(-1), HomingEnd::NotConnected);
}

// A stopped board answers the homing command with a refusal: it starts
// nothing, so nothing more is sent, and the homing says it was refused rather
// than unanswered.
TEST_F(HomingTest, AHomingTheBoardRefusesSendsNothingMore) {
    for (const int axis : {1, -1}) {
        SCOPED_TRACE(axis);
        board = FakeBoard{};
        host = FakeHost{};
        state.setCInfo(MVCInfo{});
        state.USBConnected = true;
        // With an ErrNo set, the fake answers the homing with csStop and that error. DoHome
        // reports this as Refused, unlike the NoAnswer given when homeRefusal is 0.
        board.homeAccepted = false;
        board.homeRefusal = ER_BUFFER_FULL;
        EXPECT_EQ(com.DoHome(axis), HomingEnd::Refused);
        EXPECT_EQ(board.commands(),
                  Calls{axis == 1 ? std::string("MVHomeAxis(2,0,2500,10,200)") : kAllAxes[0]});
        expectHomed({});
        EXPECT_FALSE(com.USBBusy());
    }
}

TEST_F(HomingTest, RefusedFinalMoveStillHomes) {
    // A board that took the home position at the switch refuses the move to it.
    board.moveAccepted = false;
    com.DoHome(-1);
    // Both final moves are still attempted, and all three axes count as homed.
    EXPECT_EQ(board.callsOf("MVMoveXYZABC").size(), 2u);
    expectHomed({true, true, true, false, false, false});
}

TEST_F(HomingTest, HomeSequenceOutsideTheGroupsIsARangeError) {
    config.edit([](ConfigSnapshot& c) { c.Axis[2].HomeSequence = 6; });
    // The range check throws before any board call and leaves the controller not busy.
    EXPECT_THROW(com.DoHome(-1), ConfigRangeError);
    EXPECT_TRUE(board.calls.empty());
    EXPECT_FALSE(com.USBBusy());
}

TEST_F(HomingTest, OneAxis) {
    // Y alone: axis bit 2, direction 0 for its reverse homing, then a move to 1000 at 5000, with
    // the other axes at the board's position 0.
    com.DoHome(1);
    EXPECT_EQ(board.commands(),
              (Calls{"MVHomeAxis(2,0,2500,10,200)", "MVMoveXYZABC(0,1000,0,0,0,0,5000,0,0)"}));
    expectHomed({false, true, false, false, false, false});

    // Without a homing speed the axis is not moved to its home position.
    board.calls.clear();
    config.edit([](ConfigSnapshot& c) { c.Axis[0].HomeVelocity1 = 0; });
    // A zero homing velocity gives speed 0 and no final move. Y stays homed from the call before
    // because host.homed is not cleared here.
    com.DoHome(0);
    EXPECT_EQ(board.commands(), (Calls{"MVHomeAxis(1,1,0,10,200)"}));
    expectHomed({true, true, false, false, false, false});
    EXPECT_EQ(state.CInfo().Position.x, 0);

    // Ending on a limit: no final move, not homed.
    board.calls.clear();
    host.homed = {};
    // The board rests in a limit after homing Z, so no move follows and the cleared flags stay
    // clear.
    board.restState = csLimit;
    com.DoHome(2);
    EXPECT_EQ(board.commands(), (Calls{"MVHomeAxis(4,4,800,10,200)"}));
    expectHomed({});
}

TEST_F(HomingTest, WithoutBoardNothingHappens) {
    state.USBConnected = false;
    com.DoHome(-1);
    com.DoHome(0);
    EXPECT_FALSE(com.JOGAxis(0, 1000, 1000)) << "a jog without a board is not taken";
    com.DoPause();
    com.DoStop();
    EXPECT_TRUE(board.calls.empty());
}

TEST_F(ControllerFixture, JogTakesUpBacklashWhenTheAxisReverses) {
    struct Case {
        bool enabled;
        uint8_t axis;
        int32_t distance;
        uint8_t directions;
        Calls calls;
    };
    // Backlash steps are Backlash × resolution with the jog's sign (X 0.05 × 200 = 10, Z 0.03 ×
    // 100 = 3), sent at MaxVelocity × resolution / 60 (X 20000, Z 1000). A take-up goes out only
    // when the axis's bit in the reported directions is clear for a positive jog or set for a
    // negative one. A zero jog, zero backlash or disabled backlash sends none.
    const Case cases[] = {
        {true, 0, 1000, 0b000, {"MVJogAxis(0,500,1000)", "MVBacklashMove(10,0,0,0,0,0,20000)"}},
        {true, 0, 1000, 0b001, {"MVJogAxis(0,500,1000)"}},
        {true, 0, -1000, 0b001, {"MVJogAxis(0,500,-1000)", "MVBacklashMove(-10,0,0,0,0,0,20000)"}},
        {true, 0, -1000, 0b000, {"MVJogAxis(0,500,-1000)"}},
        {true, 0, 0, 0b000, {"MVJogAxis(0,500,0)"}},
        {true, 2, 50, 0b011, {"MVJogAxis(2,500,50)", "MVBacklashMove(0,0,3,0,0,0,1000)"}},
        {true, 1, 50, 0b000, {"MVJogAxis(1,500,50)"}}, // no backlash on Y
        {false, 0, 1000, 0b000, {"MVJogAxis(0,500,1000)"}},
    };
    config.edit([](ConfigSnapshot& c) {
        c.Axis[0] = TAxis{.resolution = 200, .MaxVelocity = 6000, .Backlash = 0.05};
        c.Axis[1] = TAxis{.resolution = 200, .MaxVelocity = 6000, .Backlash = 0};
        c.Axis[2] = TAxis{.resolution = 100, .MaxVelocity = 600, .Backlash = 0.03};
    });
    for (const Case& k : cases) {
        config.edit([&](ConfigSnapshot& c) { c.EnableBacklash = k.enabled; });
        board.calls.clear();
        // This is the Directions value the fake reports in its answer to MVJogAxis.
        board.directionsAfterJog = k.directions;
        EXPECT_TRUE(com.JOGAxis(k.axis, 500, k.distance));
        EXPECT_EQ(board.calls, k.calls) << int(k.axis) << " " << k.distance;
    }
}

TEST_F(ControllerFixture, PauseAndStopFollowTheBoardState) {
    struct Case {
        TControllerStatus status;
        bool stop; // DoStop, else DoPause
        const char* call;
        Calls log;
        int markerClears;
    };
    const Case cases[] = {
        {csExecute, false, "MVPause()", {" In Pausa"}, 0},
        {csPause, false, "MVRestart()", {" Rilascio Pausa"}, 0},
        {csStopPause, false, "MVRestart()", {" Rilascio Pausa"}, 0},
        {csIdle, true, "MVStop()", {" Stop"}, 0},
        {csExecute, true, "MVStop()", {" Stop"}, 0},
        {csStop, true, "MVReset()", {}, 1},
        {csStopPause, true, "MVReset()", {}, 1},
    };
    for (const Case& k : cases) {
        // A log per case, with a fixed clock, so pendingLines holds only this case's lines. The
        // text up to the first space is cut off below before comparing.
        EventLog caseLog{folder.str(), std::make_shared<FixedLogClock>(LocalDateTime{}),
                         [](std::string_view s) { return std::string(s); }};
        // A controller of its own, writing to this case's log.
        TControllerCom c{ControllerComContext{state, config, board, host, caseLog, clock}};
        host.markerClears = 0;
        board.calls.clear();
        setStatus(k.status);
        // DoPause pauses a running board and restarts a paused or stop-paused one. DoStop sends
        // MVStop to an idle or running board, and MVReset to a stopped one, clearing line markers
        // and logging nothing.
        k.stop ? c.DoStop() : c.DoPause();
        EXPECT_EQ(board.calls, Calls{k.call}) << int(k.status);
        Calls lines;
        for (const auto& line : caseLog.pendingLines())
            lines.push_back(line.substr(line.find(' ') + 1));
        EXPECT_EQ(lines, k.log) << int(k.status);
        EXPECT_EQ(host.markerClears, k.markerClears);
    }
}

TEST_F(ControllerFixture, StopStatesReadNoBoard) {
    struct Case {
        TControllerStatus status;
        bool inStop, stopOrLim;
    };
    // InStop holds only for csStop and csStopPause; StopOrLim adds csLimit.
    const Case cases[] = {
        {csIdle, false, false},    {csExecute, false, false}, {csStop, true, true},
        {csStopPause, true, true}, {csLimit, false, true},    {csPause, false, false},
    };
    for (const Case& k : cases) {
        setStatus(k.status);
        EXPECT_EQ(com.InStop(), k.inStop) << int(k.status);
        EXPECT_EQ(com.StopOrLim(), k.stopOrLim) << int(k.status);
    }
    // Both answers come from the stored status, without reading the board.
    EXPECT_TRUE(board.calls.empty());
}

} // namespace
} // namespace sparvel::test
