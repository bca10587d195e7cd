/*
 * Tests of the user variable table of 200 slots and its text file. The file has one line per slot
 * in order: name, decimals, maximum, minimum, default, permanent flag and value, with five
 * decimals and CRLF line ends. Reading fills slots by line position and skips blank or refused
 * lines. A permanent variable keeps its saved value, while a volatile one starts from its default.
 * The edit helpers check names and defaults and decide when a save is needed. Saves may run on
 * several threads at once, yet a reader sees either no file or all 200 lines.
 */
#include "config/settings/user_variable_edits.h"
#include "config/settings/user_variables.h"
#include "platform/text_file.h"

#include "temp_folder.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace sparvel;

TEST(UserVariablesFile, LinesHaveTheExactFormat) {
    TUserVariableArray vars{};
    // The field order is name, permanent, default, current, decimals, minimum, maximum.
    vars[0] = {"Len", true, 2.5, 7.125, 3, -10, 10};
    vars[2] = {"vol", false, 1, 99, 0, 0, 0};
    std::string text = userVariablesFileText(vars);

    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 200u);
    // The trailing \r is left because getline splits only on \n.
    EXPECT_EQ(lines[0], "Len,3,10.00000,-10.00000,2.50000,1,7.12500\r");
    EXPECT_EQ(lines[1], ",0,0.00000,0.00000,0.00000,0,0.00000\r");
    // A volatile variable stores its default in the value field.
    EXPECT_EQ(lines[2], "vol,0,0.00000,0.00000,1.00000,0,1.00000\r");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(UserVariablesFile, ReadingFollowsLinePositionsAndKeepsSkippedVariables) {
    TempFolder dir;
    std::string file = dir.path("UserVariables.var");
    test_support::writeFile(file, "A,2,10.0,0.0,1.5,1,4.25\r\n"
                                  ",0,0.00000,0.00000,0.00000,0,0.00000\r\n"
                                  "B,1,0,0,3,0,8\r\n");
    TUserVariables vars;
    TUserVariable previous{"Old", true, 1, 2, 0, 0, 0};
    vars.set(1, previous);

    // The return is the count of named slots after reading. The blank second line leaves slot 1 as
    // it was.
    EXPECT_EQ(vars.ReadUserVar(file), 3); // A, Old, B
    TUserVariable a = vars.get(0);
    EXPECT_EQ(a.name, "A");
    EXPECT_TRUE(a.permanent);
    EXPECT_EQ(a.decimals, 2);
    EXPECT_EQ(a.maxv, 10.0);
    EXPECT_EQ(a.minv, 0.0);
    EXPECT_EQ(a.default_, 1.5);
    EXPECT_EQ(a.current, 4.25);
    EXPECT_EQ(vars.get(1), previous);
    // Volatile: the run starts with the default, whatever the value field says.
    EXPECT_EQ(vars.get(2).current, 3.0);
    EXPECT_EQ(vars.GetIdx(0), 0);
    EXPECT_EQ(vars.GetIdx(2), 2);
    // Slot 3 has no name, so it gives -1.
    EXPECT_EQ(vars.GetIdx(3), -1);
}

TEST(UserVariablesFile, MissingFieldsReadAsZeroAndExtraLinesAreIgnored) {
    TempFolder dir;
    std::string file = dir.path("UserVariables.var");
    // Decimals become a display precision: a hand edit outside 0..5 takes the nearer end.
    std::string text = "Short,3,5\r\nWide,2000000000,0,0,0,0,0\r\nNeg,-3,0,0,0,0,0\r\n";
    for (int i = 3; i < 250; ++i)
        text += "V" + std::to_string(i) + ",0,0,0,0,0,0\r\n";
    test_support::writeFile(file, text);

    TUserVariables vars;
    EXPECT_EQ(vars.ReadUserVar(file), 200);
    TUserVariable shortLine = vars.get(0);
    EXPECT_EQ(shortLine.decimals, 3);
    EXPECT_EQ(shortLine.maxv, 5.0);
    EXPECT_EQ(shortLine.minv, 0.0);
    EXPECT_FALSE(shortLine.permanent);
    EXPECT_EQ(vars.get(1).decimals, 5);
    EXPECT_EQ(vars.get(2).decimals, 0);
    EXPECT_EQ(vars.get(199).name, "V199");

    // The next save still holds exactly 200 lines.
    vars.SaveDataToFile(file);
    std::string saved = test_support::readFile(file);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 200);
}

// A hand-edited file: a line whose variable could not hold is refused by its
// number, its variable keeps what it held, and the other lines load.
TEST(UserVariablesFile, LinesThatCannotHoldAreRefusedAndTheRestLoads) {
    TempFolder dir;
    std::string file = dir.path("UserVariables.var");
    test_support::writeFile(file, "Speed,1,100,0,10,1,50\r\n"
                                  "Upside,0,1,5,2,0,2\r\n"
                                  "SPEED,0,0,0,1,0,1\r\n"
                                  "Depth,2,0,0,nan,0,0\r\n"
                                  "Far,0,1e999,0,1,0,1\r\n"
                                  ",0,0,0,0,0,0\r\n"
                                  "Last,0,0,0,3,0,3\r\n");
    TUserVariables vars;
    const TUserVariable kept{"Kept", false, 1, 1, 0, 0, 0};
    vars.set(1, kept);
    std::vector<RefusedFileLine> refused;
    EXPECT_EQ(vars.ReadUserVar(file, &refused), 3); // Speed, Kept, Last
    EXPECT_EQ(vars.get(0).current, 50);
    EXPECT_EQ(vars.get(1), kept);
    for (int index : {2, 3, 4})
        EXPECT_EQ(vars.get(index), TUserVariable{}) << index;
    EXPECT_EQ(vars.get(6).name, "Last");
    std::vector<size_t> lines;
    for (const RefusedFileLine& r : refused)
        lines.push_back(r.line);
    // Refused line numbers count from 1, while slots count from 0.
    EXPECT_EQ(lines, (std::vector<size_t>{2, 3, 4, 5}));
    EXPECT_EQ(refusedLinesMessage(kUserVariablesFileName, {refused[0]}),
              "UserVariables.var, line 2: the minimum is above the maximum. The line was not "
              "loaded.");
}

TEST(UserVariablesFile, MissingFileChangesNothing) {
    TempFolder dir;
    TUserVariables vars;
    EXPECT_EQ(vars.ReadUserVar(dir.path("none.var")), 0);
    EXPECT_EQ(vars.get(0), TUserVariable{});
}

TEST(UserVariablesFile, RoundTripKeepsPermanentValuesAndResetsVolatileOnes) {
    TempFolder dir;
    std::string file = dir.path("UserVariables.var");
    TUserVariables vars;
    vars.set(0, {"città", true, 1, 1, 2, 0, 0});
    vars.set(5, {"_x1", false, 4, 4, 0, -1, 9});
    vars.setCurrent(0, 12.5);
    vars.setCurrent(5, 7); // a volatile change is lost at the next start
    vars.SaveDataToFile(file);

    TUserVariables again;
    again.ReadUserVar(file);
    EXPECT_EQ(again.get(0).name, "città");
    EXPECT_EQ(again.get(0).current, 12.5);
    // Slot 5 is volatile, so its value 7 is written as the default 4 and read back as 4.
    EXPECT_EQ(again.get(5).current, 4.0);
    EXPECT_EQ(again.get(5).minv, -1.0);
}

TEST(UserVariablesFile, UnwritableFileRaises) {
    TempFolder dir;
    TUserVariables vars;
    std::string missingFolder = dir.path("no/such/UserVariables.var");
    // A save into a folder that does not exist raises FileWriteError instead of failing silently.
    EXPECT_THROW(vars.SaveDataToFile(missingFolder), FileWriteError);
}

TEST(UserVariableNames, RulesTable) {
    struct Case {
        std::string typed;
        NameCheck expected;
        std::string kept;
    };
    std::vector<std::string> rows(kUserVariableCount);
    rows[0] = "Len";
    const Case cases[] = {
        {"_x1", NameCheck::Valid, "_x1"},
        {"città", NameCheck::Valid, "città"},
        {"perché", NameCheck::Valid, "perché"},
        {"  spaced  ", NameCheck::Valid, "spaced"},
        {"", NameCheck::Valid, ""},
        {"   ", NameCheck::Valid, ""},
        {"1x", NameCheck::Invalid, "1x"},
        {"a b", NameCheck::Invalid, "a b"},
        {"a-b", NameCheck::Invalid, "a-b"},
        {"naïve", NameCheck::Invalid, "naïve"},
        {"LEN", NameCheck::Duplicate, "LEN"},
        {"len", NameCheck::Duplicate, "len"},
    };
    for (const Case& c : cases) {
        std::string name = c.typed;
        // The check trims the typed name in place and compares it with the other rows in any
        // letter case. Row 3 is the row being edited, so "LEN" collides with row 0. ï is outside
        // the letters the check accepts, while à and é are inside.
        EXPECT_EQ(CheckValidName(name, rows, 3), c.expected) << c.typed;
        EXPECT_EQ(name, c.kept) << c.typed;
    }
    // The row that holds the name may keep it, in any letter case.
    std::string same = "LEN";
    // The name's own row is skipped, so a change of letter case alone is valid.
    EXPECT_EQ(CheckValidName(same, rows, 0), NameCheck::Valid);
}

TEST(UserVariables, LimitsAndLookupByParameterAndName) {
    TUserVariables vars;
    vars.set(3, {"Lim", false, 0, 0, 0, 0, 10});
    vars.set(4, {"Free", false, 0, 0, 0, 0, 0});
    struct Case {
        int parameter;
        double value;
        bool refused;
    };
    const Case cases[] = {{1003, 11, true},   {1003, 10, false}, {1003, -0.1, true},
                          {1004, 1e9, false}, {999, 1e9, false}, {1200, -5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(vars.parameterOutOfRange(c.parameter, c.value), c.refused)
            << c.parameter << " " << c.value;

    EXPECT_EQ(vars.indexOfName("LIM"), 3);
    EXPECT_EQ(vars.indexOfName("lim2"), -1);
    vars.setCurrent(3, 6);
    // Slot 7 has no name, so currentOrZero still reports 0 for it.
    vars.setCurrent(7, 6); // no name
    EXPECT_EQ(vars.currentOrZero(3), 6.0);
    EXPECT_EQ(vars.currentOrZero(7), 0.0);
    EXPECT_EQ(vars.currentOrZero(200), 0.0);
}

TEST(UserVariables, ConcurrentSavesAlwaysLeaveAWholeFile) {
    TempFolder dir;
    std::string file = dir.path("UserVariables.var");
    TUserVariables vars;
    vars.set(0, {"P", true, 0, 0, 0, 0, 0});
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                vars.setCurrent(0, t * 100 + i);
                vars.SaveDataToFile(file);
            }
        });
    for (int i = 0; i < 50; ++i) {
        std::string text = test_support::readFile(file);
        if (!text.empty()) {
            // An empty read means the file did not exist yet. Any text seen must hold all 200
            // lines, never a half-written file.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 200);
        }
    }
    for (auto& w : writers)
        w.join();
    // The last save holds the last value set.
    TUserVariables again;
    again.ReadUserVar(file);
    EXPECT_EQ(again.get(0).current, vars.get(0).current);
}

TEST(UserVariableEdits, ViewerSavesOnlyWhenAPermanentValueChanged) {
    TempFolder dir;
    std::string file = dir.path("UserVariables.var");
    TUserVariables vars;
    vars.set(0, {"Vol", false, 1, 1, 2, 0, 0});
    vars.set(1, {"Perm", true, 1, 1, 2, 0, 0});

    const UserVariableValueChange volatileOnly[] = {{0, 5}};
    // Only volatile values changed, so the call applies them in memory, writes no file and returns
    // false.
    EXPECT_FALSE(SaveViewerValues(vars, volatileOnly, file));
    EXPECT_EQ(vars.get(0).current, 5.0);
    EXPECT_FALSE(std::filesystem::exists(file));

    const UserVariableValueChange both[] = {{0, 6}, {1, 7}};
    EXPECT_TRUE(SaveViewerValues(vars, both, file));
    TUserVariables again;
    again.ReadUserVar(file);
    EXPECT_EQ(again.get(1).current, 7.0);
    EXPECT_EQ(again.get(0).current, 1.0); // volatile: its default at the next start
}

TEST(UserVariableEdits, EditorChecksChangedDefaultsAndSavesDefinitions) {
    TempFolder dir;
    std::string file = dir.path("UserVariables.var");
    TUserVariables vars;
    vars.set(0, {"Kept", true, 1, 9, 2, 0, 0});
    vars.set(1, {"Old", true, 1, 9, 2, 0, 0});

    std::vector<TUserVariableRow> rows(kUserVariableCount);
    for (int i = 0; i < kUserVariableCount; ++i)
        rows[static_cast<size_t>(i)].variable = vars.get(i);
    rows[3] = {{"Unsaved", false, 50, 0, 0, 0, 10}, false}; // unchanged: not checked
    rows[1] = {{"New", true, 11, 0, 0, 0, 10}, true};
    rows[2] = {{"Free", false, -1e6, 0, 3, 0, 0}, true};
    // Row 1 is the first changed row whose default, 11, is above its maximum, 10. Row 3 is out of
    // range too but not marked changed, and row 2 has no limit because its minimum and maximum are
    // both 0.
    EXPECT_EQ(CheckValues(rows), 1);
    rows[1].variable.default_ = 10;
    EXPECT_EQ(CheckValues(rows), -1);

    SaveDataFromTree(vars, rows, file);
    // Rows marked changed take their default as the current value, and the save clears their
    // Changed flags.
    EXPECT_EQ(vars.get(0).current, 9.0); // unchanged keeps its current value
    EXPECT_EQ(vars.get(1).name, "New");
    EXPECT_EQ(vars.get(1).current, 10.0); // changed: current becomes the default
    EXPECT_EQ(vars.get(2).decimals, 3);
    EXPECT_FALSE(rows[1].Changed);
    TUserVariables again;
    EXPECT_EQ(again.ReadUserVar(file), 3);
    EXPECT_EQ(again.get(1), vars.get(1));
}
