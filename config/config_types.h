#pragma once
// Records and fixed tables of the configuration store: one axis, one tool, the
// names the settings files and the displays build their keys and labels from.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sparvel {

inline constexpr int kAxisCount = 6;          // X, Y, Z, A, B, C
inline constexpr int kCoordinateSystems = 9;  // G54 .. G59.3
inline constexpr int kOutputFunctions = 13;   // entries of OutputBits
inline constexpr int kToolTableSize = 257;    // entries 0..256; 0 is never used
inline constexpr int kLastSearchedTool = 255; // lookups search entries 1..255
inline constexpr int kMaxTools = 255;         // tools the table takes in

using TAxisName = std::array<std::string_view, kAxisCount>;
inline constexpr TAxisName axisNames = {"X", "Y", "Z", "A", "B", "C"};

inline constexpr std::array<std::string_view, kCoordinateSystems> CSNames = {
    "G54", "G55", "G56", "G57", "G58", "G59", "G59.1", "G59.2", "G59.3"};

// Metric and inch unit names: length, linear velocity, angular velocity.
struct UnitNames {
    std::string_view metric;
    std::string_view inch;
};
inline constexpr std::array<UnitNames, 3> AxisUnit = {
    UnitNames{"mm", "in"}, UnitNames{"mm/min", "in/min"}, UnitNames{"deg./min", "deg./min"}};

inline constexpr std::string_view varFileName = "rs274ngc.var";
inline constexpr std::string_view ToolFileName = "rs274ngc.tool_default";
inline constexpr std::string_view MachinesFileName = "Machines.ini";
inline constexpr std::string_view ToolChangeFileName = "ToolChange.ini";
inline constexpr std::string_view MacrosFileName = "Macros.ini";
inline constexpr std::string_view DefaultMachine = "Default";

struct TAxis {
    std::string Name{};      // at most 255 characters
    double resolution = 0;   // steps per mm, or per degree on a rotary axis
    double MaxVelocity = 0;  // units per minute
    double Acceleration = 0; // units per second squared
    double MinLim = 0;       // soft limits, machine coordinates
    double MaxLim = 0;
    bool IsRotary = false;
    double HomePosition = 0;  // machine position given at the home switch
    double HomeOffset = 0;    // distance moved off the switch after homing
    double HomeVelocity1 = 0; // % of MaxVelocity
    int32_t HomeSequence = 0; // 0-based homing order
    bool ReverseHome = false;
    double Backlash = 0; // mm or degrees
    bool Used = false;

    bool operator==(const TAxis&) const = default;
};

struct TToolEntry {
    int32_t ID = 0;      // the "FMS" column of the tool file
    int32_t Slot = 0;    // the T number programs use; every lookup matches it
    double length = 0;   // mm
    double diameter = 0; // mm
    std::string comment; // at most 255 characters
    int32_t units = 0;   // 1 shows "IN", anything else "mm"

    bool operator==(const TToolEntry&) const = default;
};

// An entry with nothing in it; `units` does not count.
inline bool ToolEmpty(const TToolEntry& t) {
    return t.ID <= 0 && t.Slot <= 0 && t.length <= 0 && t.diameter <= 0 && t.comment.empty();
}

} // namespace sparvel
