/*
 * Converts maintenance-history entries between THistory and a fixed 296-byte little-endian record,
 * and between such records and hexadecimal text. encodeHistory writes each field at a fixed
 * offset, and decodeHistory reads it back from the same offset. The offset constants are therefore
 * the only layout both sides share. toHex and fromHex carry the bytes to and from text.
 * GuidGenerator spreads two 64-bit draws of its engine across the TGUID parts, and guidToString
 * formats them in braces with dashes.
 */
#include "maintenance_history.h"

#include "config/settings/ansi_text.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

namespace sparvel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Field offsets of the stored record.
constexpr size_t kDateAt = 0;
// The date fills bytes 0..7 and the counter 8..11. Bytes 12..15 stay zero because encodeHistory
// starts from a zeroed array.
constexpr size_t kCounterAt = 8;
constexpr size_t kValueAt = 16;
constexpr size_t kCommentAt = 24;
constexpr size_t kCommentBytes = 256;
constexpr size_t kGuidAt = 280;
// These asserts tie the layout to kHistoryRecordBytes, so changing the comment size without moving
// kGuidAt, or changing the record size, fails to compile.
static_assert(kGuidAt + 16 == kHistoryRecordBytes);
static_assert(kCommentAt + kCommentBytes == kGuidAt);

// Writes the low `bytes` bytes of value, least significant first: 0x1234 with 2 bytes gives 0x34
// then 0x12.
void putLe(uint8_t* at, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads the same order back. Callers pass only 2, 4 or 8.
uint64_t getLe(const uint8_t* at, size_t bytes) {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return value;
}

// Emits the lowest `digits` nibbles, most significant first, so 0xAB with 4 digits gives "00AB".
void appendHex(std::string& out, uint64_t value, int digits) {
    for (int d = digits - 1; d >= 0; --d)
        out += kHexDigits[(value >> (4 * d)) & 0xF];
}

// Returns -1 for any other character, and fromHex stops when it sees it.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string guidToString(const TGUID& g) {
    std::string out = "{";
    appendHex(out, g.D1, 8);
    out += '-';
    appendHex(out, g.D2, 4);
    out += '-';
    appendHex(out, g.D3, 4);
    out += '-';
    // D4's first two bytes form the fourth group and its last six the fifth, two digits each.
    for (size_t i = 0; i < 8; ++i) {
        if (i == 2)
            out += '-';
        appendHex(out, g.D4[i], 2);
    }
    out += '}';
    return out;
}

// A clock seed gives a different sequence each run; the seeded constructor gives a repeatable one.
GuidGenerator::GuidGenerator()
    : engine_(static_cast<uint64_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

// The low 32 bits of the first draw become D1, the next 16 D2 and the top 16 D3. The second draw
// fills D4, lowest byte first.
TGUID GuidGenerator::CreateGUID() {
    uint64_t a = engine_();
    uint64_t b = engine_();
    TGUID g;
    g.D1 = static_cast<uint32_t>(a);
    g.D2 = static_cast<uint16_t>(a >> 32);
    g.D3 = static_cast<uint16_t>(a >> 48);
    for (size_t i = 0; i < 8; ++i)
        g.D4[i] = static_cast<uint8_t>(b >> (8 * i));
    return g;
}

HistoryBytes encodeHistory(const THistory& entry) {
    HistoryBytes bytes{};
    // Doubles are stored as their raw 64-bit pattern, so decoding gives back the same value bit
    // for bit.
    putLe(&bytes[kDateAt], std::bit_cast<uint64_t>(entry.Date), 8);
    // The signed counter is stored as its 32-bit two's-complement pattern, so -1 becomes FF FF FF
    // FF.
    putLe(&bytes[kCounterAt], static_cast<uint32_t>(entry.mntnt), 4);
    putLe(&bytes[kValueAt], std::bit_cast<uint64_t>(entry.value), 8);
    std::string text = utf8ToCp1252(entry.comment);
    // The cut counts code-page bytes after conversion, not UTF-8 bytes. A 300-byte converted
    // comment keeps 255, and its length byte reads 255.
    size_t length = std::min<size_t>(text.size(), kCommentBytes - 1);
    bytes[kCommentAt] = static_cast<uint8_t>(length);
    std::memcpy(&bytes[kCommentAt + 1], text.data(), length);
    // The first three GUID parts go in little-endian, while D4 is copied in order.
    putLe(&bytes[kGuidAt], entry.guid.D1, 4);
    putLe(&bytes[kGuidAt + 4], entry.guid.D2, 2);
    putLe(&bytes[kGuidAt + 6], entry.guid.D3, 2);
    std::memcpy(&bytes[kGuidAt + 8], entry.guid.D4.data(), 8);
    return bytes;
}

THistory decodeHistory(std::span<const uint8_t> input) {
    HistoryBytes bytes{};
    // Working on a zeroed local copy lets every fixed offset below be read without checking the
    // input's length.
    std::memcpy(bytes.data(), input.data(), std::min(input.size(), bytes.size()));
    THistory entry;
    entry.Date = std::bit_cast<double>(getLe(&bytes[kDateAt], 8));
    entry.mntnt = static_cast<int32_t>(static_cast<uint32_t>(getLe(&bytes[kCounterAt], 4)));
    entry.value = std::bit_cast<double>(getLe(&bytes[kValueAt], 8));
    // A length byte is at most 255, so the text read always stays inside the comment area, ending
    // before kGuidAt.
    size_t length = bytes[kCommentAt];
    entry.comment = cp1252ToUtf8(
        std::string_view(reinterpret_cast<const char*>(&bytes[kCommentAt + 1]), length));
    entry.guid.D1 = static_cast<uint32_t>(getLe(&bytes[kGuidAt], 4));
    entry.guid.D2 = static_cast<uint16_t>(getLe(&bytes[kGuidAt + 4], 2));
    entry.guid.D3 = static_cast<uint16_t>(getLe(&bytes[kGuidAt + 6], 2));
    std::memcpy(entry.guid.D4.data(), &bytes[kGuidAt + 8], 8);
    return entry;
}

std::string toHex(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes)
        appendHex(out, b, 2);
    return out;
}

std::vector<uint8_t> fromHex(std::string_view text) {
    std::vector<uint8_t> bytes;
    // A trailing odd digit is dropped, and the first bad pair ends the result, so "0A1G" yields
    // just 0x0A.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

} // namespace sparvel
