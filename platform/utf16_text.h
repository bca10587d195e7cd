#pragma once
// UTF-16 text with its byte-order mark, as Windows editors save a file they
// call "Unicode". The program works in UTF-8; a file that came as UTF-16 is
// read through here and written back in the same form.

#include <optional>
#include <string>
#include <string_view>

namespace sparvel {

enum class Utf16Order { None, LittleEndian, BigEndian };

// The byte order named by the mark at the start of `bytes`, None without one.
Utf16Order utf16Mark(std::string_view bytes);

// UTF-8 of UTF-16 `bytes` in `order`, the mark (if any) left out. nullopt
// for an odd length or a surrogate without its pair: such a file cannot be
// written back as it was.
std::optional<std::string> utf16ToUtf8(std::string_view bytes, Utf16Order order);

// UTF-16 in `order` with its mark in front. Broken UTF-8 sequences become
// U+FFFD.
std::string utf8ToUtf16(std::string_view utf8, Utf16Order order);

} // namespace sparvel
