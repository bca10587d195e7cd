// The machine profile's keys: what the program writes stays byte for byte what
// it has always written, and every key comes back as it went out.

#include "config/machine_profile.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sparvel {
namespace {

// A profile where nearly every value differs from its factory value, with
// numbers that show the written formats (exponent form, many digits, negative
// values) and values that the reading's fields keep as they are.
ConfigSnapshot variedProfile() {
    ConfigSnapshot s;
    for (int i = 0; i < kAxisCount; ++i) {
        TAxis& a = s.Axis[i];
        a.resolution = 1600.125 + i;
        a.MaxVelocity = 2500.5 - i;
        a.Acceleration = 120.25 + i;
        a.MinLim = -10.5 * (i + 1);
        a.MaxLim = 1234.567 + i;
        a.HomePosition = i == 0 ? 0.00001 : -3.25 * i;
        a.HomeOffset = i == 1 ? 123456789012.5 : 1.5 * i;
        a.HomeVelocity1 = 40 + i;
        a.IsRotary = i >= 3;
        a.ReverseHome = i % 2 == 1;
        a.HomeSequence = 5 - i;
        a.Backlash = 0.125 * i;
    }
    s.JS1 = 111.11, s.JS2 = 222, s.JS3 = 333.33, s.JS4 = 444, s.JS5 = 5555.55;
    s.JD1 = 0.001, s.JD2 = 0.25, s.JD3 = 2, s.JD4 = 20, s.JD5 = 200;
    s.OutputBits = {7, 6, 5, 4, 3, 2, 1, 0, -1, 2, -1, 3, -1};
    s.AccelOutputBit = 5;
    s.HomeFilterValue = 12;
    s.CtrlFilterValue = 16;
    s.UserFilterValue = 20;
    s.AxisNumber = 4;
    s.Contouring = 30;
    s.HmVelDiv = 12;
    s.MaxJogDist = 55.125;
    s.SpindleSpeedMax = 24000;
    s.EStopIT = 1, s.LIMITIT = 1, s.PauseIT = 0, s.ProbeIT = 1;
    s.HomeXIT = 1, s.HomeYIT = 0, s.HomeZIT = 1, s.HomeAIT = 1, s.HomeBIT = 0, s.HomeCIT = 1;
    s.HomeXLim = false, s.HomeYLim = true, s.HomeZLim = false;
    s.HomeALim = true, s.HomeBLim = false, s.HomeCLim = true;
    s.SensorHeight = 42.125;
    s.SensorCoordX = -100.5;
    s.SensorCoordY = 250.75;
    s.ZZeroType = 1;
    s.SpindleStartTime = 2.5;
    s.CBToolch = 2;
    s.TCZCoord = -5.5, s.TCXCoord = 10.25, s.TCYCoord = 20.125;
    s.ToolMeasureSpeed = 75.5;
    s.SensorShape = 1;
    s.SensorWidth = 12.5;
    s.SpindleWaitInput = 3;
    s.SpindleWaitInactive = true;
    s.ManualTCOutput = 2;
    s.cbAtSpeedInput = 4, s.cbZeroSpeedInput = 5;
    s.cbOrientSpindleOut = 6, s.cbOrientSpindleInput = 7;
    s.EnableModbus = true;
    s.HomeDecDist = 7;
    s.CBRememberTool = true;
    s.EnableKeypadStart = true, s.EnableKeypadZero = false;
    s.EnableKeypadF1 = true, s.EnableKeypadF2 = true;
    s.DisableToolMeasurement = true;
    TCustomButtonOptions& b = s.FCustomButton;
    b.DisableAux = {true, false, true, false, false, true, false, true};
    b.DisableM7 = true, b.DisableM8 = false, b.DisableM4 = true, b.DisableM3 = true;
    b.AuxDisRun = {false, true, false, true, true, false, true, false};
    s.MaxArcRadius = 7.25;
    s.MinArcVel = 450.5;
    s.EnableArcVelOpt = true;
    s.AAxisAlong = 2, s.BAxisAlong = 0, s.CAxisAlong = 1;
    s.EnableBacklash = true;
    s.AAxisOriginX = 1.125, s.AAxisOriginY = -2.25, s.AAxisOriginZ = 3.5;
    s.BAxisOriginX = 4, s.BAxisOriginY = 5.5, s.BAxisOriginZ = -6;
    s.CAxisOriginX = 0.001, s.CAxisOriginY = 8, s.CAxisOriginZ = 9.75;
    s.ApproachVelocity = 35;
    s.ProbeTipRadius = 1.5;
    s.DetachVelocity = 45;
    s.ScanAxis = 1;
    s.ScanAccelOvr = 15;
    s.DisableRotationA = true, s.DisableRotationB = false, s.DisableRotationC = true;
    s.AisRTCP = true, s.BisRTCP = true, s.CisRTCP = false;
    s.HomeBWithAll = true;
    s.UseADFOverride = true;
    s.cbDoorSecurity = 3;
    s.HomeDelayValue = 17;
    s.cbStartInput = 6;
    s.MacroButA = 3, s.MacroButB = -1, s.MacroButC = 99, s.MacroButD = 12;
    s.MacroSel1 = 4, s.MacroSel2 = 8;
    s.Carriage = 1;
    b.DisableMacro = {true, false, false, true};
    s.EmulateF3F5Start = true;
    b.chAskBeforeMacroButton = false;
    s.THCZMaxVel = 33;
    s.THCAccel = 120;
    s.IniJogDistValues = {0.05, 1.5, 0, 25, 1e-7};
    deriveAfterLoad(s);
    s.EnableCarriage = s.Carriage == 1;
    return s;
}

std::string goldenFile() {
    std::ifstream in(SPARVEL_CONFIG_TEST_DATA "/machine_profile_written.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MachineProfileKeys, AWrittenProfileIsByteForByteTheKnownFile) {
    test::TempFolder folder;
    {
        IniFile ini(folder.file("Machines.ini"));
        ruWriteMachineData(ini, "Shop", variedProfile(), 42);
    }
    const std::string expected = goldenFile();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(folder.read("Machines.ini"), expected);
}

TEST(MachineProfileKeys, TheVariedProfileReadsBackWhole) {
    test::TempFolder folder;
    folder.write("Machines.ini", goldenFile());
    IniFile ini(folder.file("Machines.ini"));
    ConfigSnapshot back;
    ruReadMachineData(ini, "Shop", back);
    ConfigSnapshot expected = variedProfile();
    expected.LastActiveTool = 42;
    EXPECT_EQ(back, expected);
}

} // namespace
} // namespace sparvel
