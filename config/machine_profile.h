#pragma once
// "Machines.ini": one section per machine profile holding every machine-specific
// setting, and the profile list.

#include "config_snapshot.h"

#include "platform/ini_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

// Reads the profile `section` into the settings, every key of the table
// (machine_profile_keys.h); a missing key gives its factory value. A value the
// board cannot take (a real that is not finite, a resolution, speed,
// acceleration or jog distance of zero or below, a minimum limit above its
// maximum) is refused:
// its factory value stands in for it and the key is listed in
// `refusedProfileKeys`. Then the values derived from the loaded controls are
// recomputed.
void ruReadMachineData(const IniFile& machines, std::string_view section, ConfigSnapshot& s);
// Per-axis keys of Axis[0..5] ("XResolution", "AHome velocity 1", ...), as read.
void ruReadAxis(const IniFile& machines, std::string_view section, ConfigSnapshot& s);
// "JOGSpeed1" .. "JOGDist5".
void ruReadJogData(const IniFile& machines, std::string_view section, ConfigSnapshot& s);

// Writes the machine half of the settings into the profile `section`, in the
// writer's order and spelling, as one file write. "CurrentTool" takes
// `activeTool`, the tool active now. A refused key whose setting still holds
// the value that stood in for it is not written: the file keeps what the
// operator put there until the operator sets another value. Throws
// IniWriteError.
void ruWriteMachineData(IniFile& machines, std::string_view section, const ConfigSnapshot& s,
                        int32_t activeTool);
void ruWriteAxis(IniFile& machines, std::string_view section, const ConfigSnapshot& s);
void ruWriteJogData(IniFile& machines, std::string_view section, const ConfigSnapshot& s);
// "UJogDist0" .. "UJogDist4": the operator's own jog distances.
void ruWriteOperatorJogDistances(IniFile& machines, std::string_view section,
                                 const ConfigSnapshot& s);

// What the operator is told when the profile last read held values the board
// cannot take: the profile and the keys (translated); none when it held none.
std::optional<std::string> refusedProfileMessage(const ConfigSnapshot& s);
// The keys of settings about to be saved whose values the board cannot take,
// in the profile's order; empty when it can take them all.
std::vector<RefusedProfileKey> unacceptableValues(const ConfigSnapshot& s);
// Why settings about to be saved cannot be: those keys (translated); none when
// the board can take them all.
std::optional<std::string> unacceptableValuesMessage(const ConfigSnapshot& s);

// The profile list as the machine choice shows it.
struct MachineList {
    std::vector<std::string> names; // sections in file order
    int selected = -1;              // item of the current profile, -1 for none
    std::string currentMachine;     // the profile in use after the check
    bool fellBack = false;          // the named profile was missing
};
// The sections of the file; the current profile is selected when it is among
// them (case ignored). Otherwise the profile becomes "Default", and its item is
// selected (item 0 when there is no "Default" section). A file that is there
// and was not read lists the current profile alone and keeps it.
MachineList FillMachines(const IniFile& machines, std::string_view currentMachine);

// A profile exists while its section holds at least one key.
bool MachineNameExists(const IniFile& machines, std::string_view name);
void DeleteMachine(IniFile& machines, std::string_view name);

} // namespace sparvel
