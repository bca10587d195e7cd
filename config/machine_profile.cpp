#include "machine_profile.h"

#include "machine_profile_keys.h"

#include "platform/filled_in.h"
#include "platform/numbers.h"
#include "platform/translation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace sparvel {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return fold(x) == fold(y);
    });
}

using Kind = ProfileKey::Kind;
using Group = ProfileKey::Group;
using Slot = ProfileKey::Slot;

// The value of a key as its control takes it from the file.
double readValue(const IniFile& ini, std::string_view section, const ProfileKey& k) {
    const auto fallback = static_cast<int64_t>(k.fallback);
    switch (k.kind) {
    case Kind::Real:
        return ini.ReadFloat(section, k.key, k.fallback);
    case Kind::Number:
        return k.number.load(ini.ReadFloat(section, k.key, k.fallback));
    case Kind::WholeNumber:
        return k.number.load(static_cast<double>(ini.ReadInteger(section, k.key, fallback)));
    case Kind::Choice:
        return k.choice.withFallback(static_cast<int>(fallback))
            .load(ini.ReadInteger(section, k.key, fallback));
    case Kind::TrackBar:
        if (!ini.ValueExists(section, k.key))
            return k.fallback;
        return k.trackBar.load(ini.ReadInteger(section, k.key, fallback));
    case Kind::Flag:
        return ini.ReadBool(section, k.key, k.fallback != 0) ? 1 : 0;
    case Kind::Integer:
    case Kind::ActiveTool: {
        const int64_t v = ini.ReadInteger(section, k.key, fallback);
        return (v >= INT32_MIN && v <= INT32_MAX) ? static_cast<double>(v) : k.fallback;
    }
    case Kind::Output: {
        const int64_t v = ini.ReadInteger(section, k.key, fallback);
        return (v >= -1 && v <= 7) ? static_cast<double>(v) : -1;
    }
    case Kind::Byte:
        // One byte on the board: a hand-edited value outside it takes the nearer end.
        return static_cast<double>(
            std::clamp<int64_t>(ini.ReadInteger(section, k.key, fallback), 0, 255));
    case Kind::HomeDirection:
        return ini.ReadInteger(section, k.key, fallback) < 0 ? 1 : 0;
    case Kind::AlwaysZero:
        break;
    }
    return k.fallback;
}

void writeValue(IniFile& ini, std::string_view section, const ProfileKey& k, double value,
                int32_t activeTool) {
    switch (k.kind) {
    case Kind::Real:
    case Kind::Number:
        ini.WriteFloat(section, k.key, value);
        return;
    case Kind::WholeNumber:
        ini.WriteInteger(section, k.key, Round(value));
        return;
    case Kind::Flag:
        ini.WriteBool(section, k.key, value != 0);
        return;
    case Kind::HomeDirection:
        ini.WriteInteger(section, k.key, value != 0 ? -1 : 1);
        return;
    case Kind::ActiveTool:
        ini.WriteInteger(section, k.key, activeTool);
        return;
    case Kind::AlwaysZero:
        ini.WriteInteger(section, k.key, 0);
        return;
    case Kind::Choice:
    case Kind::TrackBar:
    case Kind::Integer:
    case Kind::Output:
    case Kind::Byte:
        ini.WriteInteger(section, k.key, static_cast<int64_t>(value));
        return;
    }
}

// A refused key's setting still holds the value that stood in for it: the
// operator has not set another, and the file keeps its own.
bool keepsFileText(const ConfigSnapshot& s, const ProfileKey& k, double value) {
    return std::any_of(
        s.refusedProfileKeys.begin(), s.refusedProfileKeys.end(),
        [&](const RefusedProfileKey& r) { return r.key == k.key && r.standIn == value; });
}

void readGroup(const IniFile& ini, std::string_view section, ConfigSnapshot& s, Group group) {
    for (const ProfileKey& k : machineProfileKeys())
        if (k.group == group && k.kind != Kind::AlwaysZero)
            k.setIn(s, readValue(ini, section, k));
}

void writeGroup(IniFile& ini, std::string_view section, const ConfigSnapshot& s, Group group,
                int32_t activeTool = 0) {
    for (const ProfileKey& k : machineProfileKeys()) {
        if (k.group != group)
            continue;
        const double value = k.valueIn(s);
        if (!keepsFileText(s, k, value))
            writeValue(ini, section, k, value, activeTool);
    }
}

// The keys of reals whose text in the profile is no number at all ("nan", or
// beyond what a double holds, "1e400"), and of whole numbers whose text is no
// integer ("1e30"): the reader gave them their factory value, which the
// operator must hear of like any other refusal.
std::vector<std::string> unreadableReals(const IniFile& ini, std::string_view section) {
    std::vector<std::string> keys;
    for (const ProfileKey& k : machineProfileKeys()) {
        const std::string text = ini.ReadString(section, k.key, "");
        if (trimBlanks(text).empty())
            continue;
        // An integer the reader takes gives the same value whatever the fallback.
        const bool unreadable =
            k.kind == Kind::WholeNumber
                ? ini.ReadInteger(section, k.key, 0) != ini.ReadInteger(section, k.key, 1)
                : (k.kind == Kind::Real || k.kind == Kind::Number) && !parseDouble(text);
        if (unreadable)
            keys.push_back(k.key);
    }
    return keys;
}

// An axis value the configuration block holds as steps: the value times
// `perUnit` times the resolution, rounded, within [lowest, highest].
struct AxisStepsField {
    double TAxis::*value;
    double perUnit;
    int64_t lowest = INT32_MIN, highest = INT32_MAX;
};
constexpr std::array<AxisStepsField, 7> kAxisStepsFields = {{
    {&TAxis::MaxVelocity, 1.0 / 60}, // steps per second from units per minute
    {&TAxis::Acceleration, 1},
    {&TAxis::MaxLim, 1},
    {&TAxis::MinLim, 1},
    {&TAxis::HomeOffset, 1},
    {&TAxis::HomePosition, 1},
    {&TAxis::Backlash, 1, 0, 65535},
}};

bool fitsSteps(double value, double perUnit, double resolution, int64_t lowest, int64_t highest) {
    const auto steps = tryRoundSingle(value * perUnit * resolution);
    return steps && *steps >= lowest && *steps <= highest;
}

// Values the board cannot take: a real that is not a number or infinite (or
// whose text was none, `unreadable`), a resolution, speed or acceleration of
// zero or below, an axis whose minimum limit lies above its maximum, and with
// `blockFit` a value the configuration block cannot hold (steps beyond their
// field, a resolution beyond single precision, a filter beyond its byte; a
// save builds the block itself and names the field). Each such key takes its
// factory value, so that no step conversion and no configuration block ever
// sees it, and is listed.
void refuseWhatTheBoardCannotTake(ConfigSnapshot& s, bool blockFit,
                                  const std::vector<std::string>& unreadable = {}) {
    s.refusedProfileKeys.clear();
    const auto& keys = machineProfileKeys();
    auto refuse = [&](const ProfileKey& k) {
        if (!keepsFileText(s, k, k.fallback))
            s.refusedProfileKeys.push_back({k.key, k.fallback});
        k.setIn(s, k.fallback);
    };
    for (const ProfileKey& k : keys) {
        const bool real = k.slot && std::holds_alternative<double*>(k.slot(s, k.index));
        const double value = k.valueIn(s);
        if (std::find(unreadable.begin(), unreadable.end(), k.key) != unreadable.end() ||
            (real && (!std::isfinite(value) || (k.mustBePositive && value <= 0))))
            refuse(k);
    }
    auto keyOf = [&](auto* member) -> const ProfileKey& {
        return *std::find_if(keys.begin(), keys.end(), [&](const ProfileKey& k) {
            return k.slot && k.slot(s, k.index) == Slot{member};
        });
    };
    for (int i = 0; i < kAxisCount && blockFit; ++i) {
        TAxis& a = s.Axis[i];
        const float single = static_cast<float>(a.resolution);
        // A value that does not fit is at fault when its factory value would;
        // when that would not fit either, the resolution is.
        bool resolutionFits = std::isfinite(single) && single > 0;
        for (const AxisStepsField& f : kAxisStepsFields)
            if (!fitsSteps(a.*f.value, f.perUnit, a.resolution, f.lowest, f.highest) &&
                !fitsSteps(keyOf(&(a.*f.value)).fallback, f.perUnit, a.resolution, f.lowest,
                           f.highest))
                resolutionFits = false;
        if (!resolutionFits)
            refuse(keyOf(&a.resolution));
        for (const AxisStepsField& f : kAxisStepsFields)
            if (!fitsSteps(a.*f.value, f.perUnit, a.resolution, f.lowest, f.highest))
                refuse(keyOf(&(a.*f.value)));
        if (!fitsSteps(a.HomeVelocity1, 1, 1, INT32_MIN, INT32_MAX))
            refuse(keyOf(&a.HomeVelocity1));
    }
    for (int i = 0; i < kAxisCount; ++i) {
        TAxis& a = s.Axis[i];
        if (a.MinLim > a.MaxLim) {
            refuse(keyOf(&a.MinLim));
            refuse(keyOf(&a.MaxLim));
        }
    }
    if (!blockFit)
        return;
    // The block holds each filter in milliseconds over 4 as one byte.
    for (int32_t* filter : {&s.HomeFilterValue, &s.CtrlFilterValue, &s.UserFilterValue})
        if (*filter / 4 < 0 || *filter / 4 > 255)
            refuse(keyOf(filter));
    // Whole numbers the block holds truncated, and the jog settings it holds
    // in single precision.
    auto truncatedFits = [](double value, double lowest, double highest) {
        const double t = std::trunc(value);
        return t >= lowest && t <= highest;
    };
    if (!truncatedFits(s.HmVelDiv, INT32_MIN, INT32_MAX))
        refuse(keyOf(&s.HmVelDiv));
    if (!truncatedFits(s.THCZMaxVel, INT32_MIN, INT32_MAX))
        refuse(keyOf(&s.THCZMaxVel));
    if (!truncatedFits(s.HomeDecDist, 0, 255))
        refuse(keyOf(&s.HomeDecDist));
    for (auto member : ConfigSnapshot::jogSpeeds())
        if (!std::isfinite(static_cast<float>(s.*member)))
            refuse(keyOf(&(s.*member)));
    for (auto member : ConfigSnapshot::jogDistances())
        if (!std::isfinite(static_cast<float>(s.*member)))
            refuse(keyOf(&(s.*member)));
}

} // namespace

void ruReadAxis(const IniFile& machines, std::string_view section, ConfigSnapshot& s) {
    for (int i = 0; i < kAxisCount; ++i)
        s.Axis[i].Name = std::string(axisNames[i]);
    readGroup(machines, section, s, Group::Axis);
}

void ruReadJogData(const IniFile& machines, std::string_view section, ConfigSnapshot& s) {
    readGroup(machines, section, s, Group::Jog);
}

void ruReadMachineData(const IniFile& machines, std::string_view section, ConfigSnapshot& s) {
    readGroup(machines, section, s, Group::Machine);
    ruReadAxis(machines, section, s);
    readGroup(machines, section, s, Group::OperatorJog);
    ruReadJogData(machines, section, s);
    refuseWhatTheBoardCannotTake(s, true, unreadableReals(machines, section));
    // The carriage box follows the profile it was saved with, so that a Cancel
    // or another profile never leaves an unsaved check behind.
    s.EnableCarriage = s.Carriage == 1;
    deriveAfterLoad(s);
}

void ruWriteAxis(IniFile& machines, std::string_view section, const ConfigSnapshot& s) {
    writeGroup(machines, section, s, Group::Axis);
}

void ruWriteJogData(IniFile& machines, std::string_view section, const ConfigSnapshot& s) {
    writeGroup(machines, section, s, Group::Jog);
}

void ruWriteMachineData(IniFile& machines, std::string_view section, const ConfigSnapshot& s,
                        int32_t activeTool) {
    IniFile::Batch batch(machines);
    ruWriteAxis(machines, section, s);
    ruWriteJogData(machines, section, s);
    writeGroup(machines, section, s, Group::Machine, activeTool);
    ruWriteOperatorJogDistances(machines, section, s);
    batch.commit();
}

void ruWriteOperatorJogDistances(IniFile& machines, std::string_view section,
                                 const ConfigSnapshot& s) {
    IniFile::Batch batch(machines);
    writeGroup(machines, section, s, Group::OperatorJog);
    batch.commit();
}

namespace {

std::string quotedKeys(const std::vector<RefusedProfileKey>& refused) {
    std::string keys;
    for (const RefusedProfileKey& r : refused)
        keys += (keys.empty() ? "\"" : ", \"") + r.key + "\"";
    return keys;
}

} // namespace

std::optional<std::string> refusedProfileMessage(const ConfigSnapshot& s) {
    if (s.refusedProfileKeys.empty())
        return std::nullopt;
    return filledIn(_("The machine profile \"%1\" holds values the controller cannot take: "
                      "%2. The factory values stand in for them; the file keeps them until "
                      "they are changed."),
                    {s.CurrentMachine, quotedKeys(s.refusedProfileKeys)});
}

std::vector<RefusedProfileKey> unacceptableValues(const ConfigSnapshot& s) {
    ConfigSnapshot checked = s;
    refuseWhatTheBoardCannotTake(checked, false);
    return checked.refusedProfileKeys;
}

std::optional<std::string> unacceptableValuesMessage(const ConfigSnapshot& s) {
    const std::vector<RefusedProfileKey> refused = unacceptableValues(s);
    if (refused.empty())
        return std::nullopt;
    return filledIn(_("The configuration was not saved: the controller cannot take the values "
                      "of %1."),
                    {quotedKeys(refused)});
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
    // A file that could not be read says nothing of which profiles exist:
    // the operator's choice stands, alone in the list.
    if (machines.Unread()) {
        list.names = {list.currentMachine};
        list.selected = 0;
        return list;
    }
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
