#pragma once
// Text in the Windows-1252 code page, the 8-bit form that binary records of the
// settings files carry. The program itself works in UTF-8.

#include <string>
#include <string_view>

namespace sparvel {

// Characters the code page lacks (and broken UTF-8 sequences) become '?'.
std::string utf8ToCp1252(std::string_view utf8);
// Every byte has a character, except the five unassigned ones, which become U+FFFD.
std::string cp1252ToUtf8(std::string_view cp1252);

// At most `maxBytes` bytes of UTF-8 text, never splitting a character.
std::string_view cutUtf8(std::string_view text, size_t maxBytes);

} // namespace sparvel
