#pragma once
// The simulator's small control channel: one text line per action on the world
// around the board (inputs, switches, analog registers, events, a limit), so the
// operator's panel can be exercised without wiring. Lines and answers:
//   inputs BITS        general inputs (bit n = input n)
//   ctrl BITS          control inputs by meaning: 4 pause, 8 probe, 16 e-stop, 32 limit
//   home BITS          home switches held active (X 16, Y 32, Z 64, A 128, B 1, C 2)
//   analog N VALUE     analog input register N (0-3)
//   event CODE         a board event, reported by the next position read
//   limit              a limit switch trips
//   card crc N|off     the card sends a wrong CRC for sector N of a file read
//   card short on|off  the card's writes store half their bytes and fail
//   card silent on|off the card's requests get no answer
//   status             "state=... buffer=N pos=x,y,z,a,b,c"
// BITS and numbers are decimal or 0x-prefixed hexadecimal. Every answer is
// "ok", "error: ..." or the status line.

#include <string>
#include <string_view>

#include "board_sim/simulated_board.h"

namespace sparvel::board {

std::string applyControlLine(SimulatedBoard& board, std::string_view line);

} // namespace sparvel::board
