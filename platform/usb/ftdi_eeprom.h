#pragma once
// The configuration memory image of an FTDI chip: the vendor and product ids
// in words 1 and 2, a checksum in the last word over all the words before it.
// Chips whose memory follows another layout (a user area left out of the sum)
// fail the checksum test and are not rewritten.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sparvel::usb {

// The chip's checksum of an image: seeded, each word folded in and the sum
// turned one bit left, over every word but the last.
uint16_t ftdiEepromChecksum(std::span<const uint8_t> image);

// The image with the given ids and its checksum made anew, nothing else
// changed; nothing when the image is no whole number of words or its own
// checksum does not hold.
std::optional<std::vector<uint8_t>> ftdiEepromWithIds(std::span<const uint8_t> image,
                                                      uint16_t vendorId, uint16_t productId);

} // namespace sparvel::usb
