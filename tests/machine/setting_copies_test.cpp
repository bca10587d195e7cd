// The copies of settings in the program-wide state come from the files the
// configuration was read from, and what the board is sent takes them.

#include "controller_test_support.h"

#include "machine/config_block.h"
#include "machine/setting_copies.h"

namespace sparvel::test {
namespace {

using enum TControllerStatus;

// A profile whose every copied value differs from the factory value and from 0.
void distinctiveProfile(ConfigSnapshot& c) {
    c.HomeDelayValue = 50;
    c.MacroButA = 111;
    c.MacroButB = 112;
    c.MacroButC = 113;
    c.MacroButD = 114;
    c.MacroSel1 = 150;
    c.MacroSel2 = 151;
    c.EnableCarriage = true;
    c.RadiusTolerance = 0.012;
    c.Axis[0].HomeVelocity1 = 20;
    c.Axis[0].resolution = 200;
}

struct SettingCopies : ControllerFixture {
    // The profile written to the program folder as a save does, then read
    // back by a fresh store as the next start reads it.
    SettingCopies() {
        {
            RegistryUnit writer(folder.str(), config);
            config.edit(distinctiveProfile);
            writer.WriteINI(/*activeTool=*/9);
            writer.ProgramINI().WriteBool("Settings", "DebugButton", true); // set by hand
        }
        config.edit([](ConfigSnapshot& c) { c = ConfigSnapshot{}; });
        RegistryUnit registry(folder.str(), config);
        registry.ReadINI();
        fillSettingCopies(state, *config.snapshot(), registry);
    }
};

TEST_F(SettingCopies, EveryCopyTakesTheProfileValue) {
    struct Case {
        const char* field;
        double copy;
        double profile;
    };
    const Case cases[] = {
        {"HomeDelayValue", double(state.HomeDelayValue), 50},
        {"MacroButA", double(state.MacroButA), 111},
        {"MacroButB", double(state.MacroButB), 112},
        {"MacroButC", double(state.MacroButC), 113},
        {"MacroButD", double(state.MacroButD), 114},
        {"MacroSel1", double(state.MacroSel1), 150},
        {"MacroSel2", double(state.MacroSel2), 151},
        {"Carriage", double(state.Carriage), 1},
        {"LastActiveTool", double(state.LastActiveTool), 9},
        {"DebugButton", double(state.DebugButton), 1},
        {"RadiusTolerance_MM", state.RadiusTolerance_MM, 0.012},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.copy, c.profile) << c.field;
}

TEST_F(SettingCopies, TheBoardGetsTheProfileHomeDelay) {
    board.readStates = {csHoming, csIdle};
    com.DoHome(0);
    EXPECT_EQ(board.callsOf("MVHomeAxis"),
              (std::vector<std::string>{"MVHomeAxis(1,1,2000,10,50)"}));

    board.flashMatches = false;
    ASSERT_TRUE(com.StoreConfig(false));
    EXPECT_EQ(board.boardBlock.HomeDelay, 50);
}

} // namespace
} // namespace sparvel::test
