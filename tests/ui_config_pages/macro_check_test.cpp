/*
 * Tests macro line checking, the mapping of M-code choices, and machine profile creation. A fake
 * MacroLineCheck stands in for the interpreter and flags any line containing Q at the column of
 * the Q. This lets the tests see which lines CheckMacro and CheckToolMacro pass on, and how they
 * turn a fault into an editor, a zero-based line and a column. The last test drives
 * CreateMachineProfile against a ConfigurationStore in a temporary folder.
 */
#include "ui/config_window/macro_check.h"

#include "config/configuration_store.h"
#include "tests/config/temp_folder.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

// A line check that rejects every line holding "Q" at the column of the "Q".
class FakeCheck final : public MacroLineCheck {
public:
    // Every line passed to the check, in order, so a test can see which lines were skipped or
    // trimmed.
    std::vector<std::string> seen;
    std::string InterpretMacroLine(std::string_view line, int32_t& xpos) override {
        seen.emplace_back(line);
        const auto at = line.find('Q');
        // With no Q, the empty string means the line is fine, and xpos is left untouched.
        if (at == std::string_view::npos) {
            return {};
        }
        xpos = static_cast<int32_t>(at);
        return "Bad word";
    }
    std::string InterpretMacroLines(const std::vector<std::string>& lines, int32_t& linenum,
                                    int32_t& xpos) override {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string error = InterpretMacroLine(lines[i], xpos);
            if (!error.empty()) {
                linenum = static_cast<int32_t>(i);
                return error;
            }
        }
        // On success, linenum is set to one past the last line.
        linenum = static_cast<int32_t>(lines.size());
        return {};
    }
};

TEST(MacroCheckTest, UserMacroFaultNamesItsLineAndColumn) {
    FakeCheck check;
    EXPECT_FALSE(CheckMacro({"G0 X1", "G1 Y2"}, check));
    const auto fault = CheckMacro({"G0 X1", "", "G1 Q2"}, check);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 2);
    EXPECT_EQ(fault->column, 3);
    EXPECT_EQ(macroFaultText("Line: ", *fault), "Line: 3 Bad word");
}

TEST(MacroCheckTest, ToolMacroLinesAloneBlanksSkippedButCounted) {
    FakeCheck check;
    // Unload lines come first and load lines second. Blank lines never reach the check and leading
    // spaces are trimmed, yet the column still counts them: Q at index 3 of "G1 Q5", plus two
    // blanks, gives 5.
    const auto fault = CheckToolMacro({"G0 Z10"}, {"G0 X0", "   ", "  G1 Q5"}, check);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->editor, 1) << "the load macro holds the fault";
    EXPECT_EQ(fault->line, 2);
    EXPECT_EQ(fault->column, 5) << "the caret counts the blanks in front";
    EXPECT_EQ(macroFaultText("Line: ", *fault), "Line: 3 Bad word");
    EXPECT_EQ(check.seen, (std::vector<std::string>{"G0 Z10", "G0 X0", "G1 Q5"}));

    const auto unloadFirst = CheckToolMacro({"Q"}, {"Q"}, check);
    ASSERT_TRUE(unloadFirst);
    EXPECT_EQ(unloadFirst->editor, 0);
    // Empty, blank and Q-free lines raise no fault.
    EXPECT_FALSE(CheckToolMacro({}, {"", "M5"}, check));
}

TEST(MacroCheckTest, MacroChoices) {
    // With true there are 101 choices: NONE, then M100 to M199. With false the list starts at
    // M100, so NONE is left out.
    EXPECT_EQ(macroChoiceItems(true).size(), 101u);
    EXPECT_EQ(macroChoiceItems(true)[51], "M150");
    EXPECT_EQ(macroChoiceItems(false)[0], "M100");
    struct Case {
        int32_t macro;
        int index;
    };
    // Any macro outside 100 to 199, including 0, maps to index 0, the NONE choice.
    for (const Case c :
         {Case{150, 51}, Case{100, 1}, Case{199, 100}, Case{0, 0}, Case{99, 0}, Case{200, 0}}) {
        EXPECT_EQ(macroChoiceIndex(c.macro), c.index) << c.macro;
    }
    EXPECT_EQ(macroOfChoice(0), 0);
    EXPECT_EQ(macroOfChoice(51), 150);
    EXPECT_EQ(macroCaption(0), "NONE");
    EXPECT_EQ(macroCaption(150), "M150");
}

TEST(MacroCheckTest, NewProfileWritesOnlyItsSectionFromTheWindowValues) {
    test::TempFolder folder;
    ConfigurationStore config(folder.path());
    // Writes the Default profile from the saved values; no tool file is created for it.
    config.WriteMachineData(0); // "Default" from the saved values
    ASSERT_FALSE(folder.exists("rs274ngc.tool_default"));

    // The window copy differs from the saved settings in one axis value, which shows whose values
    // the new profile gets.
    ConfigSnapshot window = *config.snapshot();
    window.Axis[0].MaxVelocity = 4321; // an unsaved edit in the window
    std::string name;
    // The name is trimmed, and the store switches to the new profile without taking the window's
    // values into its own snapshot.
    EXPECT_EQ(CreateMachineProfile(config, "  Lathe 2 ", window, 0, &name),
              NewMachineOutcome::Created);
    EXPECT_EQ(name, "Lathe 2");
    EXPECT_EQ(config.snapshot()->CurrentMachine, "Lathe 2");
    EXPECT_NE(config.snapshot()->Axis[0].MaxVelocity, 4321)
        << "the saved settings do not take the window's edits";
    EXPECT_FALSE(folder.exists("rs274ngc.tool_default"));
    // Only the profile section is written; neither the tool file nor the main ini file appears.
    EXPECT_FALSE(folder.exists("Sparvel.ini"));

    // Reading the current profile brings in the window's edit, while switching back to Default
    // shows that section unchanged.
    config.ReadMachineData();
    EXPECT_DOUBLE_EQ(config.snapshot()->Axis[0].MaxVelocity, 4321);
    config.edit([](ConfigSnapshot& s) { s.CurrentMachine = "Default"; });
    config.ReadMachineData();
    EXPECT_NE(config.snapshot()->Axis[0].MaxVelocity, 4321) << "Default untouched";

    // Names are compared without regard to case, and a blank name is refused. Neither attempt
    // changes the current machine.
    EXPECT_EQ(CreateMachineProfile(config, "lathe 2", window, 0), NewMachineOutcome::Exists);
    EXPECT_EQ(CreateMachineProfile(config, "   ", window, 0), NewMachineOutcome::EmptyName);
    EXPECT_EQ(config.snapshot()->CurrentMachine, "Default");
}

} // namespace
} // namespace sparvel
