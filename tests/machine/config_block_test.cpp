/*
 * Tests BuildConfigData, which packs a ConfigSnapshot and a home delay into the board's
 * TConfigData block. Speeds and accelerations become steps, limits and home offsets are rounded to
 * steps, directions, outputs and keypad enables become bit fields, and filter values are divided
 * into bytes. Raw-byte helpers check that packed multi-byte fields sit little-endian at fixed
 * offsets. A value that does not fit must throw ConfigRangeError naming the field and axis, and a
 * profile holding that value must be refused when it is loaded.
 */
#include "machine/config_block.h"

#include "config/machine_profile.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace sparvel {
namespace {

// Copies the whole block into a byte array and indexes it, so a field is read at its exact offset
// whatever its alignment; offset must be below sizeof(TConfigData), and nothing here checks it.
uint8_t byteAt(const TConfigData& block, size_t offset) {
    uint8_t bytes[sizeof(TConfigData)];
    std::memcpy(bytes, &block, sizeof bytes);
    return bytes[offset];
}

// Builds the value from the byte at offset+3 down to the byte at offset, shifting left each time,
// so the lowest address ends up as the low byte: -2500 stored as 3C F6 FF FF yields 0xFFFFF63C,
// which the cast turns back into -2500.
int32_t int32At(const TConfigData& block, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | byteAt(block, offset + i);
    return static_cast<int32_t>(v);
}

// A configuration whose values are awkward on purpose: negative limits,
// fractional resolutions, reversed homing, values landing on .5 steps.
ConfigSnapshot oddConfig() {
    ConfigSnapshot c;
    TAxis& x = c.Axis[0];
    x.resolution = 200;
    x.MaxVelocity = 6000;
    x.Acceleration = 333;
    x.MaxLim = 300;
    x.MinLim = -12.5;
    x.HomePosition = -0.0125; // -2.5 steps: ties to -2
    x.HomeOffset = 0.0175;    // 3.5 steps: ties to 4
    x.HomeVelocity1 = 20;
    x.Backlash = 0.05;
    // In HomeDir a set bit means the normal direction: X and the untouched axes 3 to 5 set bits 0,
    // 3, 4 and 5, while reversed Y and Z leave bits 1 and 2 clear, giving 0b111001.
    x.ReverseHome = false;
    TAxis& y = c.Axis[1];
    // At half a step per unit every Y value below lands on an exact half, and the expected results
    // show each half in this configuration going to its even neighbour.
    y.resolution = 0.5;
    y.MaxVelocity = 3000;
    y.Acceleration = 5; // 2.5 steps/s²: ties to 2
    y.MaxLim = 7;       // 3.5: ties to 4
    y.MinLim = -5;      // -2.5: ties to -2
    y.ReverseHome = true;
    TAxis& z = c.Axis[2];
    z.resolution = 123.456;
    z.MaxVelocity = 1000;
    z.ReverseHome = true;
    // Both fractional values are cut, not rounded: 10.9 gives a ratio of 10 for every axis and
    // 39.9 gives a deceleration of 39.
    c.HmVelDiv = 10.9;
    c.HomeDecDist = 39.9;
    c.EnableBacklash = true;
    c.EnableModbus = true;
    c.UseADFOverride = true;
    c.EnableKeypadStart = true;
    c.EnableKeypadF2 = true;
    c.UserFilterValue = 7;
    // 1023 is the largest filter value that fits, since 1023 / 4 = 255; a value of 1024 is
    // refused.
    c.HomeFilterValue = 1023;
    c.CtrlFilterValue = -3;
    // Entry 8 selects the accelerating output as a bit: 6 gives 1 << 5 = 32, all zeros give 0, and
    // 9 would need a bit beyond a byte.
    c.OutBitsCombo = {1, 2, 0, 4, 5, 6, 7, 8, 6, 0, 0, 0, 0};
    // Emulation adds 128 to the input number, so 3 becomes 131 and 127 is the highest input that
    // still fits a byte.
    c.cbStartInput = 3;
    c.EmulateF3F5Start = true;
    c.THCZMaxVel = 55.7;
    c.THCAccel = 200;
    c.CtrlInOpt = 0x15;
    c.HomeOpt = 0x2A;
    c.HomeLImOpt = 0x07;
    c.JS1 = 123.25;
    c.JD5 = 0.1;
    return c;
}

TEST(ConfigBlock, OddConfigurationGivesTheBoardsBytes) {
    const TConfigData b = BuildConfigData(oddConfig(), 200);

    EXPECT_EQ(b.MaxSpeed[0], 20000); // 6000 / 60 x 200
    EXPECT_EQ(b.MaxSpeed[1], 25);    // 3000 / 60 x 0.5
    EXPECT_EQ(b.MaxSpeed[2], 2058);  // 1000 / 60 x 123.456 = 2057.6
    EXPECT_EQ(b.MaxAccel[0], 66600);
    EXPECT_EQ(b.MaxAccel[1], 2);
    EXPECT_EQ(b.MaxLimits[0], 60000);
    EXPECT_EQ(b.MaxLimits[1], 4);
    EXPECT_EQ(b.MinLimits[0], -2500);
    EXPECT_EQ(b.MinLimits[1], -2);
    EXPECT_EQ(b.HomePosition[0], -2);
    EXPECT_EQ(b.HomeOffset[0], 4);
    EXPECT_FLOAT_EQ(b.AxisResolution[1], 0.5f);
    EXPECT_EQ(b.AxisResolution[2], 123.456f);
    EXPECT_EQ(b.JogVel[0], 123.25f);
    EXPECT_EQ(b.JogDist[4], 0.1f);
    EXPECT_EQ(b.HomeVelocity[0], 20);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.HomeVelocityRatio[i], 10) << i;
    // Y and Z home in reverse; bits 6 and 7 stay clear.
    EXPECT_EQ(b.HomeDir, 0b111001);
    EXPECT_EQ(b.DebounceI, 1);   // 7 div 4
    EXPECT_EQ(b.DebounceH, 255); // 1023 div 4
    EXPECT_EQ(b.DebounceC, 0);   // -3 div 4 truncates toward zero
    EXPECT_EQ(b.SpindleBits, 0b1011);
    EXPECT_EQ(b.M3Bit, 1);
    EXPECT_EQ(b.M8bit, 8);
    EXPECT_EQ(b.AccelOutput, 32);
    EXPECT_EQ(b.CtrlInDir, 0x15);
    EXPECT_EQ(b.HomeInDir, 0x2A);
    EXPECT_EQ(b.HomeLim, 0x07);
    EXPECT_EQ(b.ModbusEnabled, 1);
    EXPECT_EQ(b.HomeDecel, 39);
    EXPECT_EQ(b.BacklashEnabled, 1);
    EXPECT_EQ(uint16_t{b.Backlash[0]}, 10); // 0.05 x 200
    EXPECT_EQ(b.UseADFOverride, 1);
    EXPECT_EQ(b.KeypadBits, 0b1001);
    EXPECT_EQ(b.HomeDelay, 200);
    EXPECT_EQ(b.StartInputBit, 131);
    EXPECT_EQ(int32_t{b.THCMaxVel}, 55);
    EXPECT_EQ(b.THCAccel, 200);

    // Fields the program never sets.
    EXPECT_EQ(b.HomeAxis, 0);
    EXPECT_EQ(b.HomeAtReset, 0);
    EXPECT_EQ(b.HomeIndex, 0);
    EXPECT_EQ(b.InvertPulse, 0);
    EXPECT_EQ(b.THCPauseTouch, 0);

    // The unaligned multi-byte fields, little-endian at their offsets.
    EXPECT_EQ(byteAt(b, 235), 10);
    EXPECT_EQ(byteAt(b, 236), 0);
    EXPECT_EQ(int32At(b, 254), 55);
    EXPECT_EQ(int32At(b, 72), -2500);
    EXPECT_EQ(byteAt(b, 259), 200);
}

// With every output entry zero, the spindle and accelerating-output fields are 0, but M3Bit and
// M8bit hold 255.
TEST(ConfigBlock, NoOutputsAssigned) {
    ConfigSnapshot c;
    c.OutBitsCombo.fill(0);
    const TConfigData b = BuildConfigData(c, 0);
    EXPECT_EQ(b.SpindleBits, 0);
    EXPECT_EQ(b.M3Bit, 255);
    EXPECT_EQ(b.M8bit, 255);
    EXPECT_EQ(b.AccelOutput, 0);
}

// Building is repeatable for a given snapshot and delay, and changing only the delay from 200 to
// 100 must make the blocks compare unequal.
TEST(ConfigBlock, FactoryConfigurationBuildsTheSameBlockTwice) {
    const ConfigSnapshot c;
    EXPECT_TRUE(sameConfigBlock(BuildConfigData(c, 200), BuildConfigData(c, 200)));
    EXPECT_FALSE(sameConfigBlock(BuildConfigData(c, 200), BuildConfigData(c, 100)));
}

TEST(ConfigBlock, ValuesThatDoNotFitTheirFieldStopTheBuild) {
    struct Case {
        const char* what;
        std::function<void(ConfigSnapshot&)> change;
        const char* field; // the block's field the error names
        int axis;
        // The profile's key that holds the value: it is refused before any
        // block is built (none where the settings' own fields keep it within).
        const char* profileKey = nullptr;
    };
    const Case cases[] = {
        {"filter 1024", [](ConfigSnapshot& c) { c.UserFilterValue = 1024; }, "DebounceI", -1, "Userfilter"},
        {"filter -4", [](ConfigSnapshot& c) { c.HomeFilterValue = -4; }, "DebounceH", -1, "HomeFilter"},
        {"negative backlash", [](ConfigSnapshot& c) { c.Axis[0].Backlash = -0.01; }, "Backlash", 0,
         "XBacklash"},
        {"backlash over 65535 steps",
         [](ConfigSnapshot& c) {
             // 65.536 at 1000 steps per unit is 65536 steps, one past the largest 16-bit count;
             // 65.535 passes at the end.
             c.Axis[2].resolution = 1000;
             c.Axis[2].Backlash = 65.536;
         },
         "Backlash", 2, "ZBacklash"},
        {"start input with emulation",
         [](ConfigSnapshot& c) {
             // 128 plus the 128 that emulation adds cannot fit a byte.
             c.cbStartInput = 128;
             c.EmulateF3F5Start = true;
         },
         "StartInputBit", -1},
        {"deceleration distance", [](ConfigSnapshot& c) { c.HomeDecDist = 256; }, "HomeDecel", -1,
         "HomeDecelerationDist"},
        {"negative deceleration distance", [](ConfigSnapshot& c) { c.HomeDecDist = -1; },
         "HomeDecel", -1, "HomeDecelerationDist"},
        {"track bar", [](ConfigSnapshot& c) { c.THCAccel = 256; }, "THCAccel", -1},
        {"output bit beyond a byte", [](ConfigSnapshot& c) { c.OutBitsCombo[8] = 9; },
         "AccelOutput", -1},
        {"speed beyond 32 bits", [](ConfigSnapshot& c) { c.Axis[1].MaxVelocity = 1e15; },
         "MaxSpeed", 1, "YMax Velocity"},
        {"acceleration beyond 32 bits",
         [](ConfigSnapshot& c) { c.Axis[0].Acceleration = 99999999; }, "MaxAccel", 0, "XAcceleration"},
        {"limit not a number", [](ConfigSnapshot& c) { c.Axis[3].MaxLim = std::nan(""); },
         "MaxLimits", 3, "AMax Limit"},
    };
    for (const Case& k : cases) {
        ConfigSnapshot c;
        k.change(c);
        try {
            // Reaching ADD_FAILURE means nothing was thrown; any exception other than
            // ConfigRangeError would escape and fail the test.
            BuildConfigData(c, 0);
            ADD_FAILURE() << k.what << " was built";
        } catch (const ConfigRangeError& e) {
            EXPECT_EQ(e.field(), k.field) << k.what;
            EXPECT_EQ(e.axis(), k.axis) << k.what;
        }
        if (!k.profileKey)
            continue;
        // The same value in a profile is refused at load, and what the load
        // keeps builds.
        test_support::TempFolder folder("config-block");
        // A fresh temporary folder per case keeps one case's Machines.ini from feeding the next.
        IniFile ini((folder.path() / "Machines.ini").string());
        ruWriteMachineData(ini, "M", c, 0);
        ConfigSnapshot loaded;
        ruReadMachineData(ini, "M", loaded);
        const auto refused = refusedProfileMessage(loaded);
        ASSERT_TRUE(refused) << k.what;
        EXPECT_NE(refused->find("\"" + std::string(k.profileKey) + "\""), std::string::npos)
            << *refused;
        EXPECT_NO_THROW(BuildConfigData(loaded, 0)) << k.what;
    }
    // The edges that still fit.
    ConfigSnapshot c;
    // Each value sits exactly at its field's limit: 1023 / 4 = 255, 127 + 128 = 255 and 65.535 x
    // 1000 = 65535.
    c.UserFilterValue = 1023;
    c.cbStartInput = 127;
    c.EmulateF3F5Start = true;
    c.Axis[2].resolution = 1000;
    c.Axis[2].Backlash = 65.535;
    EXPECT_NO_THROW(BuildConfigData(c, 0));
}

} // namespace
} // namespace sparvel
