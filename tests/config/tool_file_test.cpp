/*
 * Tests the tool table file in three parts: how formatToolFile lays out tools, how parseToolFile
 * reads hand-written or damaged text, and how ConfigurationStore loads, looks up, edits and saves
 * the table in a temporary program folder. Rows go into a TToolTable in the order given, from
 * index 1 on, whatever their slots. Lookups by slot stop at index 255. Text goes through
 * parseToolFile and rebuildToolTable into a table, and back out through formatToolFile. The store
 * tests work on rs274ngc.tool_default and check both the file text and what a fresh read of it
 * gives.
 */
#include "config/configuration_store.h"
#include "config/tool_file.h"
#include "platform/text_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sparvel {
namespace {

// Leaves units and every other field as a default-constructed TToolEntry has them, so equality
// checks depend only on the five given values.
TToolEntry tool(int32_t slot, int32_t id, double length, double diameter, std::string comment) {
    TToolEntry t;
    t.Slot = slot;
    t.ID = id;
    t.length = length;
    t.diameter = diameter;
    t.comment = std::move(comment);
    return t;
}

// Starts from a value-initialised table, so every index that rebuildToolTable does not fill stays
// an empty entry.
TToolTable tableOf(const std::vector<TToolEntry>& tools) {
    TToolTable table{};
    rebuildToolTable(table, tools);
    return table;
}

TEST(ToolFile, ExactTextOfASmallTable) {
    TToolTable table = tableOf({tool(1, 11, 25.5, 6, "End mill 6mm"), tool(12, 3, 0.125, 10.25, ""),
                                tool(7, 0, 100, 3.175, "V, 90°")});
    // Each line, the header and blank line included, ends in CRLF. Slot and ID are left-aligned in
    // 8 columns. Length is right-aligned in 8 with three decimals and diameter in 10 with four.
    // Six blanks come before the comment, even when the comment is empty.
    EXPECT_EQ(formatToolFile(table), "POCKET  FMS     TLO     DIAM    HOLDER  TOOL DESCRIPTION\r\n"
                                     "\r\n"
                                     "1       11        25.500    6.0000      End mill 6mm\r\n"
                                     "12      3          0.125   10.2500      \r\n"
                                     "7       0        100.000    3.1750      V, 90°\r\n");
}

TEST(ToolFile, CommentsThatBeginWithANumberStayComments) {
    // "1 flute" and "10mm" start where a further number column could be read. After one trip
    // through the text, both stay whole comments.
    TToolTable table = tableOf(parseToolFile(formatToolFile(tableOf({tool(5, 1, 2, 3, "1 flute"),
                                                                     tool(6, 1, 2, 3, "10mm")})))
                                   .tools);
    // Rows land in order from index 1, so index 1 holds the slot 5 tool and index 2 the slot 6
    // tool.
    EXPECT_EQ(table[1].comment, "1 flute");
    EXPECT_EQ(table[1].units, 0);
    EXPECT_EQ(table[2].comment, "10mm");
}

TEST(ToolFile, RoundTripKeepsEveryToolAndItsComment) {
    // A length of 10000 or more is wider than its column; its comment must not
    // gain a blank on each round trip. A unit of "IN" is not stored.
    TToolEntry inch = tool(3, 4, 12345.678, 2, "wide one");
    inch.units = 1;
    std::vector<TToolEntry> tools = {tool(1, 11, 25.5, 6, "End mill 6mm"), inch,
                                     tool(2, 0, 1, 1, "  two words  ")};
    TToolTable table = tableOf(tools);
    // Three trips are made, so a blank that each trip added after the over-wide length would show
    // up as a growing comment.
    for (int trip = 0; trip < 3; ++trip)
        table = tableOf(parseToolFile(formatToolFile(table)).tools);

    EXPECT_EQ(table[1], tools[0]);
    EXPECT_EQ(table[2].comment, "wide one");
    EXPECT_EQ(table[2].units, 0);
    EXPECT_DOUBLE_EQ(table[2].length, 12345.678);
    // The comment loses its leading blanks in the file but keeps its trailing ones.
    EXPECT_EQ(table[3].comment, "two words  ");
}

TEST(ToolFile, ParsingIgnoresTheFirstTwoLinesAndToleratesShortLines) {
    // The first line looks like a tool but is still skipped as a header. A tab separates fields as
    // blanks do, and four numbers with no comment make a whole tool.
    ParsedToolFile parsed = parseToolFile("5 5 5 5 0 not a tool\n"
                                          "junk\n"
                                          "4\t9  1.5 2.5\n"
                                          "\n"
                                          "8       2          3.000    4.000 0      a comment\n");
    ASSERT_EQ(parsed.tools.size(), 3u);
    EXPECT_EQ(parsed.tools[0], tool(4, 9, 1.5, 2.5, ""));
    // The blank line still takes a place in the list, as an empty tool.
    EXPECT_TRUE(ToolEmpty(parsed.tools[1]));
    EXPECT_EQ(parsed.tools[2], tool(8, 2, 3, 4, "a comment"));
    EXPECT_FALSE(parsed.tooMany);
}

// A hand-edited file: each line that is not a whole tool is refused by its
// number and stays empty; the lines around it load.
TEST(ToolFile, LinesThatAreNotWholeToolsAreRefusedAndTheRestLoads) {
    const ParsedToolFile parsed = parseToolFile("header\n\n"
                                                "1 1 10.000 6.000 0 good\n"
                                                "2 2 inf 6.000 0 infinite\n"
                                                "3 3 1e999 6 0 overflowing\n"
                                                "4 4 nan 6 0 not a number\n"
                                                "5 5 10\n"
                                                "6 6 10.5x 6 0 trailing letter\n"
                                                "1 7 5.000 3.000 0 slot one again\n"
                                                "\n"
                                                "0 8 1 1 0 no slot\n"
                                                "0 9 2 2 0 no slot either\n"
                                                "7 7 2.5 1.5 last\n");
    ASSERT_EQ(parsed.tools.size(), 11u);
    EXPECT_EQ(parsed.tools[0], tool(1, 1, 10, 6, "good"));
    for (size_t k = 1; k <= 7; ++k)
        EXPECT_TRUE(ToolEmpty(parsed.tools[k])) << "line " << k + 3;
    EXPECT_EQ(parsed.tools[8], tool(0, 8, 1, 1, "no slot"));
    EXPECT_EQ(parsed.tools[9].ID, 9) << "slot 0 is no slot: never a second one";
    // A word in the fifth field starts the comment, just as it would after four numbers alone.
    EXPECT_EQ(parsed.tools[10], tool(7, 7, 2.5, 1.5, "last"));
    std::vector<size_t> refused;
    for (const RefusedFileLine& r : parsed.refused)
        refused.push_back(r.line);
    EXPECT_EQ(refused, (std::vector<size_t>{4, 5, 6, 7, 8, 9}));
}

TEST(ToolFile, MoreThan255ToolsAreNeverWrittenPastTheTable) {
    std::string text = "header\n\n";
    for (int k = 1; k <= 300; ++k)
        text += std::to_string(k) + " " + std::to_string(k) + " 1 1 0\n";
    ParsedToolFile parsed = parseToolFile(text);
    // Parsing stops at 255 tools and sets tooMany rather than keeping the other 45 lines.
    EXPECT_EQ(parsed.tools.size(), 255u);
    EXPECT_TRUE(parsed.tooMany);

    TToolTable table = tableOf(parsed.tools);
    EXPECT_EQ(table[255].Slot, 255);
    // Index 256 exists in the table but is left empty.
    EXPECT_TRUE(ToolEmpty(table[256]));
}

TEST(ToolFile, DuplicateSlotsAreComparedAsNumbers) {
    EXPECT_FALSE(hasDuplicateSlot({tool(1, 0, 0, 0, ""), tool(2, 0, 0, 0, "")}));
    EXPECT_TRUE(
        hasDuplicateSlot({tool(1, 0, 0, 0, ""), tool(2, 0, 0, 0, ""), tool(1, 0, 0, 0, "")}));
    // Rows without a slot are never duplicates.
    EXPECT_FALSE(hasDuplicateSlot({tool(0, 0, 1, 0, ""), tool(0, 0, 2, 0, "")}));
}

// Each test gets its own folder and a store rooted at it. folder is declared first, so its path
// already exists when config is built.
class ToolStoreTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    ConfigurationStore config{folder.path()};

    // LoadTools returns a message only when a problem was found, so an empty optional means every
    // line loaded.
    void loadTools(const std::vector<TToolEntry>& tools) {
        folder.write("rs274ngc.tool_default", formatToolFile(tableOf(tools)));
        ASSERT_FALSE(config.LoadTools().has_value());
    }
};

TEST_F(ToolStoreTest, LookupBySlot) {
    TToolTable table{};
    table[1] = tool(4, 1, 10, 1, "first four");
    table[2] = tool(4, 2, 20, 2, "second four");
    table[3] = tool(9, 3, 30, 3, "nine");
    table[256] = tool(77, 4, 40, 4, "beyond the search");
    config.edit([&](ConfigSnapshot& s) { s.ToolLibrary = table; });

    struct Case {
        int32_t slot;
        std::string comment;
    };
    // GetToolByID matches on Slot. Of the two tools in slot 4, the first one wins. Slot 77 sits at
    // index 256, past the search. Slots 0, -4 and the unused 5 find nothing and give an empty
    // comment.
    const Case cases[] = {{4, "first four"}, {9, "nine"}, {77, ""}, {0, ""}, {-4, ""}, {5, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(config.GetToolByID(c.slot).comment, c.comment) << c.slot;
    EXPECT_EQ(config.ToolByID(77), TToolEntry{});
}

TEST_F(ToolStoreTest, SetToolLengthRewritesAndRereadsTheFile) {
    loadTools({tool(4, 1, 10, 1, "a"), tool(6, 2, 20, 2, "b")});
    // 33.3333 goes in, but the file keeps three decimals and the store reads the file back, so the
    // tool then holds 33.333.
    config.SetToolLength(6, 33.3333);
    EXPECT_DOUBLE_EQ(config.GetToolByID(6).length, 33.333); // as the file holds it
    EXPECT_NE(folder.read("rs274ngc.tool_default").find("6       2         33.333"),
              std::string::npos);
}

// A measurement on the interpreter's thread while the operator saves the tool
// table: whichever write lands last, the file holds the length just measured.
TEST_F(ToolStoreTest, SavingTheTableNeverUndoesAMeasurementOnAnotherThread) {
    loadTools({tool(1, 1, 10, 1, "probe"), tool(2, 2, 20, 2, "mill")});
    // There are a hundred rounds, each with a fresh saver thread racing SetToolLength. A new
    // length each round makes a stale save visible.
    for (int measurement = 1; measurement <= 100; ++measurement) {
        std::atomic<bool> measuring{true};
        std::thread saver([&] {
            while (measuring)
                config.SaveToolFile();
        });
        // This runs while the saver keeps saving, so a save of the table from before this call
        // could land after the measurement's own write.
        config.SetToolLength(1, measurement);
        measuring = false;
        saver.join();

        // A second store reads only the file, so nothing the first store holds in memory can hide
        // a lost write.
        ConfigurationStore reread{folder.path()};
        ASSERT_FALSE(reread.LoadTools().has_value());
        ASSERT_DOUBLE_EQ(reread.GetToolByID(1).length, measurement);
    }
}

TEST_F(ToolStoreTest, SetToolLengthOfAnUnknownToolWritesNothing) {
    // No tools are loaded, so neither slot 6 nor slot 0 matches and no file is created.
    config.SetToolLength(6, 1);
    config.SetToolLength(0, 1);
    EXPECT_FALSE(folder.exists("rs274ngc.tool_default"));
}

TEST_F(ToolStoreTest, ConfirmedRowsReplaceTheWholeTable) {
    loadTools(
        {tool(1, 101, 10, 1, "one"), tool(2, 102, 20, 2, "two"), tool(3, 103, 30, 3, "three")});
    // The operator removes tool 2: the rows move up, each with its own ID.
    std::vector<TToolEntry> rows = toolRows(config.snapshot()->ToolLibrary);
    // Drops the second row, the tool with ID 102.
    rows.erase(rows.begin() + 1);
    ASSERT_FALSE(config.ConfirmTools(rows).has_value());
    // The confirmed rows reach the file only through this save; the reload then checks what the
    // file holds.
    config.SaveToolFile();
    ASSERT_FALSE(config.LoadTools().has_value());

    EXPECT_EQ(config.GetToolByID(2), TToolEntry{});
    EXPECT_EQ(config.GetToolByID(3).ID, 103);
    EXPECT_EQ(toolRows(config.snapshot()->ToolLibrary).size(), 2u);
}

TEST_F(ToolStoreTest, TooManyRowsAreRefusedAndTooLongFilesCut) {
    // 256 rows, one past the 255 the table can search, with slots 1 to 256 set below.
    std::vector<TToolEntry> rows(256, tool(1, 0, 1, 1, ""));
    for (int k = 0; k < 256; ++k)
        rows[k].Slot = k + 1;
    auto before = config.snapshot();
    // The rows are refused as a whole: a message comes back and the snapshot still equals the one
    // taken before.
    EXPECT_TRUE(config.ConfirmTools(rows).has_value());
    EXPECT_EQ(*config.snapshot(), *before);

    std::string text = "h\n\n";
    for (const TToolEntry& r : rows)
        text += formatToolLine(r) + "\r\n";
    folder.write("rs274ngc.tool_default", text);
    // The same 256 lines in a file are not refused as a whole: LoadTools gives a message yet keeps
    // the first 255 tools.
    EXPECT_TRUE(config.LoadTools().has_value());
    EXPECT_EQ(config.GetToolByID(255).Slot, 255);
    EXPECT_EQ(config.GetToolByID(256), TToolEntry{});
}

TEST_F(ToolStoreTest, ARefusedLineIsNamedByFileAndLineAndTheOthersLoad) {
    folder.write("rs274ngc.tool_default", "h\r\n\r\n"
                                          "1 1 10.000 6.000 0 mill\r\n"
                                          "2 2 inf 6.000 0 bad\r\n"
                                          "1 3 12.000 6.000 0 again\r\n"
                                          "3 4 30.000 3.000 0 drill\r\n");
    const std::optional<std::string> message = config.LoadTools();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, "rs274ngc.tool_default, line 4: slot, ID, length and diameter must "
                        "each be a number. The line was not loaded.\n"
                        "rs274ngc.tool_default, line 5: its slot is already given on an earlier "
                        "line. The line was not loaded.");
    EXPECT_EQ(config.GetToolByID(1).comment, "mill");
    EXPECT_EQ(config.GetToolByID(3).comment, "drill");
    EXPECT_EQ(config.GetToolByID(2), TToolEntry{});
}

TEST_F(ToolStoreTest, AMissingFileLeavesAnEmptyTable) {
    config.edit([](ConfigSnapshot& s) { s.ToolLibrary[1] = tool(1, 1, 1, 1, "stale"); });
    // A missing file is not an error: no message comes back, and the stale tool is cleared rather
    // than kept.
    EXPECT_FALSE(config.LoadTools().has_value());
    EXPECT_TRUE(toolRows(config.snapshot()->ToolLibrary).empty());
}

TEST_F(ToolStoreTest, AFailedWriteIsReported) {
    test::TempFolder other;
    // The store's folder does not exist, so the tool file cannot be created in it.
    ConfigurationStore broken(other.path() + "missing-folder/");
    broken.edit([](ConfigSnapshot& s) { s.ToolLibrary[1] = tool(1, 1, 1, 1, "x"); });
    EXPECT_THROW(broken.SaveToolFile(), FileWriteError);
    // A second failing save, this time to check the message: the store's folder path followed by
    // the file name.
    try {
        broken.SaveToolFile();
    } catch (const FileWriteError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to write to " + other.path() + "missing-folder/rs274ngc.tool_default");
    }
}

} // namespace
} // namespace sparvel
