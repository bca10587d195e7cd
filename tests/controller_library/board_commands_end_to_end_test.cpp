// The command exports and the path thread against the simulated board, through
// the board folder's socket: the bytes a real board would see.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "controller_library/MorvaneController.h"
#include "tests/support/eventually.h"
#include "tests/support/simulated_board_rig.h"

using namespace sparvel;
using namespace sparvel::board;
namespace fs = std::filesystem;
using enum TControllerStatus;
using test_support::eventually; // the board runs on its own, in real time

namespace {

class BoardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts with no surface on the machine; the probe and scan tests install their
        // own before probing.
        board_.withMachine([](BoardMachine& m) { m.setSurface(nullptr); });
        // The board is plugged in under serial "CMD0001" before the library opens, so the open
        // finds this board.
        ASSERT_TRUE(rig_.plugIn("CMD0001"));
        ASSERT_TRUE(rig_.openLibrary());
    }
    void TearDown() override {
        // TearDown stops the board and clears the path after every test, including tests that end
        // with a path still running or paused.
        MVStop(&info_);
        MVClearPath();
    }

    // Advances machine time in steps until a position read shows `state`.
    bool runUntil(TControllerStatus state, double limitMs = 120000) {
        // runUntil reads the position before each 50 ms step. A state that already holds returns
        // true at once without advancing, and the default limit of 120000 ms allows 2400 steps
        // before giving up.
        for (double t = 0; t < limitMs; t += 50) {
            if (MVGetPosition(&info_) && info_.MStatus == state)
                return true;
            board_.advance(50);
        }
        return false;
    }
    bool pathRunning() {
        MVCInfo pathInfo{};
        int32_t done = 0;
        // MVGetPathInfo returns 1 only while a path runs: after a stop it returns 0 with
        // ER_PATH_NOT_RUNNING. The done count is not used here.
        return MVGetPathInfo(&pathInfo, &done) == 1;
    }

    // The 8 matches the eight moves that fill the buffer in MovesFillTheBufferAndAreResent, and
    // "0049" is the version the configuration and firmware tests read back.
    test_support::SimulatedBoardRig rig_{"cmd", BoardOptions{8, "0049", std::nullopt}};
    // board_ points into rig_, so it must be declared after rig_ to be initialised from it.
    SimulatedBoard& board_ = *rig_.board;
    MVCInfo info_{};
};

// Eight moves fill the buffer, and a ninth is refused with ER_BUFFER_FULL. Once machine time frees
// a slot, the same move is accepted.
TEST_F(BoardCommands, MovesFillTheBufferAndAreResent) {
    for (int i = 1; i <= 8; ++i) {
        ASSERT_EQ(MVMoveXYZABC(i * 1000, 0, 0, 0, 0, 0, 5000, 0, 0, &info_), 1) << i;
        EXPECT_EQ(info_.CMDInBuffer, i);
        EXPECT_EQ(info_.MStatus, csExecute);
    }
    EXPECT_EQ(MVMoveXYZABC(9000, 0, 0, 0, 0, 0, 5000, 0, 0, &info_), 0);
    EXPECT_EQ(info_.ErrNo, ER_BUFFER_FULL);
    // At 5000 steps/s the first 1000-step move needs about 200 ms, so 400 ms frees at least one
    // slot.
    board_.advance(400);
    EXPECT_EQ(MVMoveXYZABC(9000, 0, 0, 0, 0, 0, 5000, 0, 0, &info_), 1);
    ASSERT_TRUE(runUntil(csIdle));
    EXPECT_EQ(info_.Position.x, 9000);
    EXPECT_EQ(info_.CMDInBuffer, 0);
    // Moving again to x 9000 once the board is already there is a null move.
    EXPECT_EQ(MVMoveXYZABC(9000, 0, 0, 0, 0, 0, 5000, 0, 0, &info_), 0);
    EXPECT_EQ(info_.ErrNo, ER_NULL_MOVE);

    // A backlash move and then a set-position are queued; at idle the position is the one set (x
    // 10, z 30).
    ASSERT_EQ(MVBacklashMove(0, 50, 0, 0, 0, 0, 1000, &info_), 1);
    ASSERT_EQ(MVSetPosition(10, 20, 30, 0, 0, 0, &info_), 1);
    ASSERT_TRUE(runUntil(csIdle));
    EXPECT_EQ(info_.Position.x, 10);
    EXPECT_EQ(info_.Position.z, 30);
}

TEST_F(BoardCommands, PauseRestartStopAndReset) {
    ASSERT_EQ(MVMoveXYZABC(20000, 0, 0, 0, 0, 0, 5000, 0, 0, &info_), 1);
    // The pause is sent 500 ms into a 20000-step move, so it catches the board mid-move.
    board_.advance(500);
    ASSERT_EQ(MVPause(&info_), 1);
    EXPECT_EQ(info_.MStatus, csPausing);
    ASSERT_TRUE(runUntil(csPause));
    ASSERT_EQ(MVRestart(&info_), 1);
    EXPECT_EQ(info_.MStatus, csExecute);
    // A stopped board refuses even a delay with ER_BUFFER_FULL and stays in csStop; only MVReset
    // brings it back to csIdle.
    ASSERT_EQ(MVStop(&info_), 1);
    EXPECT_EQ(info_.MStatus, csStop);
    EXPECT_EQ(MVDelay(10, &info_), 0);
    EXPECT_EQ(info_.ErrNo, ER_BUFFER_FULL);
    EXPECT_EQ(info_.MStatus, csStop);
    ASSERT_EQ(MVReset(&info_), 1);
    EXPECT_EQ(info_.MStatus, csIdle);
}

TEST_F(BoardCommands, JogAndHome) {
    ASSERT_EQ(MVJogAxis(1, 2000, -100000, &info_), 1);
    EXPECT_EQ(info_.MStatus, csJogging);
    board_.advance(1000);
    ASSERT_EQ(MVGetPosition(&info_), 1);
    // After one second of jogging on axis 1, y has gone below -1000.
    EXPECT_LT(info_.Position.y, -1000);
    // A second jog call with 0 as its last value brings the board to idle within 2000 ms.
    ASSERT_EQ(MVJogAxis(1, 2000, 0, &info_), 1);
    ASSERT_TRUE(runUntil(csIdle, 2000));

    ASSERT_EQ(MVHomeAxis(0x01, 0x01, 10000, 10, 20, &info_), 1);
    EXPECT_EQ(info_.MStatus, csHoming);
    ASSERT_TRUE(runUntil(csIdle));
    // Homing x ends at the factory configuration's HomePosition[0].
    EXPECT_EQ(info_.Position.x, factoryConfig().HomePosition[0]);
}

TEST_F(BoardCommands, ProbeTouchAndNoTouch) {
    // The surface height -10 reads back as a probe z of about -1000 steps, as -2 reads back as
    // -200 in the scan test.
    board_.withMachine([](BoardMachine& m) { m.setSurface([](double, double) { return -10.0; }); });
    ASSERT_EQ(MVProbe(0, 0, -3000, 1000, 0, &info_), 1);
    ASSERT_TRUE(runUntil(csIdle));
    ASSERT_EQ(MVReadProbe(&info_), 1);
    EXPECT_EQ(info_.ProbeValid, 1);
    EXPECT_NEAR(info_.ProbePosition.z, -1000, 1);

    ASSERT_EQ(MVMoveXYZABC(0, 0, 0, 0, 0, 0, 5000, 0, 0, &info_), 1);
    // This probe goes only to -500, short of the surface at -1000, so no touch is recorded and
    // ProbeValid reads 0.
    ASSERT_EQ(MVProbe(0, 0, -500, 1000, 0, &info_), 1);
    ASSERT_TRUE(runUntil(csIdle));
    ASSERT_EQ(MVReadProbe(&info_), 1);
    EXPECT_EQ(info_.ProbeValid, 0);
}

TEST_F(BoardCommands, OutputsInputsAndAnalog) {
    // The "I" variants act at once: a position read shows them without advancing the board. The
    // plain variants are queued and show only after runUntil.
    ASSERT_EQ(MVSetOutputsI(0x05, 0x0F, &info_), 1);
    ASSERT_EQ(MVGetPosition(&info_), 1);
    EXPECT_EQ(info_.outbits, 0x05);
    ASSERT_EQ(MVSetOutputs(0x02, 0x03, &info_), 1);
    ASSERT_TRUE(runUntil(csIdle));
    // From 0x05 (binary 101), the mask 0x03 rewrites bits 0 and 1 to the value 0x02 and keeps bit
    // 2. That gives binary 110, which is 0x06.
    EXPECT_EQ(info_.outbits, 0x06);

    // These exports take the record by value, so results come back only through their return value
    // and later reads.
    ASSERT_EQ(MVSetDACI(180, info_), 1);
    uint8_t dac = 0, ovr = 0;
    ASSERT_EQ(MVSetSpindleOverride(120, info_), 1);
    ASSERT_EQ(MVGetSpindleValues(&dac, &ovr, &info_), 1);
    EXPECT_EQ(dac, 180);
    EXPECT_EQ(ovr, 120);
    ASSERT_EQ(MVSetDAC(60, info_), 1);
    ASSERT_TRUE(runUntil(csIdle));
    EXPECT_EQ(info_.DACValue, 60);

    ASSERT_EQ(MVSetTHC(1, info_), 1);
    ASSERT_EQ(MVGetPosition(&info_), 1);
    EXPECT_EQ(info_.THCEnabled, 1);
    ASSERT_EQ(MVEnableTHC(0, &info_), 1);
    ASSERT_TRUE(runUntil(csIdle));
    EXPECT_EQ(info_.THCEnabled, 0);

    board_.withMachine([](BoardMachine& m) {
        m.setInputs(0x81);
        m.setAnalogInput(2, 777);
    });
    ASSERT_EQ(MVReadInputs(&info_), 1);
    EXPECT_EQ(info_.inbits, 0x81);
    EXPECT_EQ(info_.ADReg2, 777);

    // The board waits in csWaitInput while inputs are 0x81, whose bit 1 is clear. Setting 0x02
    // releases it within 500 ms.
    ASSERT_EQ(MVWaitInput(0x02, 0x02, &info_), 1);
    EXPECT_EQ(info_.MStatus, csWaitInput);
    board_.withMachine([](BoardMachine& m) { m.setInputs(0x02); });
    ASSERT_TRUE(runUntil(csIdle, 500));

    ASSERT_EQ(MVSelectTool(12, &info_), 1);
    ASSERT_TRUE(runUntil(csIdle));
    EXPECT_EQ(board_.withMachine([](BoardMachine& m) { return m.tool(); }), 12);
}

TEST_F(BoardCommands, Overrides) {
    ASSERT_EQ(MVSetFeedOverride(50, &info_), 1);
    EXPECT_EQ(info_.OvrVal, 50);
    // At half feed the move of 5000 steps at 5000 steps/s takes about 2 s.
    ASSERT_EQ(MVMoveXYZABC(5000, 0, 0, 0, 0, 0, 5000, 0, 0, &info_), 1);
    // 1200 ms is well short of the roughly 2 s the half-speed move takes, so the board is still
    // executing and x is still below 5000.
    board_.advance(1200);
    ASSERT_EQ(MVGetPosition(&info_), 1);
    EXPECT_EQ(info_.MStatus, csExecute);
    EXPECT_LT(info_.Position.x, 5000);
    ASSERT_TRUE(runUntil(csIdle));
    EXPECT_EQ(info_.Position.x, 5000);
}

TEST_F(BoardCommands, ConfigurationStoreReadAndMatch) {
    TConfigData config = factoryConfig();
    config.MaxSpeed[0] = 2222;
    config.Backlash[3] = 0x1234;
    // The stored block reads back byte for byte whether the second argument is 0 or 1, yet
    // MVConfigMatch reports a match only after the store with 1.
    ASSERT_EQ(MVStoreConfig(config, 0, &info_), 1);
    TConfigData back{};
    ASSERT_EQ(MVReadConfig(&back, &info_), 1);
    EXPECT_TRUE(sameBytes(back, config));
    MVBoolean match = 1;
    ASSERT_EQ(MVConfigMatch(&match, &info_), 1);
    EXPECT_EQ(match, 0);
    ASSERT_EQ(MVStoreConfig(config, 1, &info_), 1);
    ASSERT_EQ(MVConfigMatch(&match, &info_), 1);
    EXPECT_EQ(match, 1);

    char v[4] = {};
    ASSERT_EQ(MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info_), 1);
    EXPECT_EQ(std::string(v, 4), "0049");
}

TEST_F(BoardCommands, ScanPointsArriveInBlocks) {
    board_.withMachine([](BoardMachine& m) { m.setSurface([](double, double) { return -2.0; }); });
    TScanConfig s{};
    s.ApproachVelocity = 5000;
    s.DetachVelocity = 10000;
    s.CStep = 50;
    s.RStep = 50;
    s.CCount = 20;
    s.RCount = 5; // 50 points: a block of 40 and one of 10
    s.ScanOrigZ = -1000;
    ASSERT_EQ(MVScanConfig(s, &info_), 1);
    ASSERT_EQ(MVDo3DScan(&info_), 1);
    EXPECT_EQ(info_.MStatus, csScanning);
    int points = 0;
    bool ended = false;
    // The loop is capped at 4000 steps of 50 ms, which is 200 s of machine time. A block is read
    // only when a position read reports EV_SCAN_DATA_AV.
    for (int i = 0; i < 4000 && !ended; ++i) {
        board_.advance(50);
        ASSERT_EQ(MVGetPosition(&info_), 1);
        if (info_.Event == EV_SCAN_DATA_AV) {
            std::array<TScanDataPoint, 40> block{};
            ASSERT_EQ(MVReadScanData(block.data(), 40, &info_), 1);
            for (const auto& p : block) {
                // Slots the board did not fill carry kEmptyScanSlot in x and are not counted.
                if (p.x == kEmptyScanSlot)
                    continue;
                ++points;
                // The surface at -2 gives a z of about -200 at each point.
                EXPECT_NEAR(p.z, -200, 2);
            }
        }
        ended = info_.Event == EV_END_SCAN;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(points, 50);
}

TEST_F(BoardCommands, PathRunsThroughItsPointsToTheLast) {
    // After startRunning the board advances by itself against the real clock, so the path tests
    // wait with eventually instead of calling advance.
    board_.startRunning(realClock(), 4.0);
    for (auto [x, y] : {std::pair{2000, 0}, {4000, 0}, {4000, 2000}, {0, 2000}})
        MVAddPositionToPath(x, y, 0);
    ASSERT_EQ(MVExecutePath(8000, 0.5f), 1);
    EXPECT_EQ(MVExecutePath(8000, 0.5f), 0); // one path at a time
    // The points of a running path cannot change.
    MVClearPath();
    MVAddPositionToPath(9000, 9000, 0);
    ASSERT_TRUE(eventually([&] { return !pathRunning(); }));
    ASSERT_EQ(MVGetPosition(&info_), 1);
    EXPECT_EQ(info_.MStatus, csIdle);
    // The path ends at its last point (0, 2000), not at the (9000, 9000) added after the clear.
    EXPECT_EQ(info_.Position.x, 0);
    EXPECT_EQ(info_.Position.y, 2000);

    // The run emptied the buffer: a new run goes nowhere.
    ASSERT_EQ(MVExecutePath(8000, 0.5f), 1);
    ASSERT_TRUE(eventually([&] { return !pathRunning(); }));
    ASSERT_EQ(MVGetPosition(&info_), 1);
    EXPECT_EQ(info_.Position.x, 0);
    EXPECT_EQ(info_.Position.y, 2000);
}

TEST_F(BoardCommands, PathPauseResumeAndStop) {
    board_.startRunning(realClock(), 1.0);
    for (int i = 1; i <= 20; ++i)
        MVAddPositionToPath(i * 1000, 0, 0);
    ASSERT_EQ(MVExecutePath(4000, 0.5f), 1);
    // The path counts as started once the rig's step count for axis 0 is above zero.
    ASSERT_TRUE(eventually([&] { return rig_.steps()[0] > 0; })) << "the path never got going";

    // Restart while the path runs unpaused is refused and sends nothing.
    info_.ErrNo = 1234;
    EXPECT_EQ(MVRestart(&info_), 0);
    EXPECT_EQ(info_.ErrNo, 1234);

    ASSERT_EQ(MVPause(&info_), 1);
    EXPECT_TRUE(pathRunning());
    // This holds only while the path is still running, since MVGetPathInfo returns 0 otherwise,
    // and its done count is above zero.
    ASSERT_TRUE(eventually([&] {
        MVCInfo i{};
        int32_t done = 0;
        return MVGetPathInfo(&i, &done) && done > 0;
    }));
    // The thread is suspended: the link is free for a status read. Over a
    // fifth of a second of the board's time (800 steps at the path's speed)
    // the board holds where it is and the thread sends it nothing.
    ASSERT_TRUE(test_support::statusReaches(info_, csPause, 60000));
    int32_t held = info_.Position.x;
    // The trace is marked before the 200 ms wait, so acts(from) covers only the time the board is
    // held.
    const size_t from = rig_.trace.mark();
    const double until = rig_.machineTimeMs() + 200;
    ASSERT_TRUE(eventually([&] { return rig_.machineTimeMs() >= until; }));
    ASSERT_EQ(MVGetPosition(&info_), 1);
    EXPECT_EQ(info_.Position.x, held);
    EXPECT_EQ(rig_.trace.acts(from), std::vector<std::string>{});
    // Points cannot change under a running path.
    MVClearPath();
    // The path is still running while paused, so a second execute is refused.
    EXPECT_EQ(MVExecutePath(4000, 0.5f), 0);

    ASSERT_EQ(MVRestart(&info_), 1);
    // The restart counts as taking effect once the step count passes the held position.
    ASSERT_TRUE(eventually([&] { return rig_.steps()[0] > held; })) << "the path never went on";
    ASSERT_TRUE(pathRunning());

    ASSERT_EQ(MVStop(&info_), 1);
    EXPECT_FALSE(pathRunning());
    MVCInfo pathInfo{};
    int32_t done = 0;
    EXPECT_EQ(MVGetPathInfo(&pathInfo, &done), 0);
    EXPECT_EQ(pathInfo.ErrNo, ER_PATH_NOT_RUNNING);
    ASSERT_EQ(MVGetPosition(&info_), 1);
    EXPECT_EQ(info_.MStatus, csStop);
    // The stop lands before the last point at 20000.
    EXPECT_LT(info_.Position.x, 20000);
}

TEST_F(BoardCommands, PathStopWhilePausedReleasesTheThread) {
    board_.startRunning(realClock(), 1.0);
    for (int i = 1; i <= 20; ++i)
        MVAddPositionToPath(i * 1000, 0, 0);
    ASSERT_EQ(MVExecutePath(4000, 0.5f), 1);
    ASSERT_TRUE(eventually([&] { return rig_.steps()[0] > 0; })) << "the path never got going";
    ASSERT_EQ(MVPause(&info_), 1);
    ASSERT_EQ(MVStop(&info_), 1);
    EXPECT_FALSE(pathRunning());
    // A stop after a pause may report either csStopPause or csStop; both are accepted here.
    EXPECT_TRUE(info_.MStatus == csStopPause || info_.MStatus == csStop);

    // A new path starts from an empty buffer once the old one is gone.
    ASSERT_EQ(MVReset(&info_), 1);
    MVAddPositionToPath(0, 500, 0);
    ASSERT_EQ(MVExecutePath(4000, 0.5f), 1);
    ASSERT_TRUE(eventually([&] { return !pathRunning(); }));
    ASSERT_EQ(MVGetPosition(&info_), 1);
    // Only y is checked, since the one point moves y to 500.
    EXPECT_EQ(info_.Position.y, 500);
}

TEST_F(BoardCommands, FirmwareRequestIsNotAnsweredAndTheBoardComesBack) {
    info_.ErrNo = 99;
    // The reprogram request is not answered, yet it returns 1 and clears ErrNo to ER_NONE.
    ASSERT_EQ(MVReprogramFirmware(&info_), 1);
    EXPECT_EQ(info_.ErrNo, ER_NONE);
    char v[4] = {};
    // While the board restarts, a version read times out with ER_USB_TIMEOUT. After 10000 ms of
    // machine time the board answers again.
    EXPECT_EQ(MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info_), 0); // restarting
    EXPECT_EQ(info_.ErrNo, ER_USB_TIMEOUT);
    board_.advance(10000);
    ASSERT_EQ(MVGetVersion(&v[0], &v[1], &v[2], &v[3], &info_), 1);
    EXPECT_EQ(std::string(v, 4), "0049");
}

} // namespace
