#include "machine_profile.h"

#include "setting_fields.h"

#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace sparvel {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return fold(x) == fold(y);
    });
}

// Reads keys of one profile section the way each control takes its value.
class ProfileReader {
public:
    ProfileReader(const IniFile& ini, std::string_view section) : ini_(ini), section_(section) {}

    double number(std::string_view key, NumberField field, double fallback) const {
        return field.load(ini_.ReadFloat(section_, key, fallback));
    }
    // An integer key shown in a numeric field.
    double integerNumber(std::string_view key, NumberField field, int64_t fallback) const {
        return field.load(static_cast<double>(ini_.ReadInteger(section_, key, fallback)));
    }
    int choice(std::string_view key, ChoiceField field, int fallback) const {
        return field.withFallback(fallback).load(ini_.ReadInteger(section_, key, fallback));
    }
    int trackBar(std::string_view key, TrackBarField field, int fallback) const {
        if (!ini_.ValueExists(section_, key))
            return fallback;
        return field.load(ini_.ReadInteger(section_, key, fallback));
    }
    bool flag(std::string_view key, bool fallback) const {
        return ini_.ReadBool(section_, key, fallback);
    }
    int64_t integer(std::string_view key, int64_t fallback) const {
        return ini_.ReadInteger(section_, key, fallback);
    }
    double real(std::string_view key, double fallback) const {
        return ini_.ReadFloat(section_, key, fallback);
    }
    // A field holding an output number 0..7, or -1 for none.
    int32_t output(std::string_view key, int32_t fallback) const {
        int64_t v = ini_.ReadInteger(section_, key, fallback);
        return (v >= -1 && v <= 7) ? static_cast<int32_t>(v) : -1;
    }
    int32_t int32(std::string_view key, int32_t fallback) const {
        int64_t v = ini_.ReadInteger(section_, key, fallback);
        return (v >= INT32_MIN && v <= INT32_MAX) ? static_cast<int32_t>(v) : fallback;
    }

private:
    const IniFile& ini_;
    std::string_view section_;
};

class ProfileWriter {
public:
    ProfileWriter(IniFile& ini, std::string_view section) : ini_(ini), section_(section) {}
    void real(std::string_view key, double value) { ini_.WriteFloat(section_, key, value); }
    void integer(std::string_view key, int64_t value) { ini_.WriteInteger(section_, key, value); }
    void flag(std::string_view key, bool value) { ini_.WriteBool(section_, key, value); }

private:
    IniFile& ini_;
    std::string_view section_;
};

// Steps per unit and acceleration are multiplied into and divided out of step
// counts everywhere: a value that is zero, negative or not a number takes the
// factory value, so that it never reaches a conversion to steps.
double perUnit(double value, double factory) {
    return std::isfinite(value) && value > 0 ? value : factory;
}

std::string key(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}

std::string axisKey(std::string_view name, std::string_view suffix) {
    return std::string(name) + std::string(suffix);
}

const std::array<std::string_view, kAxisCount> kHomeITKeys = {"HomeXIT", "HomeYIT", "HomeZIT",
                                                              "HomeAIT", "HomeBIT", "HomeCIT"};
const std::array<std::string_view, kAxisCount> kHomeLimKeys = {"HomeXLim", "HomeYLim", "HomeZLim",
                                                               "HomeALim", "HomeBLim", "HomeCLim"};
const std::array<std::string_view, 4> kMacroLetters = {"A", "B", "C", "D"};

int32_t& macroBut(ConfigSnapshot& s, int i) {
    std::array<int32_t*, 4> all = {&s.MacroButA, &s.MacroButB, &s.MacroButC, &s.MacroButD};
    return *all[i];
}

int32_t macroBut(const ConfigSnapshot& s, int i) {
    return macroBut(const_cast<ConfigSnapshot&>(s), i);
}

} // namespace

void ruReadAxis(const IniFile& machines, std::string_view section, ConfigSnapshot& s) {
    ProfileReader r(machines, section);
    const auto factory = factoryAxes();
    for (int i = 0; i < kAxisCount; ++i) {
        TAxis& a = s.Axis[i];
        a.Name = std::string(axisNames[i]);
        a.resolution = perUnit(r.real(axisKey(a.Name, "Resolution"), 400), factory[i].resolution);
        a.MaxVelocity = r.real(axisKey(a.Name, "Max Velocity"), 3000);
        a.Acceleration =
            perUnit(r.real(axisKey(a.Name, "Acceleration"), 333), factory[i].Acceleration);
        a.MinLim = r.real(axisKey(a.Name, "Min Limit"), 0);
        a.MaxLim = r.real(axisKey(a.Name, "Max Limit"), 500);
        a.HomePosition = r.real(axisKey(a.Name, "Home Position"), 0);
        a.IsRotary = r.flag(axisKey(a.Name, "Rotary"), false);
        a.ReverseHome = r.integer(axisKey(a.Name, "Home direction"), 1) < 0;
        a.HomeOffset = r.real(axisKey(a.Name, "Home Offset"), 0);
        a.HomeVelocity1 = r.real(axisKey(a.Name, "Home velocity 1"), 20);
        a.HomeSequence = r.int32(axisKey(a.Name, "Home sequence"), 0);
        a.Backlash = r.real(axisKey(a.Name, "Backlash"), 0);
    }
}

void ruReadJogData(const IniFile& machines, std::string_view section, ConfigSnapshot& s) {
    ProfileReader r(machines, section);
    constexpr std::array<double, 5> speeds = {500, 750, 1000, 1500, 2000};
    constexpr std::array<double, 5> distances = {0.1, 0.5, 1, 10, 100};
    for (int n = 0; n < 5; ++n)
        s.*ConfigSnapshot::jogSpeeds()[n] =
            r.number(key("JOGSpeed", n + 1), fields::JogSpeed, speeds[n]);
    for (int n = 0; n < 5; ++n)
        s.*ConfigSnapshot::jogDistances()[n] =
            r.number(key("JOGDist", n + 1), fields::JogDistance, distances[n]);
}

void ruReadMachineData(const IniFile& machines, std::string_view section, ConfigSnapshot& s) {
    using namespace fields;
    ProfileReader r(machines, section);
    s.AxisNumber = r.choice("AxisSystem", AxisNumber, 1);
    s.Contouring = r.number("Contouring", Contouring, 25);
    s.HmVelDiv = r.integerNumber("Home velocity divider", HmVelDiv, 10);
    // Outputs 8 and above do not exist: those functions start unassigned.
    for (int n = 0; n < kOutputFunctions; ++n)
        s.OutputBits[n] = r.output(key("OutputBit", n), n <= 7 ? n : -1);
    s.AccelOutputBit = r.output("AccelOutputBit", -1);
    s.HomeFilterValue = r.int32("HomeFilter", 32);
    s.CtrlFilterValue = r.int32("CtrlFilter", 32);
    s.UserFilterValue = r.int32("UserFilter", 48);
    s.MaxJogDist = r.number("MaxJogDist", MaxJogDist, 100);
    s.EStopIT = r.choice("EStopIT", ContactType, 0);
    s.LIMITIT = r.choice("LimitIT", ContactType, 0);
    s.PauseIT = r.choice("PauseIT", ContactType, 0);
    s.ProbeIT = r.choice("ProbeIT", ContactType, 0);
    for (int i = 0; i < kAxisCount; ++i)
        s.*ConfigSnapshot::homeContactTypes()[i] = r.choice(kHomeITKeys[i], ContactType, 0);
    for (int i = 0; i < kAxisCount; ++i)
        s.*ConfigSnapshot::homeIsLimit()[i] = r.flag(kHomeLimKeys[i], i < 3);
    s.SensorHeight = r.number("SensorHeight", SensorDimension, 0);
    s.SensorCoordX = r.number("SensorCoordX", SensorCoord, 0);
    s.SensorCoordY = r.number("SensorCoordY", SensorCoord, 0);
    s.ZZeroType = r.choice("ZZeroType", ZZeroType, 0);
    s.SpindleStartTime = r.number("SpindleStartTime", SpindleStartTime, 3);
    s.CBToolch = r.choice("ToolchangeType", CBToolch, 0);
    s.TCZCoord = r.number("ZAxisTChangePos", TCCoord, 0);
    s.TCXCoord = r.number("XAxisTChangePos", TCCoord, 0);
    s.TCYCoord = r.number("YAxisTChangePos", TCCoord, 0);
    s.ToolMeasureSpeed = r.number("ToolMeasureSpeed", ToolMeasureSpeed, 100);
    s.SensorShape = r.choice("SensorShape", SensorShape, 0);
    s.SensorWidth = r.number("SensorWidth", SensorDimension, 30);
    s.SpindleWaitInput = r.choice("SpindleWaitInput", SpindleWaitInput, 0);
    s.SpindleWaitInactive = r.flag("SpindleWaitInactive", false);
    s.ManualTCOutput = r.choice("ManualTCOutput", ManualTCOutput, 0);
    s.cbZeroSpeedInput = r.choice("ZeroSpeedInput", InputChoice, 0);
    s.cbAtSpeedInput = r.choice("AtSpeedInput", InputChoice, 0);
    s.cbOrientSpindleOut = r.choice("OrientSpindleOutput", OutputChoice, 0);
    s.cbOrientSpindleInput = r.choice("OrientSpindleInput", InputChoice, 0);
    s.EnableModbus = r.flag("EnableModbus", false);
    s.HomeDecDist = r.integerNumber("HomeDecelerationDist", HomeDecDist, 1);
    s.CBRememberTool = r.flag("RememberLastTool", false);
    s.EnableKeypadStart = r.flag("EnableKeypadStart", false);
    s.EnableKeypadZero = r.flag("EnableKeypadZero", false);
    s.EnableKeypadF1 = r.flag("EnableKeypadF1", false);
    s.EnableKeypadF2 = r.flag("EnableKeypadF2", false);
    s.DisableToolMeasurement = r.flag("DisableToolMeasurement", false);
    s.LastActiveTool = r.int32("CurrentTool", 0);
    TCustomButtonOptions& b = s.FCustomButton;
    for (int n = 0; n < 8; ++n)
        b.DisableAux[n] = r.flag(key("DisableAux", n + 1), false);
    b.DisableM7 = r.flag("DisableM7", false);
    b.DisableM8 = r.flag("DisableM8", false);
    b.DisableM4 = r.flag("DisableM4", false);
    b.DisableM3 = r.flag("DisableM3", false);
    for (int n = 0; n < 8; ++n)
        b.AuxDisRun[n] = r.flag("Aux" + std::to_string(n + 1) + "DisRun", false);
    s.AAxisOriginX = r.number("AAxisOriginX", AxisOrigin, 0);
    s.AAxisOriginY = r.number("AAxisOriginY", AxisOrigin, 0);
    s.AAxisOriginZ = r.number("AAxisOriginZ", AxisOrigin, 0);
    s.BAxisOriginX = r.number("BAxisOriginX", AxisOrigin, 0);
    s.BAxisOriginY = r.number("BAxisOriginY", AxisOrigin, 0);
    s.BAxisOriginZ = r.number("BAxisOriginZ", AxisOrigin, 0);
    s.CAxisOriginX = r.number("CAxisOriginX", AxisOrigin, 0);
    s.CAxisOriginY = r.number("CAxisOriginY", AxisOrigin, 0);
    s.CAxisOriginZ = r.number("CAxisOriginZ", AxisOrigin, 0);
    s.MaxArcRadius = r.number("MaxArcRadius", MaxArcRadius, 5);
    s.MinArcVel = r.number("MinArcVel", MinArcVel, 300);
    s.EnableArcVelOpt = r.flag("EnableArcVelocityControl", false);
    s.AAxisAlong = r.choice("AAxisAlong", AxisAlong, 0);
    s.BAxisAlong = r.choice("BAxisAlong", AxisAlong, 1);
    s.CAxisAlong = r.choice("CAxisAlong", AxisAlong, 2);
    s.EnableBacklash = r.flag("EnableBacklash", false);
    s.ApproachVelocity = r.number("ApproachVelocity", ApproachVelocity, 20);
    s.ProbeTipRadius = r.number("ProbeTipRadius", ProbeTipRadius, 1);
    s.DetachVelocity = r.number("DetachVelocity", DetachVelocity, 20);
    s.ScanAxis = r.choice("ScanAxis", ScanAxis, 0);
    // The factory value 100 lies beyond the track bar (5..20); 10 is 100 %.
    s.ScanAccelOvr = r.trackBar("ScanAccelOvr", ScanAccelOvr, 10);
    s.DisableRotationA = r.flag("DisableRotationA", false);
    s.DisableRotationB = r.flag("DisableRotationB", false);
    s.DisableRotationC = r.flag("DisableRotationC", false);
    s.AisRTCP = r.flag("AisRTCP", false);
    s.BisRTCP = r.flag("BisRTCP", false);
    s.CisRTCP = r.flag("CisRTCP", false);
    s.HomeBWithAll = r.flag("HomeBWithAll", false);
    s.UseADFOverride = r.flag("UseADFOverride", false);
    s.cbDoorSecurity = r.choice("DoorSecurityInput", InputChoice, 0);
    // One byte on the board: a hand-edited value outside it takes the nearer end.
    s.HomeDelayValue =
        static_cast<uint8_t>(std::clamp<int64_t>(r.integer("HomeDelay", 200), 0, 255));
    s.cbStartInput = r.choice("StartInputBit", InputChoice, 0);
    for (int i = 0; i < 4; ++i)
        macroBut(s, i) = r.int32("MacroBut" + std::string(kMacroLetters[i]), 0);
    s.MacroSel1 = r.int32("MacroSel1", 0);
    s.MacroSel2 = r.int32("MacroSel2", 0);
    s.Carriage = r.int32("Carriage", 0);
    for (int i = 0; i < 4; ++i)
        b.DisableMacro[i] = r.flag("DisableMacro" + std::string(kMacroLetters[i]), false);
    s.EmulateF3F5Start = r.flag("EmulateF3F5Start", false);
    b.chAskBeforeMacroButton = r.flag("AskBeforeMacroButton", true);
    s.THCZMaxVel = r.integerNumber("THCZMaxVel", THCZMaxVel, 10);
    s.THCAccel = r.trackBar("THCAccel", THCAccel, 50);
    ruReadAxis(machines, section, s);
    for (int n = 0; n < 5; ++n)
        s.IniJogDistValues[n] = r.real(key("UJogDist", n), 0);
    ruReadJogData(machines, section, s);
    s.SpindleSpeedMax = r.number("SpindleMaxSpeed", SpindleSpeedMax, 8000);

    // The carriage box follows the profile it was saved with, so that a Cancel
    // or another profile never leaves an unsaved check behind.
    s.EnableCarriage = s.Carriage == 1;
    deriveAfterLoad(s);
}

void ruWriteAxis(IniFile& machines, std::string_view section, const ConfigSnapshot& s) {
    ProfileWriter w(machines, section);
    for (int i = 0; i < kAxisCount; ++i) {
        const TAxis& a = s.Axis[i];
        w.real(axisKey(a.Name, "Resolution"), a.resolution);
        w.real(axisKey(a.Name, "Max Velocity"), a.MaxVelocity);
        w.real(axisKey(a.Name, "Acceleration"), a.Acceleration);
        w.real(axisKey(a.Name, "Min Limit"), a.MinLim);
        w.real(axisKey(a.Name, "Max Limit"), a.MaxLim);
        w.real(axisKey(a.Name, "Home position"), a.HomePosition);
        w.real(axisKey(a.Name, "Home offset"), a.HomeOffset);
        w.real(axisKey(a.Name, "Home velocity 1"), a.HomeVelocity1);
        w.flag(axisKey(a.Name, "Rotary"), a.IsRotary);
        w.integer(axisKey(a.Name, "Home direction"), a.ReverseHome ? -1 : 1);
        w.integer(axisKey(a.Name, "Home sequence"), a.HomeSequence);
        w.real(axisKey(a.Name, "Backlash"), a.Backlash);
    }
}

void ruWriteJogData(IniFile& machines, std::string_view section, const ConfigSnapshot& s) {
    ProfileWriter w(machines, section);
    for (int n = 0; n < 5; ++n)
        w.real(key("JOGSpeed", n + 1), s.*ConfigSnapshot::jogSpeeds()[n]);
    for (int n = 0; n < 5; ++n)
        w.real(key("JOGDist", n + 1), s.*ConfigSnapshot::jogDistances()[n]);
}

void ruWriteMachineData(IniFile& machines, std::string_view section, const ConfigSnapshot& s,
                        int32_t activeTool) {
    IniFile::Batch batch(machines);
    ruWriteAxis(machines, section, s);
    ruWriteJogData(machines, section, s);
    ProfileWriter w(machines, section);
    auto whole = [](double v) { return static_cast<int64_t>(Round(v)); };
    for (int n = 0; n < kOutputFunctions; ++n)
        w.integer(key("OutputBit", n), s.OutputBits[n]);
    w.integer("AccelOutputBit", s.AccelOutputBit);
    w.integer("HomeFilter", s.HomeFilterValue);
    w.integer("CtrlFilter", s.CtrlFilterValue);
    w.integer("Userfilter", s.UserFilterValue);
    w.integer("AxisSystem", s.AxisNumber);
    w.real("Contouring", s.Contouring);
    w.integer("Home velocity divider", whole(s.HmVelDiv));
    w.real("MaxJogDist", s.MaxJogDist);
    w.real("SpindleMaxSpeed", s.SpindleSpeedMax);
    w.integer("EStopIT", s.EStopIT);
    w.integer("LimitIT", s.LIMITIT);
    w.integer("PauseIT", s.PauseIT);
    w.integer("ProbeIT", s.ProbeIT);
    for (int i = 0; i < kAxisCount; ++i)
        w.integer(kHomeITKeys[i], s.*ConfigSnapshot::homeContactTypes()[i]);
    for (int i = 0; i < kAxisCount; ++i)
        w.flag(kHomeLimKeys[i], s.*ConfigSnapshot::homeIsLimit()[i]);
    w.real("SensorHeight", s.SensorHeight);
    w.real("SensorCoordX", s.SensorCoordX);
    w.real("SensorCoordY", s.SensorCoordY);
    w.integer("ZZeroType", s.ZZeroType);
    w.real("SpindleStartTime", s.SpindleStartTime);
    w.integer("ToolchangeType", s.CBToolch);
    w.real("ZAxisTChangePos", s.TCZCoord);
    w.real("XAxisTChangePos", s.TCXCoord);
    w.real("YAxisTChangePos", s.TCYCoord);
    w.real("ToolMeasureSpeed", s.ToolMeasureSpeed);
    w.integer("SensorShape", s.SensorShape);
    w.real("SensorWidth", s.SensorWidth);
    w.integer("SpindleWaitInput", s.SpindleWaitInput);
    w.flag("SpindleWaitInactive", s.SpindleWaitInactive);
    w.integer("ManualTCOutput", s.ManualTCOutput);
    w.integer("AtSpeedInput", s.cbAtSpeedInput);
    w.integer("ZeroSpeedInput", s.cbZeroSpeedInput);
    w.integer("OrientSpindleOutput", s.cbOrientSpindleOut);
    w.integer("OrientSpindleInput", s.cbOrientSpindleInput);
    w.flag("EnableModbus", s.EnableModbus);
    w.integer("HomeDecelerationDist", whole(s.HomeDecDist));
    w.integer("CurrentTool", activeTool);
    w.flag("RememberLastTool", s.CBRememberTool);
    w.flag("EnableKeypadStart", s.EnableKeypadStart);
    w.flag("EnableKeypadZero", s.EnableKeypadZero);
    w.flag("EnableKeypadF1", s.EnableKeypadF1);
    w.flag("EnableKeypadF2", s.EnableKeypadF2);
    w.flag("DisableToolMeasurement", s.DisableToolMeasurement);
    const TCustomButtonOptions& b = s.FCustomButton;
    for (int n = 0; n < 8; ++n)
        w.flag(key("DisableAux", n + 1), b.DisableAux[n]);
    w.flag("DisableM7", b.DisableM7);
    w.flag("DisableM8", b.DisableM8);
    w.flag("DisableM4", b.DisableM4);
    w.flag("DisableM3", b.DisableM3);
    for (int n = 0; n < 8; ++n)
        w.flag("Aux" + std::to_string(n + 1) + "DisRun", b.AuxDisRun[n]);
    w.real("MaxArcRadius", s.MaxArcRadius);
    w.real("MinArcVel", s.MinArcVel);
    w.flag("EnableArcVelocityControl", s.EnableArcVelOpt);
    w.integer("AAxisAlong", s.AAxisAlong);
    w.integer("BAxisAlong", s.BAxisAlong);
    w.integer("CAxisAlong", s.CAxisAlong);
    w.flag("EnableBacklash", s.EnableBacklash);
    w.real("AAxisOriginX", s.AAxisOriginX);
    w.real("AAxisOriginY", s.AAxisOriginY);
    w.real("AAxisOriginZ", s.AAxisOriginZ);
    w.real("BAxisOriginX", s.BAxisOriginX);
    w.real("BAxisOriginY", s.BAxisOriginY);
    w.real("BAxisOriginZ", s.BAxisOriginZ);
    w.real("CAxisOriginX", s.CAxisOriginX);
    w.real("CAxisOriginY", s.CAxisOriginY);
    w.real("CAxisOriginZ", s.CAxisOriginZ);
    w.real("ApproachVelocity", s.ApproachVelocity);
    w.real("ProbeTipRadius", s.ProbeTipRadius);
    w.real("DetachVelocity", s.DetachVelocity);
    w.integer("ScanAxis", s.ScanAxis);
    w.integer("ScanAccelOvr", s.ScanAccelOvr);
    w.flag("DisableRotationA", s.DisableRotationA);
    w.flag("DisableRotationB", s.DisableRotationB);
    w.flag("DisableRotationC", s.DisableRotationC);
    w.flag("AisRTCP", s.AisRTCP);
    w.flag("BisRTCP", s.BisRTCP);
    w.flag("CisRTCP", s.CisRTCP);
    w.flag("HomeBWithAll", s.HomeBWithAll);
    w.flag("UseADFOverride", s.UseADFOverride);
    w.integer("DoorSecurityInput", s.cbDoorSecurity);
    w.integer("HomeDelay", s.HomeDelayValue);
    w.integer("StartInputBit", s.cbStartInput);
    for (int i = 0; i < 4; ++i)
        w.integer("MacroBut" + std::string(kMacroLetters[i]), macroBut(s, i));
    w.integer("MacroSel1", s.MacroSel1);
    w.integer("MacroSel2", s.MacroSel2);
    w.integer("Carriage", s.Carriage);
    for (int i = 0; i < 4; ++i)
        w.flag("DisableMacro" + std::string(kMacroLetters[i]), b.DisableMacro[i]);
    w.flag("EmulateF3F5Start", s.EmulateF3F5Start);
    w.flag("AskBeforeMacroButton", b.chAskBeforeMacroButton);
    w.integer("THCZMaxVel", whole(s.THCZMaxVel));
    w.integer("THCPauseOnTouch", 0);
    w.integer("THCAccel", s.THCAccel);
    ruWriteOperatorJogDistances(machines, section, s);
    batch.commit();
}

void ruWriteOperatorJogDistances(IniFile& machines, std::string_view section,
                                 const ConfigSnapshot& s) {
    IniFile::Batch batch(machines);
    ProfileWriter w(machines, section);
    for (int n = 0; n < 5; ++n)
        w.real(key("UJogDist", n), s.IniJogDistValues[n]);
    batch.commit();
}

MachineList FillMachines(const IniFile& machines, std::string_view currentMachine) {
    MachineList list;
    list.names = machines.ReadSections();
    auto find = [&](std::string_view name) -> int {
        for (size_t i = 0; i < list.names.size(); ++i)
            if (sameName(list.names[i], name))
                return static_cast<int>(i);
        return -1;
    };
    list.selected = find(currentMachine);
    list.currentMachine = std::string(currentMachine);
    if (list.selected < 0) {
        list.fellBack = !sameName(currentMachine, DefaultMachine);
        list.currentMachine = std::string(DefaultMachine);
        int def = find(DefaultMachine);
        list.selected = def >= 0 ? def : (list.names.empty() ? -1 : 0);
    }
    return list;
}

bool MachineNameExists(const IniFile& machines, std::string_view name) {
    return machines.SectionExists(name);
}

void DeleteMachine(IniFile& machines, std::string_view name) {
    machines.EraseSection(name);
}

} // namespace sparvel
