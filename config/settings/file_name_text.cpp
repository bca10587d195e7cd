#include "config/settings/file_name_text.h"

#include "config/settings/ansi_text.h"
#include "platform/utf8_text.h"

namespace sparvel {
namespace {

constexpr std::string_view kFileAddress = "file://";

int escapeDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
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
        if (stored[i] == '%' && i + 2 < stored.size() && escapeDigit(stored[i + 1]) >= 0 &&
            escapeDigit(stored[i + 2]) >= 0) {
            out += static_cast<char>(escapeDigit(stored[i + 1]) * 16 + escapeDigit(stored[i + 2]));
            i += 2;
        } else {
            out += stored[i];
        }
    }
    return out;
}

} // namespace sparvel
