#pragma once
// The bytes of a program file and the text the editor shows. Programs written
// on Windows are often in its 8-bit code page (an "à" or a "°" in a comment):
// a file that is not UTF-8 is read as Windows-1252 and written back in it, so
// that opening and saving never changes a byte the operator did not edit.

#include <cstddef>
#include <string>
#include <string_view>

namespace sparvel {

enum class ProgramEncoding { Utf8, Windows1252 };

struct ProgramFileText {
    std::string utf8;                               // the text, in UTF-8
    ProgramEncoding encoding = ProgramEncoding::Utf8; // how the file had it
    // Line (from 1) of the first NUL byte, 0 when there is none. The editor
    // cannot hold such a byte: the file is refused rather than shortened.
    size_t nulLine = 0;
};

ProgramFileText decodeProgramFile(std::string_view bytes);
// The same, taking over the bytes: a UTF-8 file becomes the text without a copy.
ProgramFileText decodeProgramFileInPlace(std::string&& bytes);

// The file's bytes for `utf8` in `encoding`. A text holding a character the
// code page lacks (typed by the operator) is written in UTF-8 rather than
// lose it.
std::string encodeProgramFile(std::string_view utf8, ProgramEncoding encoding);

} // namespace sparvel
