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

enum class LineEnds { CrLf, Lf };

struct ProgramFileText {
    std::string utf8;                               // the text, in UTF-8
    ProgramEncoding encoding = ProgramEncoding::Utf8; // how the file had it
    LineEnds lineEnds = LineEnds::CrLf;             // and its lines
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

// The file's line ends as its first line has it; CR LF, a new program's, when
// no line ends at all.
LineEnds lineEndsOf(std::string_view text);
// `text` with every line ending in `ends`; a last line without its end gets
// one, and nothing is added after a line end, so saving and loading never
// grows the file.
std::string withLineEnds(std::string_view text, LineEnds ends);

} // namespace sparvel
