/*
 * Tests MacroFiles, which keeps user macros in Macros.ini sections "Macro<n>" and tool-change
 * macros in ToolChange.ini sections "LoadTool<n>" and "UnloadTool<n>". Each section stores a
 * RowCount key and one zero-based key per line: "block", "load" or "unload" followed by the line's
 * index. The tests check that lines come back unchanged apart from trimmed blanks, that a save
 * replaces its whole section, that RowCount decides what is read, and that readers and writers
 * running at once never see a half-written macro.
 */
#include "config/macro_files.h"

#include "platform/ini_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sparvel {
namespace {

class MacroFilesTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    MacroFiles macros{folder.path()};
};

TEST_F(MacroFilesTest, LinesWithCommasAndQuotesComeBackUnchanged) {
    // The lines hold commas, both kinds of quote, a semicolon, brackets and an empty line.
    const TStringList macro = {
        "G0 X10 Y20",
        "(MSG, tool change, please wait)",
        "\"quoted\"",
        "'single quoted'",
        "#<_x> = [#5221 + 1], \"half quote",
        "key=value; not a comment",
        "",
        "[1 + 2]",
    };
    macros.SaveMacroToFile(macro, 0);
    macros.SaveToolChangeLoad(3, macro);
    macros.SaveToolChangeUnload(3, macro);
    // Starting from a stale entry shows that reading replaces the list instead of appending to it.
    TStringList back{"stale"};
    macros.ReadMacroFromFile(back, 0);
    EXPECT_EQ(back, macro);
    macros.GetToolChangeLoad(back, 3);
    EXPECT_EQ(back, macro);
    macros.GetToolChangeUnload(back, 3);
    EXPECT_EQ(back, macro);

    IniFile toolChange(folder.file("ToolChange.ini"));
    EXPECT_EQ(toolChange.ReadInteger("LoadTool3", "RowCount", 0), 8);
    EXPECT_EQ(toolChange.ReadString("UnloadTool3", "unload0", ""), "G0 X10 Y20");
    IniFile user(folder.file("Macros.ini"));
    EXPECT_EQ(user.ReadString("Macro0", "block1", ""), "(MSG, tool change, please wait)");
}

TEST_F(MacroFilesTest, BlanksAroundALineAreNotKept) {
    macros.SaveMacroToFile({"   G1 X1  "}, 99);
    TStringList back;
    macros.ReadMacroFromFile(back, 99);
    EXPECT_EQ(back, TStringList{"G1 X1"});
}

TEST_F(MacroFilesTest, ASavedMacroReplacesTheWholeSection) {
    macros.SaveToolChangeLoad(5, {"a", "b", "c", "d", "e"});
    // The shorter second save removes load3 and load4 instead of leaving them behind.
    macros.SaveToolChangeLoad(5, {"x", "y", "z"});
    IniFile ini(folder.file("ToolChange.ini"));
    EXPECT_EQ(ini.ReadSection("LoadTool5"),
              (std::vector<std::string>{"RowCount", "load0", "load1", "load2"}));
    TStringList back;
    macros.GetToolChangeLoad(back, 5);
    EXPECT_EQ(back, (TStringList{"x", "y", "z"}));
}

TEST_F(MacroFilesTest, RowCountDecidesTheLines) {
    folder.write("Macros.ini", "[Macro1]\nRowCount=4\nblock0=G0\nblock2=G1\n"
                               "[Macro2]\nRowCount=0\nblock0=G0\n"
                               "[Macro3]\nRowCount=-3\nblock0=G0\n"
                               "[Macro4]\nRowCount=9999999999\nblock0=G0\n");
    struct Case {
        int macroid;
        TStringList lines;
    };
    // Macro1's missing block1 and block3 read as empty lines; a RowCount of 0 or below gives no
    // lines, and the absent Macro50 gives none either.
    const Case cases[] = {
        {1, {"G0", "", "G1", ""}},
        {2, {}},
        {3, {}},
        {50, {}},
    };
    for (const Case& c : cases) {
        TStringList back{"stale"};
        macros.ReadMacroFromFile(back, c.macroid);
        EXPECT_EQ(back, c.lines) << c.macroid;
    }
    TStringList huge;
    // A RowCount beyond the int range still reads the first line, but the list stays bounded.
    macros.ReadMacroFromFile(huge, 4);
    EXPECT_EQ(huge.front(), "G0");
    EXPECT_LT(huge.size(), 1000000u);

    TStringList none{"stale"};
    macros.GetToolChangeUnload(none, 1); // no file at all
    EXPECT_TRUE(none.empty());
}

TEST_F(MacroFilesTest, ReadersDuringWritesSeeTheOldOrTheNewMacro) {
    const TStringList older = {"G0 X0", "G1 X1 F100", "M5"};
    TStringList newer;
    for (int k = 0; k < 40; ++k)
        newer.push_back("G1 X" + std::to_string(k) + ", \"new\"");
    macros.SaveToolChangeLoad(1, older);

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // torn counts every read that returns neither the old nor the new macro, that is, a mix of the
    // two.
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            TStringList seen;
            while (!stop) {
                macros.GetToolChangeLoad(seen, 1);
                if (seen != older && seen != newer)
                    ++torn;
                ++reads;
            }
        });
    // Another window's writer adds its own macros to the same file meanwhile.
    std::thread otherWriter([&] {
        for (int k = 0; k < 50; ++k)
            macros.SaveToolChangeUnload(k, {"M5"});
    });
    for (int k = 0; k < 100; ++k)
        macros.SaveToolChangeLoad(1, k % 2 ? older : newer);
    otherWriter.join();
    // At least 50 reads must happen before the readers stop, so the check is never vacuous.
    while (reads < 50)
        std::this_thread::yield();
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(torn, 0);

    // Nothing a writer saved was lost to the other.
    TStringList back;
    // All 50 unload sections are present, so the load writer's saves did not wipe out the other
    // writer's.
    for (int k = 0; k < 50; ++k) {
        macros.GetToolChangeUnload(back, k);
        EXPECT_EQ(back, TStringList{"M5"}) << k;
    }
}

} // namespace
} // namespace sparvel
