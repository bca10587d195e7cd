#pragma once
// Text in the Windows-1252 code page, the 8-bit form that binary records of the
// settings files carry. The program itself works in UTF-8.

#include "platform/utf8_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace sparvel {

// Characters the code page lacks (and broken UTF-8 sequences) become '?'.
std::string utf8ToCp1252(std::string_view utf8);
// Every byte has a character, except the five unassigned ones, which become U+FFFD.
std::string cp1252ToUtf8(std::string_view cp1252);

// Lossless forms for texts that must come back byte for byte (programs and card
// file names written in the code page): the five holes read as the control
// characters U+0081, U+008D, U+008F, U+0090 and U+009D, and
// utf8ToCp1252Exact answers nullopt rather than change a character the code
// page lacks.
std::string cp1252ToUtf8Exact(std::string_view cp1252);
std::optional<std::string> utf8ToCp1252Exact(std::string_view utf8);

// At most `maxBytes` bytes of UTF-8 text, never splitting a character.
std::string_view cutUtf8(std::string_view text, size_t maxBytes);

} // namespace sparvel
