/*
 * Converts between a program file's bytes and the editor's UTF-8 text, and records the encoding
 * and line ends so that a save can write the file back the same way. Decoding refuses text with a
 * NUL byte, then tells UTF-8 from Windows-1252. Encoding reverses the code-page choice, and
 * withLineEnds makes the line ends uniform.
 */
#include "ui_base/session/program_file_text.h"

#include "config/settings/ansi_text.h"

#include <algorithm>

namespace sparvel {

ProgramFileText decodeProgramFile(std::string_view bytes) {
    ProgramFileText file;
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) {
        file.nulLine = 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + nul, '\n'));
        return file;
    }
    file.lineEnds = lineEndsOf(bytes);
    if (isUtf8(bytes)) {
        file.utf8 = std::string(bytes);
    } else {
        // Bytes that are not valid UTF-8 are taken as Windows-1252, and that encoding is
        // remembered for the save.
        file.utf8 = cp1252ToUtf8Exact(bytes);
        file.encoding = ProgramEncoding::Windows1252;
    }
    return file;
}

ProgramFileText decodeProgramFileInPlace(std::string&& bytes) {
    // Only a UTF-8 file without NUL moves its buffer; anything else goes through the copying
    // decoder.
    if (bytes.find('\0') == std::string::npos && isUtf8(bytes)) {
        ProgramFileText file;
        file.lineEnds = lineEndsOf(bytes);
        file.utf8 = std::move(bytes);
        return file;
    }
    return decodeProgramFile(std::string_view(bytes));
}

std::string encodeProgramFile(std::string_view utf8, ProgramEncoding encoding) {
    if (encoding == ProgramEncoding::Windows1252)
        if (auto bytes = utf8ToCp1252Exact(utf8))
            return *std::move(bytes);
    return std::string(utf8);
}

LineEnds lineEndsOf(std::string_view text) {
    const size_t end = text.find('\n');
    // Only the first '\n' decides, so a mixed file follows its first line.
    return end == std::string_view::npos || (end > 0 && text[end - 1] == '\r') ? LineEnds::CrLf
                                                                             : LineEnds::Lf;
}

std::string withLineEnds(std::string_view text, LineEnds ends) {
    std::string out;
    out.reserve(text.size() + (ends == LineEnds::CrLf ? text.size() / 16 + 2 : 1));
    for (size_t i = 0; i < text.size(); ++i) {
        // In CR LF mode a lone LF gains a CR and an existing CR LF is not doubled.
        if (text[i] == '\n' && ends == LineEnds::CrLf && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        // In LF mode the CR of a CR LF is dropped; a lone CR is kept.
        if (text[i] == '\r' && ends == LineEnds::Lf && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    // An empty text stays empty.
    if (!out.empty() && out.back() != '\n')
        out += ends == LineEnds::CrLf ? "\r\n" : "\n";
    return out;
}

} // namespace sparvel
