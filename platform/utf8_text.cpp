/*
 * Encodes and decodes single UTF-8 code points and checks whole strings. nextUtf8 is the strict
 * decoder that isUtf8 and the UTF-16 converter step with; it moves the position past a valid
 * sequence, or one byte on any fault.
 */
#include "platform/utf8_text.h"

#include <cstdint>

namespace sparvel {

// The lead byte carries the high bits and each continuation byte six bits: U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<char32_t> nextUtf8(std::string_view utf8, size_t& at) {
    const auto lead = static_cast<uint8_t>(utf8[at]);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    // Fails when the continuation bytes would run past the end; a lone continuation byte or a lead
    // of F8 and above gives extra -1.
    if (extra < 0 || at + static_cast<size_t>(extra) >= utf8.size()) {
        ++at;
        return std::nullopt;
    }
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t cp = extra == 0 ? lead : (lead & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<uint8_t>(utf8[at + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms fail against the smallest value each length may hold: C0 80 decodes to 0,
    // below 0x80, and is rejected.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return std::nullopt;
    }
    at += static_cast<size_t>(extra) + 1;
    return cp;
}

bool isUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        // ASCII bytes are skipped directly; nextUtf8 would accept them the same way.
        if (static_cast<uint8_t>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        if (!nextUtf8(text, at))
            return false;
    }
    return true;
}

} // namespace sparvel
