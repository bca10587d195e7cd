#pragma once
// The simulated board's firmware image, as the program carries it and copies
// onto the card: a fixed-size enciphered block whose last four bytes are the
// CRC-32 of everything before them (little-endian). Made at build time, the
// same bytes for the same version on every machine.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sparvel::board {

inline constexpr size_t kFirmwareImageBytes = 458772;

// The image of the firmware with the four-character version `version`.
std::vector<uint8_t> makeFirmwareImage(std::string_view version);

// The image's size and check value are right.
bool firmwareImageIntact(std::span<const uint8_t> image);

} // namespace sparvel::board
