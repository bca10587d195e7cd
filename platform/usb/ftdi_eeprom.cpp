/*
 * Rewrites the vendor and product ids in an FTDI configuration image and recomputes its trailing
 * checksum with ftdiEepromChecksum. The same checksum first tests the image as given, so an image
 * whose last word does not match is refused rather than rewritten.
 */
#include "platform/usb/ftdi_eeprom.h"

namespace sparvel::usb {

namespace {

constexpr uint16_t kSeed = 0xAAAA;
constexpr size_t kVendorIdWord = 1;
constexpr size_t kProductIdWord = 2;

// Words are little-endian: the low byte is at byte 2*word and the high byte follows it.
uint16_t wordAt(std::span<const uint8_t> image, size_t word) {
    return static_cast<uint16_t>(image[2 * word] | (image[2 * word + 1] << 8));
}

void setWord(std::vector<uint8_t>& image, size_t word, uint16_t value) {
    image[2 * word] = static_cast<uint8_t>(value & 0xFF);
    image[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

uint16_t ftdiEepromChecksum(std::span<const uint8_t> image) {
    const size_t words = image.size() / 2;
    uint16_t sum = kSeed;
    for (size_t w = 0; w + 1 < words; ++w) {
        sum = static_cast<uint16_t>(sum ^ wordAt(image, w));
        sum = static_cast<uint16_t>((sum << 1) | (sum >> 15));
    }
    return sum;
}

std::optional<std::vector<uint8_t>> ftdiEepromWithIds(std::span<const uint8_t> image,
                                                      uint16_t vendorId, uint16_t productId) {
    const size_t words = image.size() / 2;
    // Refuses an odd byte count or fewer than four words, because words 0 to 2 and a checksum word
    // after them must exist.
    if (image.size() % 2 != 0 || words <= kProductIdWord + 1)
        return std::nullopt;
    if (wordAt(image, words - 1) != ftdiEepromChecksum(image))
        return std::nullopt;
    std::vector<uint8_t> out(image.begin(), image.end());
    setWord(out, kVendorIdWord, vendorId);
    setWord(out, kProductIdWord, productId);
    setWord(out, words - 1, ftdiEepromChecksum(out));
    return out;
}

} // namespace sparvel::usb
