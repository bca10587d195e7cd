#include "ui_base/session/program_file_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sparvel {
namespace {

TEST(ProgramFileText, WindowsCodePageProgramsComeBackByteForByte) {
    struct Case {
        std::string bytes;
        ProgramEncoding encoding;
        std::string utf8;
    };
    const Case cases[] = {
        {"G0 X1\r\n", ProgramEncoding::Utf8, "G0 X1\r\n"},
        {"(citt\xC3\xA0)\r\n", ProgramEncoding::Utf8, "(citt\xC3\xA0)\r\n"},
        {"\xEF\xBB\xBFG0\r\n", ProgramEncoding::Utf8, "\xEF\xBB\xBFG0\r\n"},
        {"(citt\xE0 90\xB0)\r\nG0 X1\r\n", ProgramEncoding::Windows1252,
         "(citt\xC3\xA0 90\xC2\xB0)\r\nG0 X1\r\n"},
        // One stray byte makes the whole file the code page's, holes included.
        {"(\xC3\xA0 \x81)\r\n", ProgramEncoding::Windows1252, "(\xC3\x83\xC2\xA0 \xC2\x81)\r\n"},
    };
    for (const Case& c : cases) {
        const ProgramFileText file = decodeProgramFile(c.bytes);
        EXPECT_EQ(file.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(file.utf8, c.utf8) << c.bytes;
        EXPECT_EQ(file.nulLine, 0u);
        EXPECT_EQ(encodeProgramFile(file.utf8, file.encoding), c.bytes);
        // Handing the bytes over decodes them alike.
        const ProgramFileText taken = decodeProgramFileInPlace(std::string(c.bytes));
        EXPECT_EQ(taken.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(taken.utf8, c.utf8) << c.bytes;
    }
}

TEST(ProgramFileText, AnEditKeepsTheCodePageUnlessItLacksACharacter) {
    const ProgramFileText file = decodeProgramFile("(\xB0)\r\n");
    EXPECT_EQ(encodeProgramFile(file.utf8 + "(\xC3\xA8)\r\n", file.encoding), "(\xB0)\r\n(\xE8)\r\n");
    // An arrow has no byte there: the text is kept whole, in UTF-8.
    const std::string arrow = file.utf8 + "(\xE2\x86\x92)\r\n";
    EXPECT_EQ(encodeProgramFile(arrow, file.encoding), arrow);
}

TEST(ProgramFileText, ANulByteIsFoundNotCutAway) {
    const char raw[] = "G0 X1\r\nG0 X2\r\n(a\0b)\r\nG0 X3\r\n";
    const std::string bytes(raw, sizeof raw - 1);
    const ProgramFileText file = decodeProgramFile(bytes);
    EXPECT_EQ(file.nulLine, 3u);
    EXPECT_EQ(decodeProgramFileInPlace(std::string(bytes)).nulLine, 3u);
    EXPECT_TRUE(decodeProgramFileInPlace(std::string(bytes)).utf8.empty());
    EXPECT_EQ(decodeProgramFile(std::string("\0", 1)).nulLine, 1u);
}

TEST(ProgramFileText, ASaveKeepsTheLineEndsTheFileHad) {
    struct Case {
        std::string file;   // as read
        std::string edited; // the editor's text at the save
        std::string saved;
    };
    const Case cases[] = {
        {"G0 X1\nM30\n", "(a)\nG0 X1\nM30", "(a)\nG0 X1\nM30\n"},
        {"G0 X1\r\nM30\r\n", "(a)\nG0 X1\r\nM30\r\n", "(a)\r\nG0 X1\r\nM30\r\n"},
        // A pasted CR LF line in an LF file takes the file's end.
        {"G0 X1\n", "G0 X1\nG0 X2\r\n", "G0 X1\nG0 X2\n"},
        // The first line end decides a mixed file.
        {"G0 X1\nG0 X2\r\n", "G0 X1\nG0 X2\r\n", "G0 X1\nG0 X2\n"},
        // No line end to go by, as a new program: CR LF.
        {"M30", "M30", "M30\r\n"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const ProgramFileText file = decodeProgramFile(c.file);
        EXPECT_EQ(decodeProgramFileInPlace(std::string(c.file)).lineEnds, file.lineEnds) << c.file;
        EXPECT_EQ(withLineEnds(c.edited, file.lineEnds), c.saved) << c.file;
        EXPECT_EQ(withLineEnds(c.saved, file.lineEnds), c.saved) << "saved twice: " << c.file;
    }
}

} // namespace
} // namespace sparvel
