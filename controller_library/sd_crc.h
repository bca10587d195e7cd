#pragma once
// The check of each 512-byte sector the board sends from its card: CRC-16/XMODEM
// (polynomial 0x1021, initial value 0, nothing reflected, no final XOR). The
// board sends the data's CRC high byte first, so the CRC over the data and those
// two bytes is 0 for an intact sector.

#include <cstdint>
#include <span>

namespace morvane {

inline constexpr size_t kSectorSize = 512;
// A sector as it travels in a sector-read answer: data, then its CRC.
inline constexpr size_t kSectorWithCrc = kSectorSize + 2;

uint16_t crc16Xmodem(std::span<const uint8_t> bytes, uint16_t crc = 0);

} // namespace morvane
