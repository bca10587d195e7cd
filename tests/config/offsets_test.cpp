/*
 * Checks how work offsets move between the interpreter's numbered parameters and a WorkOffsets
 * value, using a fake parameter table that records each set and save in order. readWorkOffsets is
 * checked against a table of scattered values. storeOffsets is checked for three things: the order
 * of its sets, the save that follows them, and the putting back of every value when that save
 * fails.
 */
#include "config/offsets.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace sparvel {
namespace {

// The interpreter's parameter table, with what was done to it in order.
class ParameterTable final : public InterpreterParameters {
public:
    std::map<int, double> values;
    std::vector<std::string> acts;
    bool saveFails = false;
    // operator[] makes an index that was never set read as 0 and adds it to the map, which is why
    // 5213 reads 0 after the rollback below.
    double GetRS274Parameter(int index) override { return values[index]; }
    void SetRS274Parameter(int index, double value) override {
        values[index] = value;
        acts.push_back("set " + std::to_string(index));
    }
    int GetOriginIndex() override { return 1; }
    bool SaveParameterFile() override {
        acts.push_back("save");
        return !saveFails;
    }
};

TEST(Offsets, TheOffsetsAreReadFromTheirParameters) {
    ParameterTable table;
    // The positions this test pins: 5211 and 5216 are G92 axes 0 and 5, and 5221 to 5226 are
    // system 0. Each further system starts 20 on, so 5241 is system 1 and 5381 = 5221 + 8 × 20 is
    // system 8. The 99s at 5220, 5161 and 5227 lie outside these ranges and must not appear.
    table.values = {{5211, 4.25},    {5216, 5},  {5221, 10}, {5226, 11}, {5241, 12},
                    {5381, 1.23456}, {5386, 14}, {5220, 3},  {5161, 99}, {5227, 99}};
    WorkOffsets expected;
    expected.G92Offset[0] = 4.25;
    expected.G92Offset[5] = 5;
    expected.CSOffsetValues[0][0] = 10;
    expected.CSOffsetValues[0][5] = 11;
    expected.CSOffsetValues[1][0] = 12;
    expected.CSOffsetValues[8][0] = 1.23456;
    expected.CSOffsetValues[8][5] = 14;
    EXPECT_EQ(readWorkOffsets(table), expected);
}

TEST(Offsets, OnlyTheChangedOffsetsAreSetThenTheFileIsSaved) {
    ParameterTable table;
    table.values = {{5221, 1.23456}, {5222, 2}};
    storeOffsets(table, {{workOffsetParameter(1, 1), -2.5}, {g92Parameter(2), 3}});
    // The sets come in the order given, followed by one save: workOffsetParameter(1, 1) lands on
    // 5222 and g92Parameter(2) on 5213.
    EXPECT_EQ(table.acts, (std::vector<std::string>{"set 5222", "set 5213", "save"}));
    EXPECT_EQ(table.values[5221], 1.23456);
    EXPECT_EQ(table.values[5222], -2.5);

    table.acts.clear();
    // An empty change list still saves the file.
    storeOffsets(table, {});
    EXPECT_EQ(table.acts, (std::vector<std::string>{"save"}));
}

// What the file cannot keep the interpreter does not run on either.
TEST(Offsets, AParameterFileThatCannotBeWrittenPutsTheOffsetsBack) {
    ParameterTable table;
    table.values = {{5221, 1.23456}};
    table.saveFails = true;
    // The save fails after both sets have been made, so the throw must come with 5221 and 5213
    // already set back to what they held.
    EXPECT_THROW(storeOffsets(table, {{5221, 7}, {5213, 3}}), FileWriteError);
    EXPECT_EQ(table.values[5221], 1.23456);
    EXPECT_EQ(table.values[5213], 0);
    // Nothing changed (a parameter file the start could not read, say): no
    // failure.
    EXPECT_NO_THROW(storeOffsets(table, {}));
}

} // namespace
} // namespace sparvel
