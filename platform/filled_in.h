#pragma once
// Values put into a translated text at its numbered marks, so that a
// translation may name them in any order.

#include <initializer_list>
#include <string>
#include <string_view>

namespace sparvel {

// `text` with "%1", "%2", ... replaced by `values` in turn.
inline std::string filledIn(std::string text, std::initializer_list<std::string_view> values) {
    int n = 0;
    for (std::string_view value : values) {
        const std::string mark = "%" + std::to_string(++n);
        if (size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}

} // namespace sparvel
