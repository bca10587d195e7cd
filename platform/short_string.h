#pragma once
// Length-prefixed strings of at most 255 characters, the only string form that
// crosses the controller library's boundary.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sparvel {

struct ShortString {
    uint8_t length = 0;
    char text[255] = {};
};
static_assert(sizeof(ShortString) == 256);

// Longer text is cut to its first 255 characters.
inline ShortString makeShortString(std::string_view value) {
    ShortString s;
    size_t n = std::min<size_t>(value.size(), sizeof s.text);
    std::memcpy(s.text, value.data(), n);
    s.length = static_cast<uint8_t>(n);
    return s;
}

inline std::string toStdString(const ShortString& s) { return std::string(s.text, s.length); }

inline std::string cutToShortString(std::string_view value) {
    return std::string(value.substr(0, std::min<size_t>(value.size(), 255)));
}

} // namespace sparvel
