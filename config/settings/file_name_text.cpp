#include "config/settings/file_name_text.h"

#include "config/settings/ansi_text.h"
#include "platform/utf8_text.h"

#include <charconv>

namespace sparvel {
namespace {

constexpr std::string_view kFileAddress = "file://";

// The byte a "%XX" escape at `at` stands for, when it is one.
bool readEscape(std::string_view text, size_t at, char& byte) {
    if (at + 3 > text.size() || text[at] != '%')
        return false;
    unsigned value = 0;
    const char* first = text.data() + at + 1;
    const auto [end, error] = std::from_chars(first, first + 2, value, 16);
    if (error != std::errc() || end != first + 2)
        return false;
    byte = static_cast<char>(value);
    return true;
}

// What an ini value cannot carry as it is: bytes that are not UTF-8, line
// breaks and other control bytes, the blanks and quotes an ini reader takes
// off its ends, and the address form itself.
bool needsAddress(std::string_view bytes) {
    if (bytes.empty())
        return false;
    if (!isUtf8(bytes) || bytes.substr(0, kFileAddress.size()) == kFileAddress)
        return true;
    for (char ch : bytes)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            return true;
    const auto trimmed = [](char ch) { return ch == ' ' || ch == '"' || ch == '\''; };
    return trimmed(bytes.front()) || trimmed(bytes.back());
}

} // namespace

std::string fileNameText(std::string_view bytes) {
    if (isUtf8(bytes))
        return std::string(bytes);
    // Part by part: a folder named in UTF-8 keeps its letters beside a file
    // named in the code page.
    std::string out;
    size_t at = 0;
    while (at <= bytes.size()) {
        size_t end = bytes.find('/', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view part = bytes.substr(at, end - at);
        out += isUtf8(part) ? std::string(part) : cp1252ToUtf8(part);
        if (end < bytes.size())
            out += '/';
        at = end + 1;
    }
    return out;
}

std::string storedFileName(std::string_view bytes) {
    if (!needsAddress(bytes))
        return std::string(bytes);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(kFileAddress);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F || ch == '%' || ch == '"' || ch == '\'') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string fileNameFromStored(std::string_view stored) {
    if (stored.substr(0, kFileAddress.size()) != kFileAddress)
        return std::string(stored);
    stored.remove_prefix(kFileAddress.size());
    std::string out;
    for (size_t i = 0; i < stored.size(); ++i) {
        char byte = 0;
        if (readEscape(stored, i, byte)) {
            out += byte;
            i += 2;
        } else {
            out += stored[i];
        }
    }
    return out;
}

} // namespace sparvel
