#pragma once
// Reading a queued command's fields. A request on the link and a record of a
// card program lay out the same command in the same order; a card's records
// carry fewer axes, so the readers of moves and origins take the axis count.

#include <array>
#include <cstddef>

#include "board_sim/board_commands.h"
#include "controller_library/byte_order.h"

namespace sparvel::board {

// The axes a request on the link carries.
inline constexpr size_t kLinkAxes = std::tuple_size_v<StepVector>;

// Target, speed, end speed and axis flags; axes past `axes` stay at zero.
MoveCommand readMove(morvane::ByteReader& in, size_t axes);
BacklashCommand readBacklash(morvane::ByteReader& in, size_t axes);
OriginCommand readOrigin(morvane::ByteReader& in, size_t axes);
OutputsCommand readOutputs(morvane::ByteReader& in);
HomeCommand readHome(morvane::ByteReader& in);
ProbeCommand readProbe(morvane::ByteReader& in);
WaitInputCommand readWaitInput(morvane::ByteReader& in);

} // namespace sparvel::board
