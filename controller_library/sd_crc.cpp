/*
 * Computes CRC-16/XMODEM one bit at a time, most significant bit first; passing a previous result
 * as crc continues one check over several pieces.
 */
#include "controller_library/sd_crc.h"

namespace morvane {

uint16_t crc16Xmodem(std::span<const uint8_t> bytes, uint16_t crc) {
    for (uint8_t b : bytes) {
        crc = static_cast<uint16_t>(crc ^ (b << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

} // namespace morvane
