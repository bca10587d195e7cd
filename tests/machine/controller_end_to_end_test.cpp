// The controller object against the simulated board, through the controller
// library and the board folder's socket: the bytes a real board would see.
// The board's time is stepped by the controller's own waits, so a homing that
// takes seconds of machine time runs in milliseconds.

#include "simulated_controller_rig.h"

#include "controller_library/usb_link.h"
#include "machine/config_block.h"

#include <cstdlib>

namespace sparvel::test {
namespace {

using enum TControllerStatus;
namespace fs = std::filesystem;

// Board milliseconds that pass during each of the controller's 40 ms waits.
constexpr double kBoardMsPerWait = 200;

// A three-axis machine with awkward values: negative limits, a fractional
// resolution, Y homing in reverse; Z homes first, then X and Y together.
void oddMachine(ConfigSnapshot& c) {
    c.AxisNumber = 1;
    c.HmVelDiv = 5;
    c.HomeLImOpt = 0;
    auto axis = [&](int i, double res, double homePos, int seq, bool reverse) {
        TAxis& a = c.Axis[i];
        a.resolution = res;
        a.MaxVelocity = 6000;
        a.Acceleration = 1000;
        a.MaxLim = 250;
        a.MinLim = -250.25;
        a.HomeVelocity1 = 50;
        a.HomePosition = homePos;
        a.HomeOffset = 0;
        a.HomeSequence = seq;
        a.ReverseHome = reverse;
        a.Backlash = 0.05;
    };
    axis(0, 100, 0, 1, false);
    axis(1, 80.5, 10, 1, true);
    axis(2, 100, -5, 0, false);
    c.EnableBacklash = true;
    c.SpindleSpeedMax = 24000;
    c.OutBitsCombo = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0};
}

class ControllerEndToEnd : public ::testing::Test, protected SimulatedControllerRig {
protected:
    ControllerEndToEnd() : SimulatedControllerRig("ccom-e2e") {
        config_.edit(oddMachine);
        state_.HomeDelayValue = 20;
        // Every wait of the controller moves the board's time on.
        clock_.onSleep = [this](uint32_t) { board_.advance(kBoardMsPerWait); };
    }
    void SetUp() override { ASSERT_TRUE(plugIn("CCOM001")); }
    void TearDown() override { unplug(); }

    template <class F> auto onBoard(F&& f) { return board_.withMachine(std::forward<F>(f)); }
    std::vector<std::string> logTexts() const { return test_support::logTexts(log_); }
};

TEST_F(ControllerEndToEnd, ConnectsAndDropsAnUnpluggedBoard) {
    ASSERT_TRUE(com_.ConnectBoard());
    EXPECT_TRUE(state_.USBConnected);
    EXPECT_EQ(toStdString(state_.CInfo().SerialNumber), "CCOM001");
    EXPECT_TRUE(com_.IsUSBAttached());
    EXPECT_FALSE(com_.DropDetachedBoard());

    server_.reset(); // unplugged
    EXPECT_TRUE(com_.DropDetachedBoard());
    EXPECT_FALSE(state_.USBConnected);
}

TEST_F(ControllerEndToEnd, FirmwareVersion) {
    ASSERT_TRUE(com_.ConnectBoard());
    struct Case {
        const char* version;
        int32_t status;
        const char* shown;
    };
    const Case cases[] = {
        {"0049", 0, "0.049"}, {"0050", 1, "0.050"}, {"0048", -1, "0.048"}, {"0A49", -1, "0.A49"}};
    for (const Case& k : cases) {
        onBoard([&](board::BoardMachine& m) { m.setVersion(k.version); });
        int32_t status = 99;
        std::string found;
        EXPECT_TRUE(com_.CheckVersion(status, found)) << k.version;
        EXPECT_EQ(status, k.status) << k.version;
        EXPECT_EQ(found, k.shown);
    }
    // A board that no longer answers: two tries 200 ms apart, accepted without update.
    server_.reset();
    const uint32_t before = clock_.tickCountMs();
    int32_t status = 99;
    std::string found;
    EXPECT_FALSE(com_.CheckVersion(status, found));
    EXPECT_EQ(status, -1);
    EXPECT_EQ(clock_.tickCountMs() - before, 200u);
}

TEST_F(ControllerEndToEnd, ConfigurationBlockCompareStoreAndFlash) {
    ASSERT_TRUE(com_.ConnectBoard());
    EXPECT_FALSE(com_.CheckConfig()); // a board never configured
    ASSERT_TRUE(com_.StoreConfig(false));
    const TConfigData expected = BuildConfigData(*config_.snapshot(), 20);
    EXPECT_TRUE(
        sameConfigBlock(onBoard([](board::BoardMachine& m) { return m.config(); }), expected));
    EXPECT_EQ(expected.MinLimits[0], -25025);
    EXPECT_EQ(expected.MaxLimits[1], 20125);
    EXPECT_EQ(expected.HomeDir, 0b111101); // Y homes in reverse
    EXPECT_TRUE(com_.CheckConfig());
    EXPECT_TRUE(com_.CheckConfig());

    EXPECT_FALSE(com_.ConfigMatch()); // nothing in flash yet
    ASSERT_TRUE(com_.StoreConfig(true));
    EXPECT_TRUE(com_.ConfigMatch());

    config_.edit([](ConfigSnapshot& c) { c.Axis[0].MaxLim = 251; });
    EXPECT_FALSE(com_.CheckConfig());
    EXPECT_EQ(logTexts(), (std::vector<std::string>{" Salvataggio nuova configurazione.",
                                                    " Salvataggio nuova configurazione."}));
}

TEST_F(ControllerEndToEnd, HomingInSequenceGroups) {
    connectAndConfigure();
    onBoard([](board::BoardMachine& m) {
        m.setHomeSwitches(0, -3000, 3000);
        m.setHomeSwitches(1, -2000, 4000);
        m.setHomeSwitches(2, -1000, 1500);
    });
    com_.DoHome(-1);
    EXPECT_EQ(controllerHost_.homed, (std::array<bool, 6>{true, true, true, false, false, false}));
    EXPECT_FALSE(com_.USBBusy());
    const MVCInfo info = state_.CInfo();
    EXPECT_EQ(info.MStatus, csIdle);
    EXPECT_EQ(info.Position.x, 0);
    EXPECT_EQ(info.Position.y, 805);
    EXPECT_EQ(info.Position.z, -500);
}

TEST_F(ControllerEndToEnd, StopInTheMiddleOfHomingLeavesNothingHomed) {
    connectAndConfigure();
    onBoard([](board::BoardMachine& m) {
        m.setHomeSwitches(0, -3000, 3000);
        m.setHomeSwitches(1, -2000, 4000);
        m.setHomeSwitches(2, -1000, 1500);
    });
    // The operator presses Stop while X and Y search their switches.
    int pumps = 0;
    controllerHost_.onMessages = [&] {
        if (onBoard([](board::BoardMachine& m) { return m.state(); }) == csHoming && ++pumps == 8)
            com_.DoStop();
    };
    com_.DoHome(-1);
    EXPECT_EQ(controllerHost_.homed, (std::array<bool, 6>{}));
    EXPECT_FALSE(com_.USBBusy());
    EXPECT_TRUE(com_.InStop());
    EXPECT_EQ(logTexts().back(), " Stop");

    // Stop again resets the board; a new homing then completes.
    controllerHost_.onMessages = nullptr;
    com_.DoStop();
    com_.DoHome(-1);
    EXPECT_EQ(controllerHost_.homed, (std::array<bool, 6>{true, true, true, false, false, false}));
}

TEST_F(ControllerEndToEnd, JogTakesUpBacklashOnReversal) {
    // The board keeps a take-up out of the counted position, so what shows it
    // is the request and the board's acceptance.
    struct TakeUpRecorder : LibraryBoardPort {
        std::vector<std::pair<int32_t, bool>> takeUps; // X distance, accepted
        bool MVBacklashMove(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                            int32_t speed, MVCInfo* info) override {
            bool accepted = LibraryBoardPort::MVBacklashMove(x, y, z, a, b, c, speed, info);
            takeUps.emplace_back(x, accepted);
            return accepted;
        }
    } port;
    TControllerCom com{ControllerComContext{state_, config_, port, controllerHost_, log_, clock_}};
    ASSERT_TRUE(com.ConnectBoard());
    ASSERT_TRUE(com.StoreConfig(false));

    struct Step {
        int32_t distance;
        std::vector<std::pair<int32_t, bool>> takeUps; // all so far
        int32_t position;
    };
    // Backlash 0.05 mm at 100 steps/mm: 5 steps.
    const Step steps[] = {
        {1000, {{5, true}}, 1000},
        {500, {{5, true}}, 1500}, // same direction: no take-up
        {-500, {{5, true}, {-5, true}}, 1000},
        {-200, {{5, true}, {-5, true}}, 800},
        {0, {{5, true}, {-5, true}}, 800}, // ending a jog takes nothing up
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(com.JOGAxis(0, 5000, s.distance)) << s.distance;
        ASSERT_TRUE(com.WaitinPositionStopLim());
        EXPECT_EQ(port.takeUps, s.takeUps) << s.distance;
        EXPECT_EQ(state_.CInfo().Position.x, s.position) << s.distance;
    }
}

TEST_F(ControllerEndToEnd, SpindleAndOutputs) {
    connectAndConfigure();
    controllerHost_.spindleSpeed = 12000;
    controllerHost_.soverrideValue = 90;
    com_.SetSpindle(true, false);
    com_.SetMist(true);
    com_.SetAux2(true);
    ASSERT_TRUE(com_.GetUpdatePosition());
    EXPECT_TRUE(com_.CWON());
    EXPECT_FALSE(com_.CCWON());
    EXPECT_EQ(com_.Mist(), 1);
    EXPECT_TRUE(com_.Aux2On());
    EXPECT_EQ(com_.SpindleStatus(), 2);
    onBoard([](board::BoardMachine& m) {
        EXPECT_EQ(m.analogOutput(), 128);
        EXPECT_EQ(m.spindleOverride(), 90);
        EXPECT_EQ(m.status().outputs, 0b100101);
    });

    com_.SetSpindle(false, true); // the other direction switches the first off
    com_.SetMist(false);
    ASSERT_TRUE(com_.GetUpdatePosition());
    EXPECT_EQ(com_.SpindleStatus(), 3);
    EXPECT_EQ(state_.CInfo().outbits, 0b100010);

    com_.SetSpindle(false, false);
    com_.SetAux2(false);
    ASSERT_TRUE(com_.GetUpdatePosition());
    EXPECT_EQ(state_.CInfo().outbits, 0);
    EXPECT_EQ(com_.SpindleStatus(), 1);
}

TEST_F(ControllerEndToEnd, ProgressRetiresWhatTheBoardHasExecuted) {
    connectAndConfigure();
    // Ten moves of 1000 steps at 10000 steps/s, sent as the run thread sends them.
    for (int i = 1; i <= 10; ++i) {
        BoardCall call(state_);
        ASSERT_TRUE(MVMoveXYZABC(1000 * i, 0, 0, 0, 0, 0, 10000, 0, 0, call.info()));
        TSparvelCommand record;
        record.CMD = TCCommand::cmLinearF;
        record.x = 1000 * i;
        record.lref = 100 + i;
        com_.AddCMD(record);
    }
    state_.PrgProgress.set(TProgramProgress{20, 10, 0, 0});
    ASSERT_TRUE(com_.GetUpdatePosition());
    EXPECT_EQ(state_.CInfo().CMDInBuffer, 10);
    EXPECT_EQ(com_.GetProgramProgress(), 0);
    EXPECT_EQ(com_.CommandsInBuffer(), 9); // one more than the board has taken from its buffer
    EXPECT_EQ(com_.CurrentRow(), 101);

    board_.advance(900); // 200 ms a move: four done, the fifth under way
    ASSERT_TRUE(com_.GetUpdatePosition());
    const int32_t inBuffer = state_.CInfo().CMDInBuffer;
    EXPECT_EQ(inBuffer, 6);
    EXPECT_EQ(com_.GetProgramProgress(), 20); // (10 - 6) x 100 / 20
    EXPECT_EQ(com_.CommandsInBuffer(), 5);
    EXPECT_EQ(com_.CurrentRow(), 105);

    board_.advance(2000);
    ASSERT_TRUE(com_.GetUpdatePosition());
    EXPECT_EQ(com_.GetProgramProgress(), 50);
    EXPECT_EQ(com_.CommandsInBuffer(), 0);
    EXPECT_EQ(com_.CurrentRow(), 110);
}

} // namespace
} // namespace sparvel::test
