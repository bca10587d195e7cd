#pragma once
// The keys of a machine profile, one row each: how the file spells the key, how
// its value is read and written, its factory value and the setting it fills.
// The profile's reader and writer both walk this table, in the order the
// program has always written the keys.

#include "config_snapshot.h"
#include "setting_fields.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace sparvel {

struct ProfileKey {
    enum class Kind {
        Real,          // a float kept as read
        Number,        // a float shown in a numeric field: read through its decimals
        WholeNumber,   // an integer shown in a numeric field; written rounded
        Choice,        // an item index; an index outside the items gives the fallback
        TrackBar,      // a position moved into the bar's range; a missing key gives the fallback
        Flag,          // a Boolean
        Integer,       // a 32-bit integer; a value beyond 32 bits gives the fallback
        Output,        // an output number 0..7, or -1 for none
        Byte,          // 0..255; a value outside takes the nearer end
        HomeDirection, // below 0 reverses the homing; written -1 or 1
        ActiveTool,    // read as the last active tool, written from the tool active now
        AlwaysZero,    // written 0, never read
    };
    // Which of the profile's writers writes the key.
    enum class Group { Axis, Jog, Machine, OperatorJog };

    // The setting a key fills (none for a key that is only written).
    using Slot = std::variant<std::monostate, double*, int32_t*, bool*, uint8_t*>;
    static_assert(std::is_same_v<int, int32_t>);

    std::string key; // as the writer spells it; the reader's spelling differs in case only
    Kind kind = Kind::Real;
    Group group = Group::Machine;
    double fallback = 0; // the value of a missing key
    Slot (*slot)(ConfigSnapshot&, int index) = nullptr;
    int index = 0; // the axis or item handed to `slot`
    NumberField number{};
    ChoiceField choice{};
    TrackBarField trackBar{};
    // The board takes only a finite value above zero (steps per unit, speeds,
    // accelerations, jog distances).
    bool mustBePositive = false;

    // The setting's value as a real (a flag 0 or 1); 0 for a key without one.
    double valueIn(const ConfigSnapshot& s) const;
    // Sets the setting from a real (a flag: non-zero is true).
    void setIn(ConfigSnapshot& s, double value) const;
};

// Every key of a profile in the writer's order.
const std::vector<ProfileKey>& machineProfileKeys();

} // namespace sparvel
