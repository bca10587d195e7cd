// The controller object's overrides, spindle, outputs, readings and scan start.

#include "controller_test_support.h"

#include <stdexcept>

namespace sparvel::test {
namespace {

using Calls = std::vector<std::string>;

TEST_F(ControllerFixture, OverridesAreSentOnceAndOnlyWhenRaised) {
    struct Case {
        bool feedRaised, spindleRaised, adFeed, spindlePart;
        Calls calls;
        bool feedLeft, spindleLeft;
    };
    // Feed goes out only when its flag was raised and the analog input does not drive it. Spindle
    // goes out only when raised and spindlePart is true. A raised feed flag is taken even when
    // nothing is sent; the spindle flag stays raised when spindlePart is false.
    const Case cases[] = {
        {true,
         true,
         false,
         true,
         {"MVSetFeedOverride(120)", "MVSetSpindleOverride(80)"},
         false,
         false},
        {true, true, false, false, {"MVSetFeedOverride(120)"}, false, true},
        // Feed override from the analog input: the slider's value is not sent.
        {true, false, true, true, {}, false, false},
        {false, true, false, true, {"MVSetSpindleOverride(80)"}, false, false},
        {false, false, false, true, {}, false, false},
    };
    for (const Case& k : cases) {
        config.edit([&](ConfigSnapshot& c) { c.UseADFOverride = k.adFeed; });
        // The slider values stay fixed; only the flags and options vary per case.
        host.overrideValue = 120;
        host.soverrideValue = 80;
        host.overrideChanged = k.feedRaised;
        host.sOverrideChanged = k.spindleRaised;
        board.calls.clear();
        com.ProcessOverride(k.spindlePart);
        EXPECT_EQ(board.calls, k.calls);
        EXPECT_EQ(host.overrideChanged, k.feedLeft);
        EXPECT_EQ(host.sOverrideChanged, k.spindleLeft);
    }
}

TEST_F(ControllerFixture, SpindleOverrideSendsTheAnalogValueFirst) {
    config.edit([](ConfigSnapshot& c) { c.SpindleSpeedMax = 24000; });
    // 12000 of a 24000 maximum gives analog value 128. Without a raised spindle flag, nothing is
    // sent at all.
    host.spindleSpeed = 12000;
    host.soverrideValue = 90;
    com.ProcSpindleOvr();
    EXPECT_TRUE(board.calls.empty());

    host.sOverrideChanged = true;
    com.ProcSpindleOvr();
    EXPECT_EQ(board.calls, (Calls{"MVSetDAC(128)", "MVSetSpindleOverride(90)"}));
    EXPECT_FALSE(host.sOverrideChanged);

    board.calls.clear();
    // When disconnected, the flag is still taken, so this change is not sent later either.
    state.USBConnected = false;
    host.sOverrideChanged = true;
    com.ProcSpindleOvr();
    EXPECT_TRUE(board.calls.empty());
    EXPECT_FALSE(host.sOverrideChanged);
}

TEST_F(ControllerFixture, SpindleAnalogValue) {
    config.edit([](ConfigSnapshot& c) { c.SpindleSpeedMax = 24000; });
    // Value = speed / SpindleSpeedMax × 255, rounded and held within 0..255. For example, 94.2 /
    // 24000 × 255 ≈ 1.0 gives 1, and 30000 gives 318.75, held at 255.
    const std::pair<float, int> cases[] = {
        {12000, 128}, // 127.5 rounds to even
        {24000, 255}, {30000, 255}, {0, 0},
        {94.2f, 1},   {-500, 0}, // never a large output from a negative speed
    };
    for (auto [speed, value] : cases)
        EXPECT_EQ(com.CalculateSpindleSpeed(speed), value) << speed;
}

TEST_F(ControllerFixture, SpindleOutputs) {
    struct Case {
        int cwIndex, ccwIndex;
        bool cw, ccw;
        Calls outputs;
    };
    // OutBitsCombo[0] and [1] name the CW and CCW outputs. Output n is bit 1 << (n − 1), and 0
    // adds no bit. The mask covers both outputs, and the bits hold the one switched on, CW when
    // both are asked. A negative index, or both indices 0, sends no output call.
    const Case cases[] = {
        {1, 2, true, false, {"MVSetOutputsI(1,3)"}},
        {1, 2, false, true, {"MVSetOutputsI(2,3)"}},
        {1, 2, true, true, {"MVSetOutputsI(1,3)"}},
        {1, 2, false, false, {"MVSetOutputsI(0,3)"}},
        {0, 0, false, false, {}},
        {0, 3, false, false, {"MVSetOutputsI(0,4)"}},
        {0, 3, true, false, {"MVSetOutputsI(0,4)"}},
        {-1, 3, true, false, {}},
        // Both directions on one output: the mask is that output, not the next one.
        {1, 1, true, false, {"MVSetOutputsI(1,1)"}},
    };
    for (const Case& k : cases) {
        config.edit([&](ConfigSnapshot& c) {
            c.OutBitsCombo[0] = k.cwIndex;
            c.OutBitsCombo[1] = k.ccwIndex;
        });
        board.calls.clear();
        com.SetSpindle(k.cw, k.ccw);
        EXPECT_EQ(board.callsOf("MVSetOutputsI"), k.outputs) << k.cwIndex << k.ccwIndex;
        // Switching on sends the analog value and the override before the output.
        if (k.cw || k.ccw) {
            ASSERT_GE(board.calls.size(), 2u);
            EXPECT_EQ(board.calls[0].rfind("MVSetDAC", 0), 0u);
            EXPECT_EQ(board.calls[1].rfind("MVSetSpindleOverride", 0), 0u);
        }
    }
}

TEST_F(ControllerFixture, SwitchedOutputs) {
    // By the masks the cases expect, entry 3 drives mist (bit 4), then flood, aux 1 to aux 4
    // follow. Aux 5, aux 6, aux 7 and aux 8 take 0, 3, −1 and 2. A 0 still sends an empty mask; −1
    // sends nothing.
    config.edit(
        [](ConfigSnapshot& c) { c.OutBitsCombo = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 3, -1, 2}; });
    struct Case {
        std::function<void()> call;
        Calls calls;
    };
    const Case cases[] = {
        {[&] { com.SetMist(true); }, {"MVSetOutputsI(4,4)"}},
        {[&] { com.SetMist(false); }, {"MVSetOutputsI(0,4)"}},
        {[&] { com.SetFlood(true); }, {"MVSetOutputsI(8,8)"}},
        {[&] { com.SetAux1(true); }, {"MVSetOutputsI(16,16)"}},
        {[&] { com.SetAux4(false); }, {"MVSetOutputsI(0,128)"}},
        {[&] { com.SetAux5(true); }, {"MVSetOutputsI(0,0)"}}, // "None"
        {[&] { com.SetAux6(true); }, {"MVSetOutputsI(4,4)"}},
        {[&] { com.SetAux7(true); }, {}}, // no selection
        {[&] { com.SetAux8(true); }, {"MVSetOutputsI(2,2)"}},
    };
    for (const Case& k : cases) {
        board.calls.clear();
        k.call();
        EXPECT_EQ(board.calls, k.calls);
    }
    // Without a board, neither switched outputs nor the spindle send anything.
    state.USBConnected = false;
    board.calls.clear();
    com.SetMist(true);
    com.SetAux1(true);
    com.SetSpindle(true, false);
    EXPECT_TRUE(board.calls.empty());
}

TEST_F(ControllerFixture, OutputStatesComeFromTheLastStatus) {
    config.edit(
        [](ConfigSnapshot& c) { c.OutBitsCombo = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0}; });
    MVCInfo info{};
    // Bits count from 0 here, so output n of the table is bit n − 1, e.g. CCW's output 2 is bit 1.
    // Every state below is decoded from the stored status without a board read.
    info.outbits = 0b00011010; // outputs 1, 3, 4: CCW, flood, aux 1
    state.setCInfo(info);
    EXPECT_FALSE(com.CWON());
    EXPECT_TRUE(com.CCWON());
    EXPECT_EQ(com.Mist(), 0);
    EXPECT_EQ(com.Flood(), 1);
    EXPECT_TRUE(com.Aux1On());
    EXPECT_FALSE(com.Aux2On());
    EXPECT_FALSE(com.Aux5On()); // "None"
    // 3 with CCW on, 2 with CW on (also when both are on), 1 with neither.
    EXPECT_EQ(com.SpindleStatus(), 3);
    info.outbits = 0b11;
    state.setCInfo(info);
    EXPECT_EQ(com.SpindleStatus(), 2);
    info.outbits = 0;
    state.setCInfo(info);
    EXPECT_EQ(com.SpindleStatus(), 1);
    EXPECT_TRUE(board.calls.empty());
}

TEST_F(ControllerFixture, ReadingsAndTorchHeightControl) {
    // ReadInputs copies the board's inputs into the shared status; ReadSpindleVal writes the
    // board's two values into its arguments.
    com.ReadInputs();
    EXPECT_EQ(state.CInfo().inbits, 0x5A);
    uint8_t dac = 1, sov = 2;
    com.ReadSpindleVal(dac, sov);
    EXPECT_EQ(dac, 77);
    EXPECT_EQ(sov, 88);
    com.SetTHC(true);
    // GetUpdatePosition checks that the board is attached before reading the position. Detached,
    // it stops after MVGetUSBController and gives false.
    EXPECT_TRUE(com.GetUpdatePosition());
    board.attached = false;
    EXPECT_FALSE(com.GetUpdatePosition());
    EXPECT_EQ(board.calls,
              (Calls{"MVReadInputs()", "MVGetSpindleValues()", "MVSetTHC(1)",
                     "MVGetUSBController()", "MVGetPosition()", "MVGetUSBController()"}));

    MVCInfo info{};
    info.THCEnabled = 1;
    state.setCInfo(info);
    // THCIsEnabled is answered from the stored status.
    EXPECT_TRUE(com.THCIsEnabled());

    state.USBConnected = false;
    board.calls.clear();
    dac = 1;
    com.ReadInputs();
    com.ReadSpindleVal(dac, sov);
    com.SetTHC(false);
    EXPECT_FALSE(com.GetUpdatePosition());
    // Without a board, the arguments of ReadSpindleVal are left as they were.
    EXPECT_EQ(dac, 1);
    EXPECT_TRUE(board.calls.empty());
}

// The fields of the packed block in order, copied out (a packed field cannot be
// bound to a reference).
std::array<int64_t, 13> scanFields(const TScanConfig& s) {
    // Each field is widened to int64_t, so all thirteen compare as one array.
    return {s.scanAxis, s.ApproachVelocity, s.DetachVelocity, s.CStep,     s.RStep,     s.ZStep45,
            s.CCount,   s.RCount,           s.ScanOrigC,      s.ScanOrigR, s.ScanOrigZ, s.MaxZ,
            s.AccelOVR};
}

TEST_F(ControllerFixture, ScanStartSwapsRowsAndColumnsForTheSecondAxis) {
    config.edit([](ConfigSnapshot& c) { c.ScanAccelOvr = 15; });
    for (uint8_t axis : {0, 1}) {
        board.calls.clear();
        // Arguments are axis, approach 11, detach 12, then C, R and Z origins −100, −200 and 300,
        // maximum Z −40, C, R and Z45 steps 5, 6 and 7, and C and R counts 8 and 9. AccelOVR comes
        // from ScanAccelOvr. For axis 1, the C and R step, count and origin trade places.
        com.Start3DScan(axis, 11, 12, -100, -200, 300, -40, 5, 6, 7, 8, 9);
        EXPECT_EQ(board.calls, (Calls{"MVScanConfig()", "MVDo3DScan()"}));
        const bool swap = axis != 0;
        const std::array<int64_t, 13> expected = {axis,
                                                  11,
                                                  12,
                                                  swap ? 6 : 5,
                                                  swap ? 5 : 6,
                                                  7,
                                                  swap ? 9 : 8,
                                                  swap ? 8 : 9,
                                                  swap ? -200 : -100,
                                                  swap ? -100 : -200,
                                                  300,
                                                  -40,
                                                  15};
        EXPECT_EQ(scanFields(board.lastScan), expected);
    }
    board.calls.clear();
    // A negative step or velocity throws std::range_error before anything reaches the board.
    EXPECT_THROW(com.Start3DScan(0, 11, 12, 0, 0, 0, 0, 5, -6, 7, 8, 9), std::range_error);
    EXPECT_THROW(com.Start3DScan(0, -1, 12, 0, 0, 0, 0, 5, 6, 7, 8, 9), std::range_error);
    EXPECT_TRUE(board.calls.empty());
}

TEST_F(ControllerFixture, ScanPointsReachTheSharedTable) {
    // Forty points are read into the shared table. The fake gives point i as (i, 2i, 3i), so point
    // 39 has z 117 and entries from 40 on keep 0.
    EXPECT_TRUE(com.ReadScanData());
    EXPECT_EQ(board.calls, (Calls{"MVReadScanData(40)"}));
    auto points = state.ScanDataPoints.get();
    EXPECT_EQ(points[39].z, 117);
    EXPECT_EQ(points[40].x, 0);

    board.scanAnswers = false;
    state.ScanDataPoints.update([](auto& p) { p[0].x = 555; });
    // A failed read leaves the table as it was.
    EXPECT_FALSE(com.ReadScanData());
    EXPECT_EQ(state.ScanDataPoints.get()[0].x, 555);
}

} // namespace
} // namespace sparvel::test
