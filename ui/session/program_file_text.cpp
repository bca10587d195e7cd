/*
 * Turns a program file's bytes into UTF-8 editor text and back, keeping the file's encoding. A
 * file that is not UTF-8 is read as Windows-1252 and written back in it.
 */
#include "ui/session/program_file_text.h"

#include "config/settings/ansi_text.h"

#include <algorithm>

namespace sparvel {

ProgramFileText decodeProgramFile(std::string_view bytes) {
    ProgramFileText file;
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) {
        // For example, "a\nb\0" has one newline before the NUL, so nulLine is 2 and utf8 stays
        // empty.
        file.nulLine = 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + nul, '\n'));
        return file;
    }
    if (isUtf8(bytes)) {
        file.utf8 = std::string(bytes);
    } else {
        file.utf8 = cp1252ToUtf8Exact(bytes);
        file.encoding = ProgramEncoding::Windows1252;
    }
    return file;
}

ProgramFileText decodeProgramFileInPlace(std::string&& bytes) {
    // When there is no NUL and the bytes are UTF-8, the string is moved into the result. Any other
    // case goes to the copying decoder.
    if (bytes.find('\0') == std::string::npos && isUtf8(bytes)) {
        ProgramFileText file;
        file.utf8 = std::move(bytes);
        return file;
    }
    return decodeProgramFile(std::string_view(bytes));
}

std::string encodeProgramFile(std::string_view utf8, ProgramEncoding encoding) {
    // With no exact code-page byte for some character, the conversion yields nothing and the text
    // is written as UTF-8.
    if (encoding == ProgramEncoding::Windows1252)
        if (auto bytes = utf8ToCp1252Exact(utf8))
            return *std::move(bytes);
    return std::string(utf8);
}

} // namespace sparvel
