#include "ansi_text.h"

#include "platform/utf8_text.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sparvel {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where the code page leaves a hole.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of `cp`, or nullopt when the code page lacks it. With `holes`, the
// control characters standing for the five unassigned bytes map back to them.
std::optional<char> cp1252Byte(char32_t cp, bool holes) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp)
            return static_cast<char>(0x80 + i);
    if (holes && cp >= 0x80 && cp < 0xA0 && kHigh[cp - 0x80] == 0)
        return static_cast<char>(cp);
    return std::nullopt;
}

char toCp1252(char32_t cp) {
    return cp1252Byte(cp, false).value_or('?');
}

// With `keepHoles`, the five unassigned bytes read as the control characters
// of their own value, else as U+FFFD.
std::string decodeCp1252(std::string_view cp1252, bool keepHoles) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 8);
    for (char ch : cp1252) {
        const auto b = static_cast<uint8_t>(ch);
        char32_t cp = b;
        if (b >= 0x80 && b < 0xA0)
            cp = kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : keepHoles ? cp : 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto cp = nextUtf8(utf8, i);
        out += cp ? toCp1252(*cp) : '?';
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view cp1252) {
    return decodeCp1252(cp1252, false);
}

std::string cp1252ToUtf8Exact(std::string_view cp1252) {
    return decodeCp1252(cp1252, true);
}

std::optional<std::string> utf8ToCp1252Exact(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto cp = nextUtf8(utf8, i);
        const auto byte = cp ? cp1252Byte(*cp, true) : std::nullopt;
        if (!byte)
            return std::nullopt;
        out += *byte;
    }
    return out;
}

std::string_view cutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    size_t n = maxBytes;
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

} // namespace sparvel
