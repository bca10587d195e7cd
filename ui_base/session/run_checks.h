#pragma once
// The checks before a program run, in the order the operator meets them, and
// the small tests they are made of: homed axes, an M6 on the start line, the
// tool over the tool-length sensor, an open door. Each refusal carries the
// caption and text (source texts) of its warning.

#include "config/config_snapshot.h"
#include "controller_library/MorvaneController.h"
#include "platform/translation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sparvel {

struct Refusal {
    std::string caption; // empty: a plain message without caption
    std::string text;
    bool operator==(const Refusal&) const = default;
};

// The first n axes (n = AxisNumber index + 2) are homed.
bool CheckHomeDone(const std::array<bool, 6>& homed, int axisNumberIndex);

// The start line may hold a tool change: its text before the first "(",
// upper-cased, contains "M6" (so M60 and M61 count too), or an M word outside
// the comments reads as 6 (M06, "M 6", an M6 after a comment).
bool BlockHasM6(std::string_view line);

// The operator may leave the shown page of the left page control: never while
// the simulation runs; otherwise with the board idle, or at a limit while no
// jog is held.
bool operatorPageMayChange(bool simOn, TControllerStatus board, bool jogging);

// The tool's X and Y (mm) lie over the tool-length sensor: within its square
// (edges included) or its circle.
bool CheckOverToolSensor(double xMm, double yMm, const ConfigSnapshot& config);

// The door input (cbDoorSecurity: 0 none, k input k - 1) reports the door open.
bool DoorOpen(int doorInputIndex, uint8_t inbits);

// Said when a connected board has not taken its configuration block: the
// machine is not enabled and no move is sent to it.
inline constexpr const char* kNotConfiguredText =
    N_("The controller has not taken its configuration: correct the machine configuration and "
       "save it.")
        .data();

struct RunCheckInputs {
    bool connected = false;
    bool configured = false; // the connected board took its configuration block
    TControllerStatus board = TControllerStatus::csIdle;
    std::array<bool, 6> homed{};
    bool HasSub = false;
    int32_t StartBlockRow = 1;
    std::string startLine; // the editor line StartBlockRow
    double machineXMm = 0;
    double machineYMm = 0;
    uint8_t inbits = 0;
    bool FileOutOfLimits = false;
};

enum class RunCheck {
    Go,       // every check passed
    Refused,  // a warning is shown
    Silent,   // the board is busy: nothing happens, nothing is said
};

struct RunCheckResult {
    RunCheck outcome = RunCheck::Go;
    std::optional<Refusal> refusal;
};

// The checks of a run before homing (connection, manual and automatic tool
// change, door, soft limits, board state), first failure wins.
RunCheckResult runPreChecks(const RunCheckInputs& in, const ConfigSnapshot& config);

// The machine-mode switch: what a click on "Enable/Disable machine" does.
struct MachineModeStep {
    bool enabled;         // MachineEnabled afterwards
    std::string message;  // message bar text, may be empty
    bool warnNoBoard;     // "Controller not detected"
    bool stopHint;        // the balloon "Stop machine."
    bool notConfigured = false; // refused: the board has not taken its configuration
};
// `configured`: the connected board took its configuration block.
MachineModeStep machineModeClick(bool enabled, bool running, bool connected, bool configured);

// A link the help menu may hand to the browser: an http or https address,
// never a local program or file.
bool isWebAddress(std::string_view link);

// The line of a macro button, "M" + n, for 100 <= n <= 200; nothing otherwise.
std::optional<std::string> macroButtonLine(int32_t number);

// The tool the operator typed as the one in the spindle: a whole number from
// 0 (no tool) to the highest tool number a program may name; nothing for any
// other text, which is never taken for a tool.
std::optional<int32_t> typedToolNumber(std::string_view text);

} // namespace sparvel
