// The command line of sparvel-board-sim.

#include <gtest/gtest.h>

#include "tools/sparvel-board-sim/board_sim_options.h"

using namespace sparvel::board;

TEST(BoardSimOptions, EveryOptionAndItsDefault) {
    std::string error;
    // An empty argument list still parses, and the folder and trace file stay empty unless they
    // are given.
    auto defaults = parseToolOptions({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->folder.empty());
    EXPECT_EQ(defaults->serialNumber, "SIM0001");
    EXPECT_EQ(defaults->speedFactor, 1.0);
    EXPECT_EQ(defaults->version, "0049");
    EXPECT_TRUE(defaults->traceFile.empty());

    // Each option takes the argument that follows it as its value.
    auto all = parseToolOptions({"--dir", "/tmp/b", "--serial", "X9", "--card", "/tmp/c", "--speed",
                                 "12.5", "--version", "0050", "--trace", "/tmp/t.log"},
                                error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(all->folder, "/tmp/b");
    EXPECT_EQ(all->serialNumber, "X9");
    EXPECT_EQ(all->cardFolder, "/tmp/c");
    EXPECT_EQ(all->speedFactor, 12.5);
    EXPECT_EQ(all->version, "0050");
    EXPECT_EQ(all->traceFile, "/tmp/t.log");
}

TEST(BoardSimOptions, WrongLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Errors are compared as exact strings, so any change to a message has to be made here too;
    // speed must lie in (0, 1000], so 0, -2, 1001 and a word all get the same message, and a
    // version must be exactly four digits.
    const Case cases[] = {
        {{"--speed"}, "--speed needs a value"},
        {{"--speed", "0"}, "--speed needs a number above 0 and at most 1000"},
        {{"--speed", "-2"}, "--speed needs a number above 0 and at most 1000"},
        {{"--speed", "1001"}, "--speed needs a number above 0 and at most 1000"},
        {{"--speed", "fast"}, "--speed needs a number above 0 and at most 1000"},
        {{"--version", "49"}, "--version needs four digits"},
        {{"--version", "00a9"}, "--version needs four digits"},
        {{"--port", "1"}, "unknown option --port"},
        {{"--trace"}, "--trace needs a value"},
    };
    for (const Case& c : cases) {
        std::string error;
        // On failure the parser returns an empty result and writes the reason into error.
        EXPECT_FALSE(parseToolOptions(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}
