/*
 * Builds, once, the table of every machine-profile key: its spelling in the file, the kind that
 * decides how its text is read and written, its group, its factory value and a slot function that
 * finds its member in a ConfigSnapshot. KeyTable appends rows in call order and stamps each with
 * the group set last. addAxisKeys, addJogKeys and addMachineKeys run in that order, so axis keys
 * come first and the operator's jog distances last. valueIn and setIn reach a snapshot member only
 * through its slot, converting to and from double, and the profile reader, writer and refusal
 * check all walk this table.
 */
#include "machine_profile_keys.h"

#include <array>
#include <string>

namespace sparvel {

namespace {

using Kind = ProfileKey::Kind;
using Group = ProfileKey::Group;
using Slot = ProfileKey::Slot;

// The rows of the table, built in the writer's order.
class KeyTable {
public:
    // The rows in the order added; machineProfileKeys moves them out once the table is built.
    std::vector<ProfileKey> rows;

    // Fills every common column and returns the new row, so a caller can set a kind-specific field
    // or mustBePositive on it right away. The group is the one set by the last group() call,
    // Machine before any call.
    ProfileKey& add(std::string key, Kind kind, double fallback, Slot (*slot)(ConfigSnapshot&, int),
                    int index = 0) {
        ProfileKey k;
        k.key = std::move(key);
        k.kind = kind;
        k.group = group_;
        k.fallback = fallback;
        k.slot = slot;
        k.index = index;
        return rows.emplace_back(std::move(k));
    }
    void real(std::string key, double fallback, Slot (*slot)(ConfigSnapshot&, int), int i = 0) {
        add(std::move(key), Kind::Real, fallback, slot, i);
    }
    // Number reads the file text as a real and wholeNumber reads it as an integer; both load it
    // through the given field.
    void number(std::string key, NumberField field, double fallback,
                Slot (*slot)(ConfigSnapshot&, int), int i = 0) {
        add(std::move(key), Kind::Number, fallback, slot, i).number = field;
    }
    void wholeNumber(std::string key, NumberField field, double fallback,
                     Slot (*slot)(ConfigSnapshot&, int)) {
        add(std::move(key), Kind::WholeNumber, fallback, slot).number = field;
    }
    void choice(std::string key, ChoiceField field, double fallback,
                Slot (*slot)(ConfigSnapshot&, int), int i = 0) {
        add(std::move(key), Kind::Choice, fallback, slot, i).choice = field;
    }
    void trackBar(std::string key, TrackBarField field, double fallback,
                  Slot (*slot)(ConfigSnapshot&, int)) {
        add(std::move(key), Kind::TrackBar, fallback, slot).trackBar = field;
    }
    void flag(std::string key, bool fallback, Slot (*slot)(ConfigSnapshot&, int), int i = 0) {
        // A flag's factory value is held as 1 or 0, the same double that setIn turns back into a
        // bool.
        add(std::move(key), Kind::Flag, fallback ? 1 : 0, slot, i);
    }
    void integer(std::string key, double fallback, Slot (*slot)(ConfigSnapshot&, int), int i = 0) {
        add(std::move(key), Kind::Integer, fallback, slot, i);
    }
    void output(std::string key, double fallback, Slot (*slot)(ConfigSnapshot&, int), int i = 0) {
        add(std::move(key), Kind::Output, fallback, slot, i);
    }
    void group(Group g) { group_ = g; }

private:
    Group group_ = Group::Machine;
};

// A member of the snapshot as a slot of the table.
#define SPARVEL_SLOT(expr)                                                                         \
    []([[maybe_unused]] ConfigSnapshot& s, [[maybe_unused]] int i) -> Slot { return &(expr); }

// Twelve keys per axis, each named by the axis letter followed by the setting, for every axis from
// 0 to kAxisCount - 1.
void addAxisKeys(KeyTable& t) {
    t.group(Group::Axis);
    for (int i = 0; i < kAxisCount; ++i) {
        const std::string n(axisNames[i]);
        // The slot lambda captures nothing, so the `i` inside it is the lambda's own parameter.
        // The loop index must be passed as the row's index for the slot to reach Axis[i].
        t.real(n + "Resolution", 400, SPARVEL_SLOT(s.Axis[i].resolution), i);
        // mustBePositive makes the refusal step replace a value of zero or below with the factory
        // value.
        t.rows.back().mustBePositive = true;
        t.real(n + "Max Velocity", 3000, SPARVEL_SLOT(s.Axis[i].MaxVelocity), i);
        t.rows.back().mustBePositive = true;
        t.real(n + "Acceleration", 333, SPARVEL_SLOT(s.Axis[i].Acceleration), i);
        t.rows.back().mustBePositive = true;
        t.real(n + "Min Limit", 0, SPARVEL_SLOT(s.Axis[i].MinLim), i);
        t.real(n + "Max Limit", 500, SPARVEL_SLOT(s.Axis[i].MaxLim), i);
        t.real(n + "Home position", 0, SPARVEL_SLOT(s.Axis[i].HomePosition), i);
        t.real(n + "Home offset", 0, SPARVEL_SLOT(s.Axis[i].HomeOffset), i);
        t.real(n + "Home velocity 1", 20, SPARVEL_SLOT(s.Axis[i].HomeVelocity1), i);
        t.flag(n + "Rotary", false, SPARVEL_SLOT(s.Axis[i].IsRotary), i);
        // The factory 1 is the file's integer, so a missing key reads as not reversed. Any value
        // below zero reads as reversed (1), and a reversed axis is written back as -1.
        t.add(n + "Home direction", Kind::HomeDirection, 1, SPARVEL_SLOT(s.Axis[i].ReverseHome), i);
        t.integer(n + "Home sequence", 0, SPARVEL_SLOT(s.Axis[i].HomeSequence), i);
        t.real(n + "Backlash", 0, SPARVEL_SLOT(s.Axis[i].Backlash), i);
    }
}

// Jog speeds and keypad distances, five each, keyed "JOGSpeed1".."JOGSpeed5" and
// "JOGDist1".."JOGDist5" while their indexes run from 0.
void addJogKeys(KeyTable& t) {
    using namespace fields;
    t.group(Group::Jog);
    constexpr std::array<double, 5> speeds = {500, 750, 1000, 1500, 2000};
    constexpr std::array<double, 5> distances = {0.1, 0.5, 1, 10, 100};
    for (int n = 0; n < 5; ++n) {
        // The slot reaches the n-th jog-speed member through the snapshot's pointer-to-member
        // list; n is passed as the index.
        t.number("JOGSpeed" + std::to_string(n + 1), JogSpeed, speeds[n],
                 SPARVEL_SLOT(s.*ConfigSnapshot::jogSpeeds()[i]), n);
        t.rows.back().mustBePositive = true;
    }
    // A keypad distance of zero or below would jog nowhere or backwards.
    for (int n = 0; n < 5; ++n) {
        t.number("JOGDist" + std::to_string(n + 1), JogDistance, distances[n],
                 SPARVEL_SLOT(s.*ConfigSnapshot::jogDistances()[i]), n);
        t.rows.back().mustBePositive = true;
    }
}

// Every machine-wide key, in the writer's order, ending with the operator's own jog distances in
// their own group.
void addMachineKeys(KeyTable& t) {
    using namespace fields;
    t.group(Group::Machine);
    // Outputs 8 and above do not exist: those functions start unassigned.
    for (int n = 0; n < kOutputFunctions; ++n)
        t.output("OutputBit" + std::to_string(n), n <= 7 ? n : -1, SPARVEL_SLOT(s.OutputBits[i]),
                 n);
    // An output of -1 is unassigned; reading turns any value outside -1..7 into -1.
    t.output("AccelOutputBit", -1, SPARVEL_SLOT(s.AccelOutputBit));
    // The filters are checked only as a quarter of their value, truncated, against 0..255. For
    // example, 1023 / 4 = 255 passes and 1024 / 4 = 256 is refused.
    t.integer("HomeFilter", 32, SPARVEL_SLOT(s.HomeFilterValue));
    t.integer("CtrlFilter", 32, SPARVEL_SLOT(s.CtrlFilterValue));
    t.integer("Userfilter", 48, SPARVEL_SLOT(s.UserFilterValue));
    t.choice("AxisSystem", AxisNumber, 1, SPARVEL_SLOT(s.AxisNumber));
    t.number("Contouring", Contouring, 25, SPARVEL_SLOT(s.Contouring));
    t.wholeNumber("Home velocity divider", HmVelDiv, 10, SPARVEL_SLOT(s.HmVelDiv));
    t.number("MaxJogDist", MaxJogDist, 100, SPARVEL_SLOT(s.MaxJogDist));
    t.rows.back().mustBePositive = true;
    t.number("SpindleMaxSpeed", SpindleSpeedMax, 8000, SPARVEL_SLOT(s.SpindleSpeedMax));
    t.choice("EStopIT", ContactType, 0, SPARVEL_SLOT(s.EStopIT));
    t.choice("LimitIT", ContactType, 0, SPARVEL_SLOT(s.LIMITIT));
    t.choice("PauseIT", ContactType, 0, SPARVEL_SLOT(s.PauseIT));
    t.choice("ProbeIT", ContactType, 0, SPARVEL_SLOT(s.ProbeIT));
    for (int i = 0; i < kAxisCount; ++i)
        t.choice("Home" + std::string(axisNames[i]) + "IT", ContactType, 0,
                 SPARVEL_SLOT(s.*ConfigSnapshot::homeContactTypes()[i]), i);
    // The home-as-limit flags start set for the first three axes only (i < 3).
    for (int i = 0; i < kAxisCount; ++i)
        t.flag("Home" + std::string(axisNames[i]) + "Lim", i < 3,
               SPARVEL_SLOT(s.*ConfigSnapshot::homeIsLimit()[i]), i);
    t.number("SensorHeight", SensorDimension, 0, SPARVEL_SLOT(s.SensorHeight));
    t.number("SensorCoordX", SensorCoord, 0, SPARVEL_SLOT(s.SensorCoordX));
    t.number("SensorCoordY", SensorCoord, 0, SPARVEL_SLOT(s.SensorCoordY));
    t.choice("ZZeroType", ZZeroType, 0, SPARVEL_SLOT(s.ZZeroType));
    t.number("SpindleStartTime", SpindleStartTime, 3, SPARVEL_SLOT(s.SpindleStartTime));
    t.choice("ToolchangeType", ToolChangeMode, 0, SPARVEL_SLOT(s.toolChangeMode));
    t.number("ZAxisTChangePos", TCCoord, 0, SPARVEL_SLOT(s.TCZCoord));
    t.number("XAxisTChangePos", TCCoord, 0, SPARVEL_SLOT(s.TCXCoord));
    t.number("YAxisTChangePos", TCCoord, 0, SPARVEL_SLOT(s.TCYCoord));
    t.number("ToolMeasureSpeed", ToolMeasureSpeed, 100, SPARVEL_SLOT(s.ToolMeasureSpeed));
    t.choice("SensorShape", SensorShape, 0, SPARVEL_SLOT(s.SensorShape));
    t.number("SensorWidth", SensorDimension, 30, SPARVEL_SLOT(s.SensorWidth));
    t.choice("SpindleWaitInput", SpindleWaitInput, 0, SPARVEL_SLOT(s.SpindleWaitInput));
    t.flag("SpindleWaitInactive", false, SPARVEL_SLOT(s.SpindleWaitInactive));
    t.choice("ManualTCOutput", ManualTCOutput, 0, SPARVEL_SLOT(s.ManualTCOutput));
    t.choice("AtSpeedInput", InputChoice, 0, SPARVEL_SLOT(s.cbAtSpeedInput));
    t.choice("ZeroSpeedInput", InputChoice, 0, SPARVEL_SLOT(s.cbZeroSpeedInput));
    t.choice("OrientSpindleOutput", OutputChoice, 0, SPARVEL_SLOT(s.cbOrientSpindleOut));
    t.choice("OrientSpindleInput", InputChoice, 0, SPARVEL_SLOT(s.cbOrientSpindleInput));
    t.flag("EnableModbus", false, SPARVEL_SLOT(s.EnableModbus));
    // The refusal step takes this value only while it lies in 0..255 after truncation.
    t.wholeNumber("HomeDecelerationDist", HomeDecDist, 1, SPARVEL_SLOT(s.HomeDecDist));
    // Writing takes the caller's active tool rather than LastActiveTool. On reading, a value
    // outside 32-bit range gives the factory 0.
    t.add("CurrentTool", Kind::ActiveTool, 0, SPARVEL_SLOT(s.LastActiveTool));
    t.flag("RememberLastTool", false, SPARVEL_SLOT(s.rememberTool));
    t.flag("EnableKeypadStart", false, SPARVEL_SLOT(s.EnableKeypadStart));
    t.flag("EnableKeypadZero", false, SPARVEL_SLOT(s.EnableKeypadZero));
    t.flag("EnableKeypadF1", false, SPARVEL_SLOT(s.EnableKeypadF1));
    t.flag("EnableKeypadF2", false, SPARVEL_SLOT(s.EnableKeypadF2));
    t.flag("DisableToolMeasurement", false, SPARVEL_SLOT(s.DisableToolMeasurement));
    // The keys count 1..8 while the array indexes run 0..7.
    for (int n = 0; n < 8; ++n)
        t.flag("DisableAux" + std::to_string(n + 1), false,
               SPARVEL_SLOT(s.customButtons.DisableAux[i]), n);
    t.flag("DisableM7", false, SPARVEL_SLOT(s.customButtons.DisableM7));
    t.flag("DisableM8", false, SPARVEL_SLOT(s.customButtons.DisableM8));
    t.flag("DisableM4", false, SPARVEL_SLOT(s.customButtons.DisableM4));
    t.flag("DisableM3", false, SPARVEL_SLOT(s.customButtons.DisableM3));
    for (int n = 0; n < 8; ++n)
        t.flag("Aux" + std::to_string(n + 1) + "DisRun", false,
               SPARVEL_SLOT(s.customButtons.AuxDisRun[i]), n);
    t.number("MaxArcRadius", MaxArcRadius, 5, SPARVEL_SLOT(s.MaxArcRadius));
    t.number("MinArcVel", MinArcVel, 300, SPARVEL_SLOT(s.MinArcVel));
    t.flag("EnableArcVelocityControl", false, SPARVEL_SLOT(s.EnableArcVelOpt));
    t.choice("AAxisAlong", AxisAlong, 0, SPARVEL_SLOT(s.AAxisAlong));
    t.choice("BAxisAlong", AxisAlong, 1, SPARVEL_SLOT(s.BAxisAlong));
    t.choice("CAxisAlong", AxisAlong, 2, SPARVEL_SLOT(s.CAxisAlong));
    t.flag("EnableBacklash", false, SPARVEL_SLOT(s.EnableBacklash));
    t.number("AAxisOriginX", AxisOrigin, 0, SPARVEL_SLOT(s.AAxisOriginX));
    t.number("AAxisOriginY", AxisOrigin, 0, SPARVEL_SLOT(s.AAxisOriginY));
    t.number("AAxisOriginZ", AxisOrigin, 0, SPARVEL_SLOT(s.AAxisOriginZ));
    t.number("BAxisOriginX", AxisOrigin, 0, SPARVEL_SLOT(s.BAxisOriginX));
    t.number("BAxisOriginY", AxisOrigin, 0, SPARVEL_SLOT(s.BAxisOriginY));
    t.number("BAxisOriginZ", AxisOrigin, 0, SPARVEL_SLOT(s.BAxisOriginZ));
    t.number("CAxisOriginX", AxisOrigin, 0, SPARVEL_SLOT(s.CAxisOriginX));
    t.number("CAxisOriginY", AxisOrigin, 0, SPARVEL_SLOT(s.CAxisOriginY));
    t.number("CAxisOriginZ", AxisOrigin, 0, SPARVEL_SLOT(s.CAxisOriginZ));
    t.number("ApproachVelocity", ApproachVelocity, 20, SPARVEL_SLOT(s.ApproachVelocity));
    t.number("ProbeTipRadius", ProbeTipRadius, 1, SPARVEL_SLOT(s.ProbeTipRadius));
    t.number("DetachVelocity", DetachVelocity, 20, SPARVEL_SLOT(s.DetachVelocity));
    t.choice("ScanAxis", ScanAxis, 0, SPARVEL_SLOT(s.ScanAxis));
    // The factory value 100 lies beyond the track bar (5..20); 10 is 100 %.
    t.trackBar("ScanAccelOvr", ScanAccelOvr, 10, SPARVEL_SLOT(s.ScanAccelOvr));
    t.flag("DisableRotationA", false, SPARVEL_SLOT(s.DisableRotationA));
    t.flag("DisableRotationB", false, SPARVEL_SLOT(s.DisableRotationB));
    t.flag("DisableRotationC", false, SPARVEL_SLOT(s.DisableRotationC));
    t.flag("AisRTCP", false, SPARVEL_SLOT(s.AisRTCP));
    t.flag("BisRTCP", false, SPARVEL_SLOT(s.BisRTCP));
    t.flag("CisRTCP", false, SPARVEL_SLOT(s.CisRTCP));
    t.flag("HomeBWithAll", false, SPARVEL_SLOT(s.HomeBWithAll));
    t.flag("UseADFOverride", false, SPARVEL_SLOT(s.UseADFOverride));
    t.choice("DoorSecurityInput", InputChoice, 0, SPARVEL_SLOT(s.cbDoorSecurity));
    // Reading clamps this value to 0..255, since the board holds it as one byte.
    t.add("HomeDelay", Kind::Byte, 200, SPARVEL_SLOT(s.HomeDelayValue));
    t.choice("StartInputBit", InputChoice, 0, SPARVEL_SLOT(s.cbStartInput));
    for (int n = 0; n < 4; ++n) {
        // Member pointers for the four macro buttons, so that one captureless slot can pick the
        // member by index.
        static constexpr std::array<int32_t ConfigSnapshot::*, 4> buttons = {
            &ConfigSnapshot::MacroButA, &ConfigSnapshot::MacroButB, &ConfigSnapshot::MacroButC,
            &ConfigSnapshot::MacroButD};
        t.integer("MacroBut" + std::string(1, char('A' + n)), 0, SPARVEL_SLOT(s.*buttons[i]), n);
    }
    t.integer("MacroSel1", 0, SPARVEL_SLOT(s.MacroSel1));
    t.integer("MacroSel2", 0, SPARVEL_SLOT(s.MacroSel2));
    // After a read, EnableCarriage is set only when this value is exactly 1.
    t.integer("Carriage", 0, SPARVEL_SLOT(s.Carriage));
    for (int n = 0; n < 4; ++n)
        t.flag("DisableMacro" + std::string(1, char('A' + n)), false,
               SPARVEL_SLOT(s.customButtons.DisableMacro[i]), n);
    t.flag("EmulateF3F5Start", false, SPARVEL_SLOT(s.EmulateF3F5Start));
    t.flag("AskBeforeMacroButton", true, SPARVEL_SLOT(s.customButtons.chAskBeforeMacroButton));
    // The refusal step takes this value only while its truncated value fits in 32 bits.
    t.wholeNumber("THCZMaxVel", THCZMaxVel, 10, SPARVEL_SLOT(s.THCZMaxVel));
    // This key has no slot. Reading skips it, writing always puts 0, valueIn gives 0 and setIn
    // does nothing.
    t.add("THCPauseOnTouch", Kind::AlwaysZero, 0, nullptr);
    t.trackBar("THCAccel", THCAccel, 50, SPARVEL_SLOT(s.THCAccel));
    // Switching the group last puts UJogDist0..4 at the end. ruWriteOperatorJogDistances writes
    // them on their own, and unlike the keypad distances they have no positivity rule.
    t.group(Group::OperatorJog);
    for (int n = 0; n < 5; ++n)
        t.real("UJogDist" + std::to_string(n), 0, SPARVEL_SLOT(s.IniJogDistValues[i]), n);
}

#undef SPARVEL_SLOT

} // namespace

// A row without a slot, or a slot yielding monostate, reads as 0. Otherwise the member converts to
// double, with a bool giving 1 or 0.
double ProfileKey::valueIn(const ConfigSnapshot& s) const {
    if (!slot)
        return 0;
    // Only read through the slot: the snapshot is not changed.
    return std::visit(
        [](auto target) -> double {
            // monostate marks a slot with no member behind it.
            if constexpr (std::is_same_v<decltype(target), std::monostate>)
                return 0;
            else
                return static_cast<double>(*target);
        },
        slot(const_cast<ConfigSnapshot&>(s), index));
}

// A row without a slot, or a monostate target, is left unchanged.
void ProfileKey::setIn(ConfigSnapshot& s, double value) const {
    if (!slot)
        return;
    std::visit(
        [value](auto target) {
            using P = decltype(target);
            // A bool member takes value != 0, so 0.5 sets it true. Any other member takes a
            // static_cast to its own type, so 2.9 stored into an int32_t becomes 2.
            if constexpr (std::is_same_v<P, bool*>)
                *target = value != 0;
            else if constexpr (!std::is_same_v<P, std::monostate>)
                *target = static_cast<std::remove_pointer_t<P>>(value);
        },
        slot(s, index));
}

// Builds the table on the first call and returns that same vector on every call after it.
const std::vector<ProfileKey>& machineProfileKeys() {
    static const std::vector<ProfileKey> keys = [] {
        KeyTable t;
        addAxisKeys(t);
        addJogKeys(t);
        addMachineKeys(t);
        // The table itself is not used after this, so its rows are moved out instead of copied.
        return std::move(t.rows);
    }();
    return keys;
}

} // namespace sparvel
