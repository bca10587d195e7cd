#include "config/configuration_store.h"
#include "config/offsets.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(Offsets, ParameterFileFillsOnlyTheMirroredOffsets) {
    ConfigSnapshot s;
    readOffsets(s, "5161 1.5\n"
                   "5166\t-2\r\n"
                   "5181 3\n"
                   "5211 4.25\n"
                   "5216 5\n"
                   "5220 3\n"  // written only
                   "5221 10\n" // G54 X
                   "5226 11\n" // G54 C
                   "5227 99\n" // between two systems: not an offset
                   "5241 12\n" // G55 X
                   "5381 13\n" // G59.3 X
                   "5386 14\n" // G59.3 C
                   "5400 77\n"
                   "garbage\n"
                   "1000 8\n");
    EXPECT_EQ(s.HomeOffset[0], 1.5);
    EXPECT_EQ(s.HomeOffset[5], -2);
    EXPECT_EQ(s.SecHomeOffset[0], 3);
    EXPECT_EQ(s.G92Offset[0], 4.25);
    EXPECT_EQ(s.G92Offset[5], 5);
    EXPECT_EQ(s.CSOffsetValues[0][0], 10);
    EXPECT_EQ(s.CSOffsetValues[0][5], 11);
    EXPECT_EQ(s.CSOffsetValues[1][0], 12);
    EXPECT_EQ(s.CSOffsetValues[8][0], 13);
    EXPECT_EQ(s.CSOffsetValues[8][5], 14);

    ConfigSnapshot expected = s;
    readOffsets(s, "5227 1\n5220 9\n5400 1\n5160 1\n5167 1\n5387 1\n");
    EXPECT_EQ(s, expected);
}

class RecordingInterpreter : public InterpreterParameters {
public:
    std::vector<ParameterValue> set;
    bool saved = false;
    void SetRS274Parameter(int index, double value) override { set.push_back({index, value}); }
    int GetOriginIndex() override { return 2; }
    void SaveParameterFile() override { saved = true; }
};

TEST(Offsets, EveryOffsetIsHandedToTheInterpreterThenSaved) {
    test::TempFolder folder;
    folder.write("rs274ngc.var", "5163 7\n5242 -1.5\n5383 2\n");
    TFconfig config(folder.path());
    config.ReadOffsets();

    RecordingInterpreter interpreter;
    config.WriteOffsets(interpreter);
    EXPECT_TRUE(interpreter.saved);
    ASSERT_EQ(interpreter.set.size(), 6u * 3 + 1 + 6 * 9);
    EXPECT_EQ(interpreter.set[0], (ParameterValue{5161, 0}));
    EXPECT_EQ(interpreter.set[2], (ParameterValue{5163, 7}));
    EXPECT_EQ(interpreter.set[6], (ParameterValue{5181, 0}));
    EXPECT_EQ(interpreter.set[12], (ParameterValue{5211, 0}));
    EXPECT_EQ(interpreter.set[18], (ParameterValue{5220, 2}));
    EXPECT_EQ(interpreter.set[19], (ParameterValue{5221, 0}));
    EXPECT_EQ(interpreter.set[19 + 6 + 1], (ParameterValue{5242, -1.5}));
    EXPECT_EQ(interpreter.set.back(), (ParameterValue{5386, 0}));
    // Reading back what was handed over gives the same offsets.
    ConfigSnapshot again;
    for (const ParameterValue& p : interpreter.set)
        setOffsetParameter(again, p.index, p.value);
    EXPECT_EQ(again.CSOffsetValues, config.snapshot()->CSOffsetValues);
    EXPECT_EQ(config.snapshot()->CSOffsetValues[8][2], 2);
}

TEST(Offsets, AMissingParameterFileChangesNothing) {
    test::TempFolder folder;
    TFconfig config(folder.path());
    config.edit([](ConfigSnapshot& s) { s.G92Offset[1] = 3; });
    config.ReadOffsets();
    EXPECT_EQ(config.snapshot()->G92Offset[1], 3);
}

} // namespace
} // namespace sparvel
