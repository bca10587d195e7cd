#pragma once
// The commands the board takes into its command buffer and executes in order,
// as values: decoded from link requests and from card programs.

#include <array>
#include <cstdint>
#include <variant>

#include "board_sim/linear_motion.h"

namespace sparvel::board {

struct MoveCommand {
    StepVector target{};
    int32_t speed = 0;    // steps per second of the axis travelling furthest
    int32_t endSpeed = 0; // 0: stop at the end
    uint8_t axisFlags = 0;
    uint8_t keepAxes = 0; // bit per axis: that axis stays where it is
};
// Takes up mechanical play: the motors turn, the position counters stay.
struct BacklashCommand {
    StepVector distance{};
    int32_t speed = 0;
};
struct DelayCommand {
    int32_t ms = 0;
};
struct OutputsCommand {
    uint8_t bits = 0;
    uint8_t mask = 0;
};
struct AnalogOutputCommand {
    uint8_t value = 0;
};
struct ToolCommand {
    uint16_t tool = 0;
};
struct WaitInputCommand {
    uint8_t bits = 0;
    uint8_t mask = 0;
};
struct ProgramPauseCommand {};
struct ProbeCommand {
    int32_t x = 0, y = 0, z = 0;
    int32_t speed = 0;
    uint8_t direction = 0; // 0: stop on touch; otherwise stop when contact is lost
};
struct OriginCommand {
    std::array<float, 6> origin{};
    uint8_t keepAxes = 0; // bit per axis: that axis keeps its origin
};
struct TorchHeightCommand {
    uint8_t on = 0;
};
struct HomeCommand {
    uint8_t axisBits = 0;
    uint8_t directionBits = 0; // set: search in the positive direction
    int32_t speed = 0;         // 0: take the home position where the axis stands
    uint8_t divider = 1;       // release speed = speed / divider
    uint8_t delayMs = 0;       // rest at the switch before releasing it
};
struct AccelerationCommand {
    int32_t stepsPerS2 = 0; // 0: the configuration's accelerations alone
};
struct SetPositionCommand {
    StepVector position{};
};

using BoardCommand =
    std::variant<MoveCommand, BacklashCommand, DelayCommand, OutputsCommand, AnalogOutputCommand,
                 ToolCommand, WaitInputCommand, ProgramPauseCommand, ProbeCommand, OriginCommand,
                 TorchHeightCommand, HomeCommand, AccelerationCommand, SetPositionCommand>;

enum class Acceptance { Accepted, BufferFull, NullMove };

} // namespace sparvel::board
