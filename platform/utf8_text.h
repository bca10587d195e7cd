#pragma once
// UTF-8 code points one at a time, for the converters between the program's
// UTF-8 and the other forms files come in (Windows-1252, UTF-16).

#include <optional>
#include <string>
#include <string_view>

namespace sparvel {

void appendUtf8(std::string& out, char32_t codePoint);

// The code point of `utf8` at `at`, moving `at` past it; nullopt for a broken,
// overlong or surrogate sequence, past which `at` moves one byte.
std::optional<char32_t> nextUtf8(std::string_view utf8, size_t& at);

// True when `text` is well-formed UTF-8.
bool isUtf8(std::string_view text);

} // namespace sparvel
