#pragma once
// Every request the board receives, written out as one readable line: the
// request's name and its fields by name, in the order they travel. It is what
// a support engineer asks for when a machine does something odd, and what the
// end-to-end tests of the operator program read back.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace sparvel::board {

// "CM_HOME axisBits=0x07 directionBits=0x00 speed=4000 divider=2 homeDelay=50".
// Bit masks are hexadecimal, reals in their shortest exact form with a point.
// A code the board does not know reads "UNKNOWN(7) payload=3"; a payload of
// another size than its request's ends with " malformed payload=N".
std::string describeRequest(uint8_t code, std::span<const uint8_t> payload);

// Told of each request as the board reads it, with the board's own time (ms
// of machine time since it started). Called on the board's thread, under its
// lock: it must be quick and must not call back into the board.
using RequestTrace = std::function<void(double machineMs, const std::string& line)>;

} // namespace sparvel::board
