/*
 * Builds and checks the simulated firmware image. The image holds a name and four version
 * characters at its start, its whole body XORed with a key stream from a generator seeded by the
 * version, and a CRC-32 stored last. firmwareImageIntact compares only the size and that CRC, so
 * it needs no version.
 */
#include "board_sim/firmware_image.h"

#include <array>

namespace sparvel::board {

namespace {

uint32_t crc32(std::span<const uint8_t> bytes) {
    // The byte-wise lookup table is built once, on first use.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace

std::vector<uint8_t> makeFirmwareImage(std::string_view version) {
    std::vector<uint8_t> image(kFirmwareImageBytes, 0);
    // The plain image names itself; the rest of the code is not simulated.
    const std::string_view name = "SparvelFW";
    size_t at = 0;
    for (char c : name)
        image[at++] = static_cast<uint8_t>(c);
    // A version shorter than four characters is padded with '0', so "12" is stored as "1200"; a
    // longer version keeps only its first four characters.
    for (size_t i = 0; i < 4; ++i)
        image[at++] = static_cast<uint8_t>(i < version.size() ? version[i] : '0');
    // Enciphered with a key stream seeded by the version (xorshift64*).
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // Each version character is folded into the seed, so versions that differ in any character
    // give different key streams.
    for (char c : version)
        state = (state ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
    const size_t body = kFirmwareImageBytes - 4;
    for (size_t i = 0; i < body; i += 8) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const uint64_t key = state * 0x2545F4914F6CDD1Dull;
        // Each generator output keys eight bytes, low byte first. The inner bound stops at the
        // body's end, so the four CRC bytes are never keyed.
        for (size_t k = 0; k < 8 && i + k < body; ++k)
            image[i + k] ^= static_cast<uint8_t>(key >> (8 * k));
    }
    const uint32_t check = crc32(std::span(image).first(body));
    for (size_t k = 0; k < 4; ++k)
        image[body + k] = static_cast<uint8_t>(check >> (8 * k));
    return image;
}

bool firmwareImageIntact(std::span<const uint8_t> image) {
    if (image.size() != kFirmwareImageBytes)
        return false;
    const size_t body = image.size() - 4;
    uint32_t stored = 0;
    for (size_t k = 0; k < 4; ++k)
        stored |= uint32_t(image[body + k]) << (8 * k);
    return crc32(image.first(body)) == stored;
}

} // namespace sparvel::board
