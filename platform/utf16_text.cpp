/*
 * Converts between UTF-16 bytes with a byte-order mark and the program's UTF-8, decoding strictly
 * and encoding leniently. Decoding rejects input that could not be written back unchanged, while
 * encoding always puts a mark in front and turns bad UTF-8 into U+FFFD; appendUtf8 and nextUtf8
 * handle the UTF-8 side.
 */
#include "platform/utf16_text.h"

#include "platform/utf8_text.h"

#include <cstdint>

namespace sparvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes one 16-bit unit as two bytes in the given order: the mark 0xFEFF becomes FF FE
// little-endian.
void appendUnit(std::string& out, uint16_t unit, Utf16Order order) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    if (order == Utf16Order::BigEndian) {
        out += high;
        out += low;
    } else {
        out += low;
        out += high;
    }
}

} // namespace

Utf16Order utf16Mark(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        return Utf16Order::LittleEndian;
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
        return Utf16Order::BigEndian;
    return Utf16Order::None;
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, Utf16Order order) {
    if (order == Utf16Order::None)
        return std::nullopt;
    // Only a mark matching the requested order is dropped; a mark of the other order stays and is
    // decoded as an ordinary unit.
    if (utf16Mark(bytes) == order)
        bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    auto unitAt = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<uint16_t>(order == Utf16Order::BigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const uint16_t unit = unitAt(i);
        // A low surrogate reaching here has no high surrogate before it.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return std::nullopt;
        if (unit < 0xD800 || unit > 0xDBFF) {
            appendUtf8(out, unit);
            continue;
        }
        // A high surrogate needs a whole following unit, so four bytes from i must fit.
        if (i + 4 > bytes.size())
            return std::nullopt;
        const uint16_t low = unitAt(i + 2);
        if (low < 0xDC00 || low > 0xDFFF)
            return std::nullopt;
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        // Steps past the low surrogate; the loop's own step passes the high one.
        i += 2;
    }
    return out;
}

std::string utf8ToUtf16(std::string_view utf8, Utf16Order order) {
    std::string out;
    out.reserve(utf8.size() * 2 + 2);
    appendUnit(out, 0xFEFF, order);
    for (size_t at = 0; at < utf8.size();) {
        // nextUtf8 moves at forward by at least one byte on every call, so the loop ends even on
        // broken input.
        const char32_t cp = nextUtf8(utf8, at).value_or(kReplacement);
        if (cp < 0x10000) {
            appendUnit(out, static_cast<uint16_t>(cp), order);
        } else {
            const char32_t v = cp - 0x10000;
            // Example: U+1F600 gives v = 0xF600, high 0xD800 + 0x3D = 0xD83D, low 0xDC00 + 0x200 =
            // 0xDE00.
            appendUnit(out, static_cast<uint16_t>(0xD800 + (v >> 10)), order);
            appendUnit(out, static_cast<uint16_t>(0xDC00 + (v & 0x3FF)), order);
        }
    }
    return out;
}

} // namespace sparvel
