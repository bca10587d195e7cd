#pragma once
// The two records that travel to the board as one block, written and read field
// by field in their wire layout (little-endian, packed). Used by the library to
// send and read them and by the simulated board to receive and answer them.

#include <cstddef>
#include <cstdint>
#include <span>

#include "controller_library/MorvaneController.h"
#include "controller_library/byte_order.h"

namespace morvane {

inline constexpr size_t kConfigDataSize = 260;

// The fixed word the board checks before it takes a configuration block: sent
// little-endian in the store request, and high byte first in the firmware
// reprogramming request.
inline constexpr uint16_t kConfigGuardWord = 0xA55A;
inline constexpr size_t kScanConfigSize = 47;

void encodeConfigData(const TConfigData& config, ByteWriter& out);
// Reads 260 bytes; missing bytes read as zero and make the reader's failed() true.
TConfigData decodeConfigData(ByteReader& in);

void encodeScanConfig(const TScanConfig& config, ByteWriter& out);
TScanConfig decodeScanConfig(ByteReader& in);

} // namespace morvane
