#include "interpreter/program_text.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace sparvel::interp {
namespace {

std::vector<std::string> linesOf(const ProgramText& program) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < program.size(); ++i)
        lines.emplace_back(program[i]);
    return lines;
}

TEST(ProgramText, LinesAsReadingTheFileLineByLineGivesThem) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"G0 X1\nG1 Y2\n", {"G0 X1", "G1 Y2"}},
        {"G0 X1\nM2", {"G0 X1", "M2"}},       // last line without its end
        {"G0 X1\r\nM2\r\n", {"G0 X1", "M2"}}, // CR LF
        {"\r\n\n%\r\n", {"", "", "%"}},       // blank lines kept in place
        {"a\rb\n", {"a\rb"}},                 // a CR inside a line stays
        {"(x)\n\n\nM2", {"(x)", "", "", "M2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linesOf(ProgramText(c.text)), c.lines);
        EXPECT_EQ(linesOf(ProgramText(c.lines)), c.lines);
        EXPECT_EQ(linesOf(ProgramText::borrowing(c.text)), c.lines);
    }
}

TEST(ProgramText, ABorrowedTextIsReadWhereItLiesAndNeverWritten) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "G1 X" + std::to_string(i) + "\r\n";
    text += "M2\r"; // a last line without its end, after a CR
    const std::string before = text;

    const ProgramText program = ProgramText::borrowing(text);
    ASSERT_EQ(program.size(), 1001u);
    EXPECT_EQ(program[1000], "M2");
    EXPECT_EQ(program[1000].data(), text.data() + text.size() - 3);
    EXPECT_EQ(program.text().data(), text.data());
    EXPECT_EQ(text, before);
    EXPECT_LT(program.memoryBytes(), text.size());
    // A copy reads the same bytes; nothing of the text is taken along.
    const ProgramText copy = program; // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy[0].data(), text.data());
}

TEST(ProgramText, CopiesAndMovesOfAnOwnTextReadTheirOwnBytes) {
    // Short enough to live inside the string itself, where a move changes
    // where the bytes are.
    ProgramText own("G0 X1\nM2");
    const ProgramText copy = own;
    const ProgramText moved = std::move(own);
    own = ProgramText("M30");
    const std::vector<std::string> lines{"G0 X1", "M2"};
    EXPECT_EQ(linesOf(copy), lines);
    EXPECT_EQ(linesOf(moved), lines);
    EXPECT_EQ(linesOf(own), std::vector<std::string>{"M30"});
}

TEST(ProgramText, LinesReadInAnyOrderByAnyReaderAreTheSame) {
    // Lines of every length around the marks, blank ones (a run of them
    // too, more line ends than bytes between two marks), CR LF, a long one.
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
        std::string line = i % 97 == 0 ? std::string(300, 'x') : "G1 X" + std::to_string(i * 7 % 130);
        if (i % 13 == 0 || (i >= 500 && i < 650))
            line.clear();
        lines.push_back(line);
        text += line + (i % 3 == 0 ? "\r\n" : "\n");
    }
    text += "M2"; // the last line without its end
    lines.push_back("M2");
    const ProgramText program(text);
    const ProgramText other = ProgramText::borrowing("a\nb\nc\n");
    ASSERT_EQ(program.size(), lines.size());
    std::mt19937 random(7);
    // Jumps back and forth, with another program read in between, which
    // must not lend its place to this one.
    for (int k = 0; k < 3000; ++k) {
        const size_t row = k % 5 == 0 ? random() % lines.size() : static_cast<size_t>(k) % lines.size();
        ASSERT_EQ(program[row], lines[row]) << row;
        if (k % 7 == 0) {
            ASSERT_EQ(other[static_cast<size_t>(k) % 3], std::string(1, static_cast<char>('a' + k % 3)));
        }
    }
    // Readers on other threads keep their own places.
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&, t] {
            for (size_t row = static_cast<size_t>(t); row < lines.size(); row += 2)
                if (program[row] != lines[row])
                    ++wrong;
        });
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ProgramText, AFileIsHeldInLittleMoreThanItsSize) {
    test_support::TempFolder folder("program-text");
    const std::string path = (folder.path() / "p.ngc").string();
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += "G1 X" + std::to_string(i % 1000) + ".5 Y-2.25\r\n";
    text += "M2"; // no end of line after the last
    std::ofstream(path, std::ios::binary) << text;

    ProgramText program;
    std::string reason;
    ASSERT_TRUE(ProgramText::fromFile(path, program, reason)) << reason;
    ASSERT_EQ(program.size(), 50001u);
    EXPECT_EQ(program[0], "G1 X0.5 Y-2.25");
    EXPECT_EQ(program[49999], "G1 X999.5 Y-2.25");
    EXPECT_EQ(program[50000], "M2");
    EXPECT_LE(program.memoryBytes(), text.size() * 3 / 2);
}

TEST(ProgramText, WhatCannotBeReadIsNoProgram) {
    test_support::TempFolder folder("program-text");
    for (const std::string& path : {(folder.path() / "missing.ngc").string(), folder.str()}) {
        SCOPED_TRACE(path);
        ProgramText program({"kept"});
        std::string reason;
        EXPECT_FALSE(ProgramText::fromFile(path, program, reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(linesOf(program), std::vector<std::string>{"kept"});
    }
}

} // namespace
} // namespace sparvel::interp
