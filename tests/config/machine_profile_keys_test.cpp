// The machine profile's keys: what the program writes stays byte for byte what
// it has always written, and every key comes back as it went out.

#include "config/configuration_store.h"
#include "config/machine_profile.h"
#include "config/machine_profile_keys.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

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
        a.HomeOffset = i == 1 ? 1234567.5 : 1.5 * i;
        a.HomeVelocity1 = 40 + i;
        a.IsRotary = i >= 3;
        a.ReverseHome = i % 2 == 1;
        a.HomeSequence = 5 - i;
        a.Backlash = 0.125 * i;
    }
    s.JS1 = 111.11, s.JS2 = 222, s.JS3 = 333.33, s.JS4 = 444, s.JS5 = 5555.55;
    s.JD1 = 0.001, s.JD2 = 0.25, s.JD3 = 2, s.JD4 = 20, s.JD5 = 200;
    s.OutputBits = {7, 6, 5, 4, 3, 2, 1, 0, 5, 2, -1, 3, -1};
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
    s.toolChangeMode = 2;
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
    s.rememberTool = true;
    s.EnableKeypadStart = true, s.EnableKeypadZero = false;
    s.EnableKeypadF1 = true, s.EnableKeypadF2 = true;
    s.DisableToolMeasurement = true;
    TCustomButtonOptions& b = s.customButtons;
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
    // Nothing in it that the board cannot take.
    EXPECT_FALSE(refusedProfileMessage(back));
}

// A value for one key that differs from its factory value and that reading
// keeps as it is.
double anotherValue(const ProfileKey& k) {
    using Kind = ProfileKey::Kind;
    switch (k.kind) {
    case Kind::Real:
    case Kind::Number:
    case Kind::WholeNumber:
        return k.fallback + 1;
    case Kind::Choice:
        return static_cast<int>(k.fallback + 1) % k.choice.count;
    case Kind::TrackBar:
        return k.fallback == k.trackBar.minimum ? k.trackBar.maximum : k.trackBar.minimum;
    case Kind::Flag:
    case Kind::HomeDirection:
        return k.fallback != 0 ? 0 : 1;
    case Kind::Integer:
        return k.fallback - 7;
    case Kind::Output:
        return k.fallback < 7 ? k.fallback + 1 : 0;
    case Kind::Byte:
        return 17;
    case Kind::ActiveTool:
    case Kind::AlwaysZero:
        break;
    }
    return k.fallback;
}

// Each key, changed alone, reaches the file under its own name and comes back
// into its own setting; no two keys share a setting.
TEST(MachineProfileKeys, EveryKeyMakesTheRoundTripAlone) {
    ConfigSnapshot probe;
    std::set<const void*> settings;
    for (const ProfileKey& k : machineProfileKeys()) {
        ConfigSnapshot expected;
        // "CurrentTool" is written from the tool active at the write.
        expected.LastActiveTool = 42;
        if (k.kind != ProfileKey::Kind::ActiveTool && k.kind != ProfileKey::Kind::AlwaysZero) {
            const void* setting = std::visit(
                [](auto p) -> const void* {
                    if constexpr (std::is_same_v<decltype(p), std::monostate>)
                        return nullptr;
                    else
                        return p;
                },
                k.slot(probe, k.index));
            EXPECT_TRUE(setting && settings.insert(setting).second) << k.key;
            k.setIn(expected, anotherValue(k));
        }
        expected.EnableCarriage = expected.Carriage == 1;
        deriveAfterLoad(expected);

        test::TempFolder folder;
        {
            IniFile ini(folder.file("Machines.ini"));
            ruWriteMachineData(ini, "M", expected, 42);
        }
        IniFile ini(folder.file("Machines.ini"));
        EXPECT_TRUE(ini.ValueExists("M", k.key)) << k.key;
        ConfigSnapshot back;
        ruReadMachineData(ini, "M", back);
        EXPECT_EQ(back, expected) << k.key;
        EXPECT_TRUE(back.refusedProfileKeys.empty()) << k.key;
    }
}

// A profile edited by hand to values the board cannot take: they never reach
// the settings, the operator is told which, and saving the settings (as the
// close does) leaves the file as the operator left it.
class RefusedProfile : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::string handEdited;

    void SetUp() override {
        {
            IniFile ini(folder.file("Machines.ini"));
            ruWriteMachineData(ini, "Shop", variedProfile(), 0);
        }
        handEdited = folder.read("Machines.ini");
        for (auto [from, to] : {std::pair{"\nXMax Velocity=2500.5\n", "\nXMax Velocity=0\n"},
                                {"\nYAcceleration=121.25\n", "\nYAcceleration=-5\n"},
                                {"\nZResolution=1602.125\n", "\nZResolution=0\n"},
                                {"\nAMin Limit=-42\n", "\nAMin Limit=2000\n"},
                                {"\nJOGSpeed2=222\n", "\nJOGSpeed2=-1\n"}}) {
            size_t at = handEdited.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            handEdited.replace(at, std::string_view(from).size(), to);
        }
        folder.write("Machines.ini", handEdited);
    }
};

TEST_F(RefusedProfile, TheValuesAreRefusedByKeyAndTheFileStaysAsItWas) {
    ConfigurationStore config(folder.path());
    config.edit([](ConfigSnapshot& s) { s.CurrentMachine = "Shop"; });
    config.ReadMachineData();
    auto s = config.snapshot();

    std::vector<std::string> keys;
    for (const RefusedProfileKey& r : s->refusedProfileKeys)
        keys.push_back(r.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"XMax Velocity", "YAcceleration", "ZResolution",
                                              "JOGSpeed2", "AMin Limit", "AMax Limit"}));
    // Factory values stand in: nothing the board cannot take is held.
    EXPECT_EQ(s->Axis[0].MaxVelocity, 3000);
    EXPECT_EQ(s->Axis[1].Acceleration, 333);
    EXPECT_EQ(s->Axis[2].resolution, 400);
    EXPECT_EQ(s->Axis[3].MinLim, 0);
    EXPECT_EQ(s->Axis[3].MaxLim, 500);
    EXPECT_EQ(s->JS2, 750);
    EXPECT_EQ(s->Axis[0].resolution, 1600.125); // the rest as the file has it

    const std::optional<std::string> message = refusedProfileMessage(*s);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("\"Shop\""), std::string::npos) << *message;
    for (const std::string& key : keys)
        EXPECT_NE(message->find("\"" + key + "\""), std::string::npos) << key;

    config.WriteMachineData(0);
    EXPECT_EQ(folder.read("Machines.ini"), handEdited);
}

TEST_F(RefusedProfile, AValueTheOperatorSetsIsWrittenAndTheOthersStay) {
    ConfigurationStore config(folder.path());
    config.edit([](ConfigSnapshot& s) { s.CurrentMachine = "Shop"; });
    config.ReadMachineData();
    config.edit([](ConfigSnapshot& s) { s.Axis[0].MaxVelocity = 1200; });
    config.WriteMachineData(0);

    std::string expected = handEdited;
    expected.replace(expected.find("\nXMax Velocity=0\n"), 17, "\nXMax Velocity=1200\n");
    EXPECT_EQ(folder.read("Machines.ini"), expected);

    config.ReadMachineData();
    EXPECT_EQ(config.snapshot()->Axis[0].MaxVelocity, 1200);
    EXPECT_EQ(config.snapshot()->refusedProfileKeys.size(), 5u);
}

// Values that are numbers but that the board's configuration block cannot
// hold (steps beyond 32 bits, a backlash beyond 16, a filter beyond its
// byte), and texts that are no number at all, are refused at load like a
// resolution of 0: the key named, its factory value in its place. Where a
// value would not fit even at its factory value, the resolution is named.
TEST(MachineProfileKeys, WhatTheConfigurationBlockCannotHoldIsRefusedByKey) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {{{"XResolution", "1e12"}}, {"XResolution"}},
        {{{"XMax Velocity", "1e30"}}, {"XMax Velocity"}},
        {{{"YMin Limit", "-1e20"}, {"YMax Limit", "1e20"}}, {"YMax Limit", "YMin Limit"}},
        {{{"XResolution", "1e12"}, {"XMax Velocity", "1e30"}}, {"XResolution", "XMax Velocity"}},
        {{{"ZAcceleration", "1e400"}}, {"ZAcceleration"}},
        {{{"AHome offset", "nan"}}, {"AHome offset"}},
        {{{"JOGDist3", "1e400"}}, {"JOGDist3"}},
        // A whole number whose text is no integer.
        {{{"Home velocity divider", "1e30"}}, {"Home velocity divider"}},
        {{{"THCZMaxVel", "12.5"}}, {"THCZMaxVel"}},
        {{{"BBacklash", "200"}, {"CBacklash", "-1"}}, {"BBacklash", "CBacklash"}},
        {{{"XHome velocity 1", "1e10"}}, {"XHome velocity 1"}},
        {{{"Userfilter", "5000"}}, {"Userfilter"}},
        {{{"HomeDecelerationDist", "300"}}, {"HomeDecelerationDist"}},
        // Within every field: nothing to say, also where the factory values
        // would not fit with this resolution.
        {{{"XResolution", "4000000"}, {"XMax Limit", "500"}, {"XBacklash", "0.01"}}, {}},
        {{{"YResolution", "10000000"}, {"YMax Limit", "100"}, {"YAcceleration", "100"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.front().first + "=" + c.values.front().second);
        test::TempFolder folder;
        {
            // Every other key missing: its factory value.
            IniFile ini(folder.file("Machines.ini"));
            for (const auto& [key, text] : c.values)
                ini.WriteString("Shop", key, text);
        }
        ConfigurationStore config(folder.path());
        config.edit([](ConfigSnapshot& s) { s.CurrentMachine = "Shop"; });
        config.ReadMachineData();
        const auto s = config.snapshot();
        std::vector<std::string> keys;
        for (const RefusedProfileKey& r : s->refusedProfileKeys)
            keys.push_back(r.key);
        EXPECT_EQ(keys, c.refused);
        for (const ProfileKey& k : machineProfileKeys())
            if (std::find(keys.begin(), keys.end(), k.key) != keys.end())
                EXPECT_EQ(k.valueIn(*s), k.fallback) << k.key;
        const auto message = refusedProfileMessage(*s);
        ASSERT_EQ(message.has_value(), !c.refused.empty());
        for (const std::string& key : c.refused)
            EXPECT_NE(message->find("\"" + key + "\""), std::string::npos) << *message;
        // Nor does saving write the stand-ins over what the operator wrote.
        config.WriteMachineData(0);
        IniFile saved(folder.file("Machines.ini"));
        for (const auto& [key, text] : c.values)
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                EXPECT_EQ(saved.ReadString("Shop", key, ""), text) << key;
    }
}

} // namespace
} // namespace sparvel
