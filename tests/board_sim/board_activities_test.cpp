// Jog, homing, probing, limits, scanning, configuration and events.

#include <gtest/gtest.h>

#include <cmath>

#include "board_sim/board_machine.h"
#include "tests/board_sim/board_test_support.h"

using namespace sparvel::board;
using namespace sparvel::board::testing;

TEST(BoardJog, ContinuousJogRunsUntilDistanceZero) {
    BoardMachine m = bareMachine();
    m.jog(1, 2000, -50000);
    EXPECT_EQ(m.state(), csJogging);
    m.advance(1000);
    int32_t y = m.status().position[1];
    EXPECT_LT(y, -1500);
    EXPECT_EQ(m.status().directions & 0x02, 0);
    m.jog(1, 2000, 0);
    double took = runUntilIdle(m, 1000);
    EXPECT_GT(took, 0);
    EXPECT_GT(m.status().position[1], -2200);
}

TEST(BoardJog, JogByDistanceAndJogRefusedWhileBusy) {
    BoardMachine m = bareMachine();
    m.jog(0, 1000, 250);
    runUntilIdle(m);
    EXPECT_EQ(m.status().position[0], 250);
    EXPECT_EQ(m.status().directions & 0x01, 0x01);

    m.queue(moveTo(5000));
    m.jog(2, 1000, 100);
    EXPECT_EQ(m.state(), csExecute);
    runUntilIdle(m);
    EXPECT_EQ(m.status().position[2], 0);
    // An axis number beyond C and a zero speed do nothing.
    m.jog(6, 1000, 100);
    m.jog(0, 0, 100);
    EXPECT_EQ(m.state(), csIdle);
}

TEST(BoardHoming, SearchesTheSwitchAndTakesTheHomePosition) {
    TConfigData config = factoryConfig();
    config.HomePosition[0] = 50000;
    config.HomeOffset[0] = 300;
    BoardMachine m = bareMachine();
    m.configStore().store(config, false);
    m.setHomeSwitches(0, -60000, 20000);

    HomeCommand home{0x01, 0x01, 8000, 10, 50};
    ASSERT_EQ(m.queue(home), Acceptance::Accepted);
    EXPECT_EQ(m.state(), csHoming);
    bool sawSwitch = false;
    double took = runUntil(m, [&] {
        sawSwitch = sawSwitch || (m.homeInputs() & kHomeBit[0]);
        return m.state() != csHoming;
    });
    EXPECT_GT(took, 2500); // 20000 steps at 8000 steps/s, then the slow release
    EXPECT_TRUE(sawSwitch);
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[0], 50000);
    EXPECT_EQ(m.homeInputs() & kHomeBit[0], 0);
    // The switch now sits just past the home position, moved off by the offset.
    m.queue(moveTo(50000 + 250, 0, 0, 1000));
    runUntilIdle(m);
    EXPECT_EQ(m.homeInputs() & kHomeBit[0], 0);
    m.queue(moveTo(50000 + 350, 0, 0, 1000));
    runUntilIdle(m);
    EXPECT_NE(m.homeInputs() & kHomeBit[0], 0);
}

TEST(BoardHoming, SeveralAxesTogetherAndTheDirectionBits) {
    BoardMachine m = bareMachine();
    m.setHomeSwitches(1, -3000, 3000);
    m.setHomeSwitches(2, -2000, 2000);
    // Y towards its upper switch, Z towards its lower one.
    m.queue(HomeCommand{0x06, 0x02, 5000, 5, 0});
    runUntil(m, [&] { return m.state() != csHoming; });
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[1], factoryConfig().HomePosition[1]);
    EXPECT_EQ(m.status().position[2], factoryConfig().HomePosition[2]);
    EXPECT_NEAR(m.exactPosition()[0], 0, 0);
}

TEST(BoardHoming, ASwitchHeldFromOutsideAndOneThatNeverComes) {
    BoardMachine m = bareMachine();
    m.queue(HomeCommand{0x04, 0x00, 2000, 2, 0});
    m.advance(300);
    int32_t before = m.status().position[2];
    EXPECT_LT(before, 0);
    m.setHomeInputsActive(kHomeBit[2]);
    runUntil(
        m, [&] { return m.exactPosition()[2] > before - 1 && m.state() == csHoming; }, 2000);
    m.advance(200);
    EXPECT_EQ(m.state(), csHoming); // released only when the switch lets go
    m.setHomeInputsActive(0);
    runUntil(
        m, [&] { return m.state() != csHoming; }, 5000);
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[2], factoryConfig().HomePosition[2]);

    m.setHomeSwitches(0, 0, 0); // no switch on this axis
    m.queue(HomeCommand{0x01, 0x01, 10000, 1, 0});
    EXPECT_GT(runUntil(
                  m, [&] { return m.state() != csHoming; }, 60000),
              0);
    EXPECT_EQ(m.state(), csLimit);
}

// A stored configuration places the switches just beyond its soft limits:
// homing to the upper switch with the upper limit as home position leaves the
// whole travel between the limits free of switches.
TEST(BoardHoming, SwitchesFollowTheStoredSoftLimits) {
    TConfigData config = factoryConfig();
    config.AxisResolution[2] = 400;
    config.MinLimits[2] = -40000;
    config.MaxLimits[2] = 20000;
    config.HomePosition[2] = 20000;
    config.HomeLim = kHomeBit[2];
    BoardMachine m = bareMachine();
    m.storeConfig(config, false);
    m.advance(10);
    ASSERT_EQ(m.state(), csIdle) << "no switch at the power-on position";

    m.queue(HomeCommand{0x04, 0x04, 20000, 10, 0});
    runUntil(m, [&] { return m.state() != csHoming; }, 60000);
    ASSERT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[2], 20000);
    // Up to the limit and back down to the other one: no switch on the way.
    m.jog(2, 20000, 10000);
    runUntil(m, [&] { return m.state() != csJogging; }, 5000);
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[2], 20000);
    m.jog(2, 20000, -60000);
    runUntil(m, [&] { return m.state() != csJogging; }, 10000);
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[2], -40000);
}

TEST(BoardHoming, SpeedZeroTakesTheHomePositionInPlace) {
    BoardMachine m = bareMachine();
    m.queue(HomeCommand{0x01, 0x01, 0, 1, 0});
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[0], factoryConfig().HomePosition[0]);
}

TEST(BoardHoming, StopEndsTheHoming) {
    BoardMachine m = bareMachine();
    m.queue(HomeCommand{0x01, 0x01, 5000, 5, 0});
    m.advance(500);
    m.stop();
    EXPECT_EQ(m.state(), csStop);
    m.reset();
    EXPECT_EQ(m.state(), csIdle);
}

TEST(BoardProbe, TouchRecordsThePositionAndNoTouchIsInvalid) {
    BoardMachine m = bareMachine();
    m.setSurface([](double, double) { return -12.0; }); // mm; 100 steps/mm
    ProbeCommand probe{0, 0, -2000, 500, 0};
    ASSERT_EQ(m.queue(probe), Acceptance::Accepted);
    runUntilIdle(m);
    ProbeResult hit = m.probe();
    EXPECT_TRUE(hit.valid);
    EXPECT_NEAR(hit.position[2], -1200, 1);
    // It stops with its deceleration, at or just past the touch.
    EXPECT_LE(m.status().position[2], hit.position[2]);
    EXPECT_GT(m.status().position[2], -1220);
    EXPECT_NE(m.controlInputs() & kCtrlProbe, 0);

    // Lifted off and probing towards a point above the surface: no touch.
    m.queue(moveTo(0, 0, 0));
    m.queue(ProbeCommand{0, 0, -1000, 500, 0});
    runUntilIdle(m);
    EXPECT_FALSE(m.probe().valid);
    EXPECT_EQ(m.status().position[2], -1000);
}

TEST(BoardProbe, ProbeInputAndItsWiring) {
    TConfigData config = factoryConfig();
    config.CtrlInDir = kCtrlProbe; // normally closed
    BoardMachine m = bareMachine();
    m.configStore().store(config, false);
    EXPECT_EQ(m.controlInputs(), kCtrlProbe);
    m.queue(ProbeCommand{0, 0, -5000, 1000, 0});
    m.advance(300);
    m.setControlInputsActive(kCtrlProbe);
    EXPECT_EQ(m.controlInputs(), 0);
    runUntilIdle(m);
    EXPECT_TRUE(m.probe().valid);
    EXPECT_GT(m.probe().position[2], -400);
}

TEST(BoardLimits, SoftLimitStopsAtTheLimit) {
    TConfigData config = factoryConfig();
    config.MaxLimits[0] = 3000;
    config.SpindleBits = 0x01;
    BoardMachine m = bareMachine();
    m.configStore().store(config, false);
    m.setOutputsNow(0x01, 0x01);
    m.queue(moveTo(5000));
    m.queue(moveTo(0));
    runUntil(m, [&] { return m.state() != csExecute; });
    EXPECT_EQ(m.state(), csLimit);
    EXPECT_EQ(m.status().position[0], 3000);
    EXPECT_EQ(m.commandsInBuffer(), 0u);
    EXPECT_EQ(m.status().outputs, 0);
    m.reset();
    // Back inside is allowed; further out trips again.
    m.queue(moveTo(1000));
    runUntilIdle(m);
    m.queue(moveTo(3500));
    runUntil(m, [&] { return m.state() != csExecute; });
    EXPECT_EQ(m.state(), csLimit);
}

// Every way out of a limit an operator has: stop turns it into a stop state,
// which a reset ends; a jog away leaves it at once; a jog towards it moves
// nothing.
TEST(BoardLimits, ALimitIsLeftByStopAndResetOrByJoggingAway) {
    TConfigData config = factoryConfig();
    config.MaxLimits[0] = 3000;
    BoardMachine m = bareMachine();
    m.configStore().store(config, false);
    auto tripAtTheLimit = [&] {
        m.queue(moveTo(5000));
        runUntil(m, [&] { return m.state() != csExecute; });
        ASSERT_EQ(m.state(), csLimit);
        ASSERT_EQ(m.status().position[0], 3000);
    };

    tripAtTheLimit();
    m.stop();
    EXPECT_EQ(m.state(), csStop);
    m.stop();
    EXPECT_EQ(m.state(), csStop) << "a second stop keeps the stop state";
    m.reset();
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.queue(moveTo(1000)), Acceptance::Accepted) << "a program runs after the reset";
    runUntilIdle(m);

    tripAtTheLimit();
    m.jog(0, 1000, 500);
    m.advance(500);
    EXPECT_EQ(m.state(), csLimit) << "a jog further out is refused";
    EXPECT_EQ(m.status().position[0], 3000);
    m.jog(0, 1000, -500);
    EXPECT_EQ(m.state(), csJogging);
    runUntilIdle(m, 5000);
    EXPECT_EQ(m.status().position[0], 2500);

    // A limit from the outside world may be left in either direction.
    m.triggerLimit();
    m.jog(0, 1000, 200);
    runUntilIdle(m, 5000);
    EXPECT_EQ(m.status().position[0], 2700);
}

// A jog ends at the soft limit however far the caller asked it to go, also
// when a second jog takes over the first one (its distance reckoned from a
// position read while the axis moved).
TEST(BoardLimits, AJogStopsAtTheSoftLimitWithoutTrippingIt) {
    TConfigData config = factoryConfig();
    config.MaxLimits[1] = 4000;
    config.MinLimits[1] = -4000;
    BoardMachine m = bareMachine();
    m.configStore().store(config, false);
    m.jog(1, 8000, 4000);
    m.advance(200);
    m.jog(1, 8000, 4000);
    runUntil(m, [&] { return m.state() != csJogging; }, 5000);
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[1], 4000);
    m.jog(1, 8000, -1000000);
    runUntil(m, [&] { return m.state() != csJogging; }, 5000);
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.status().position[1], -4000);
}

TEST(BoardLimits, LimitInputEmergencyStopAndPauseInput) {
    BoardMachine m = bareMachine();
    m.queue(moveTo(10000));
    m.advance(100);
    m.setControlInputsActive(kCtrlLimit);
    m.advance(1);
    EXPECT_EQ(m.state(), csLimit);
    m.setControlInputsActive(0);
    m.reset();
    EXPECT_EQ(m.state(), csIdle);

    m.setControlInputsActive(kCtrlEStop);
    m.advance(1);
    EXPECT_EQ(m.state(), csStop);
    m.reset(); // still pressed
    EXPECT_EQ(m.state(), csStop);
    m.setControlInputsActive(0);
    m.reset();
    EXPECT_EQ(m.state(), csIdle);

    m.queue(moveTo(10000));
    m.setControlInputsActive(kCtrlPause);
    m.advance(300);
    EXPECT_EQ(m.state(), csPause);
}

TEST(BoardLimits, TestTriggeredLimit) {
    BoardMachine m = bareMachine();
    m.triggerLimit();
    EXPECT_EQ(m.state(), csLimit);
    EXPECT_EQ(m.queue(moveTo(10)), Acceptance::BufferFull);
}

TEST(BoardEvents, OnePendingEventPerRead) {
    BoardMachine m = bareMachine();
    m.pushEvent(EV_START);
    m.pushEvent(EV_ZERO_X);
    EXPECT_EQ(m.takeEvent(), EV_START);
    EXPECT_EQ(m.takeEvent(), EV_ZERO_X);
    EXPECT_EQ(m.takeEvent(), EV_NO_EVENT);
}

TEST(BoardConfig, ActiveAndFlashCopies) {
    BoardMachine m = bareMachine();
    // Never configured: the factory block, which counts as what the flash holds.
    EXPECT_TRUE(sameBytes(m.config(), factoryConfig()));
    EXPECT_TRUE(m.configStore().matches());

    TConfigData changed = factoryConfig();
    changed.MaxSpeed[0] = 1234;
    m.configStore().store(changed, false);
    EXPECT_EQ(m.config().MaxSpeed[0], 1234);
    EXPECT_FALSE(m.configStore().matches());
    m.configStore().store(changed, true);
    EXPECT_TRUE(m.configStore().matches());

    // The active copy governs the machine: X now runs at 1234 steps/s at most.
    m.queue(moveTo(1234, 0, 0, 100000));
    runUntilIdle(m);
    EXPECT_NEAR(m.nowMs(), 1000 + 1234.0 / 50000 * 1000, 5);
}

TEST(BoardConfig, PowerOnFromFlash) {
    TConfigData stored = factoryConfig();
    stored.HomeDir = 0x05;
    BoardOptions options;
    options.flash = stored;
    BoardMachine m(options);
    EXPECT_EQ(m.config().HomeDir, 0x05);
    EXPECT_TRUE(m.configStore().matches());
}

namespace {

TScanConfig smallScan() {
    TScanConfig s{};
    s.scanAxis = 0;
    s.ApproachVelocity = 2000;
    s.DetachVelocity = 5000;
    s.CStep = 100;
    s.RStep = 200;
    s.ZStep45 = 100;
    s.CCount = 10; // points at columns 0, 2, 4, 6, 8
    s.RCount = 9;  // 45 points: one full block and one of 5
    s.ScanOrigC = 1000;
    s.ScanOrigR = 2000;
    s.ScanOrigZ = -3000;
    s.MaxZ = 0;
    s.AccelOVR = 10;
    return s;
}

} // namespace

TEST(BoardScan, RasterDeliversBlocksOfFortyAndTheEndEvent) {
    BoardMachine m = bareMachine();
    // A slope: height -10 mm + x / 100 (x in mm).
    m.setSurface([](double x, double) { return -10.0 + x / 100.0; });
    m.setScanConfig(smallScan());
    m.startScan();
    EXPECT_EQ(m.state(), csScanning);
    runUntil(m, [&] { return m.state() != csScanning; });
    EXPECT_EQ(m.state(), csIdle);

    EXPECT_EQ(m.takeEvent(), EV_SCAN_DATA_AV);
    EXPECT_EQ(m.takeEvent(), EV_SCAN_DATA_AV);
    EXPECT_EQ(m.takeEvent(), EV_END_SCAN);
    EXPECT_EQ(m.takeEvent(), EV_NO_EVENT);

    ScanBlock first = m.takeScanBlock();
    ScanBlock second = m.takeScanBlock();
    // Row 0 runs forwards, row 1 backwards.
    EXPECT_EQ(first[0].x, 1000);
    EXPECT_EQ(first[0].y, 2000);
    EXPECT_EQ(first[4].x, 1800);
    EXPECT_EQ(first[5].x, 1800);
    EXPECT_EQ(first[5].y, 2200);
    for (const auto& p : first) {
        double surface = (-10.0 + p.x / 100.0 / 100.0) * 100.0;
        EXPECT_NEAR(p.z, surface, 2) << p.x;
    }
    EXPECT_EQ(second[4].y, 2000 + 8 * 200);
    EXPECT_EQ(second[5].x, kEmptyScanSlot);
    EXPECT_EQ(second[39].x, kEmptyScanSlot);
    // The probe is lifted clear at the end.
    EXPECT_EQ(m.status().position[2], 0);
}

// The board's own surface lies inside Z's travel, whatever the travel: a scan
// from the top of a 0..500 mm travel down to its bottom finds it everywhere.
TEST(BoardScan, TheBuiltInSurfaceLiesWithinTheZTravel) {
    TConfigData config = factoryConfig();
    for (int i = 0; i < 3; ++i) {
        config.AxisResolution[i] = 400;
        config.MinLimits[i] = 0;
        config.MaxLimits[i] = 200000;
    }
    BoardMachine m; // with its surface
    m.storeConfig(config, false);
    m.advance(10);
    EXPECT_EQ(m.controlInputs() & kCtrlProbe, 0) << "the power-on position is off the plate";
    TScanConfig scan = smallScan();
    scan.ScanOrigC = 8000; // 20 mm: over the plate
    scan.ScanOrigR = 8000;
    scan.ScanOrigZ = 0;
    scan.MaxZ = 80000;
    scan.ApproachVelocity = 20000;
    scan.DetachVelocity = 10000;
    m.setScanConfig(scan);
    m.startScan();
    runUntil(m, [&] { return m.state() != csScanning; });
    EXPECT_EQ(m.state(), csIdle);
    ScanBlock first = m.takeScanBlock();
    for (const auto& p : first) {
        EXPECT_GT(p.z, 0);
        EXPECT_LT(p.z, 80000);
    }
}

TEST(BoardScan, ScanAlongYAndPointsWithoutTouch) {
    BoardMachine m = bareMachine();
    // Only the half with y below 25 mm has a surface.
    m.setSurface([](double, double y) { return y < 25.0 ? -5.0 : std::nan(""); });
    TScanConfig s = smallScan();
    s.scanAxis = 1;
    s.ScanOrigC = 2000; // rows run along Y from 20 mm
    s.ScanOrigR = 0;
    s.CCount = 20; // y = 20, 22, ... 38 mm: only 20, 22, 24 touch
    s.RCount = 2;
    m.setScanConfig(s);
    m.startScan();
    runUntil(m, [&] { return m.state() != csScanning; });
    EXPECT_EQ(m.takeEvent(), EV_SCAN_DATA_AV);
    EXPECT_EQ(m.takeEvent(), EV_END_SCAN);
    ScanBlock b = m.takeScanBlock();
    int touched = 0;
    for (const auto& p : b)
        if (p.x != kEmptyScanSlot) {
            ++touched;
            EXPECT_LT(p.y, 2500);
            EXPECT_NEAR(p.z, -500, 2);
        }
    EXPECT_EQ(touched, 6);
}

TEST(BoardScan, StopEndsTheScanAndAnEmptyReadGivesEmptySlots) {
    BoardMachine m = bareMachine();
    m.setSurface([](double, double) { return -5.0; });
    m.setScanConfig(smallScan());
    m.startScan();
    m.advance(500);
    m.stop();
    EXPECT_EQ(m.state(), csStop);
    EXPECT_EQ(m.takeEvent(), EV_NO_EVENT);
    EXPECT_EQ(m.takeScanBlock()[0].x, kEmptyScanSlot);
}

TEST(BoardScan, EmptyAndHugeRasters) {
    BoardMachine m = bareMachine();
    TScanConfig s = smallScan();
    s.CCount = 0;
    m.setScanConfig(s);
    m.startScan();
    EXPECT_EQ(m.state(), csIdle);
    EXPECT_EQ(m.takeEvent(), EV_END_SCAN);

    s.CCount = 0xFFFFFFFF;
    m.setScanConfig(s);
    m.startScan();
    EXPECT_EQ(m.state(), csScanning);
    // Only an idle board starts a scan.
    m.stop();
    m.startScan();
    EXPECT_EQ(m.state(), csStop);
}
