/*
 * Checks the configuration window's rules without widgets: refusals of shared outputs and inputs,
 * the parallel-axis choice of the rotary axes, the page password gate, the axis frame tabs, the
 * product id display, the DRO panel colours, the job folder name and the checks made before a
 * save. Each test builds a ConfigSnapshot or a rule object, calls one rule, then checks both the
 * refusal it returns and what the snapshot holds afterwards. Item 0 of a port choice is "None",
 * and an item n above 0 is port n-1, as the case comments show.
 */
#include "ui/config_window/axis_frame.h"
#include "ui/config_window/config_gates.h"
#include "ui/config_window/config_save.h"
#include "ui/config_window/controller_page.h"
#include "ui/config_window/dro_panel_colour.h"
#include "ui/config_window/io_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace sparvel {
namespace {

// Setting every output choice to 0 leaves each output free, so only the holder a case sets can
// clash.
ConfigSnapshot allOutputsFree() {
    ConfigSnapshot s;
    s.OutBitsCombo.fill(0);
    return s;
}

TEST(OutputChoices, AnOutputHeldByAnotherFunctionIsRefusedAndFallsBackToNone) {
    // holder already holds heldItem; control then asks for item. result is what control shows when
    // it is not the holder.
    struct Case {
        int holder, heldItem, control, item;
        IoRefusal refusal;
        int result;
    };
    const Case cases[] = {
        {0, 4, 2, 4, IoRefusal::OutputInUse, 0},                        // M7 onto M3's output 3
        {0, 4, 2, 5, IoRefusal::None, 5},                               // another output
        {0, 4, 0, 4, IoRefusal::None, 4},                               // the holder itself
        {0, 4, kOrientSpindleOutControl, 4, IoRefusal::OutputInUse, 0}, // the orient output counts
        {kOrientSpindleOutControl, 2, 12, 2, IoRefusal::OutputInUse, 0},
        {0, 4, 3, 0, IoRefusal::None, 0}, // "None" is never shared
    };
    for (const Case& c : cases) {
        ConfigSnapshot s = allOutputsFree();
        outputChoice(s, c.holder) = c.heldItem;
        EXPECT_EQ(setOutputChoice(s, c.control, c.item), c.refusal) << c.control << "/" << c.item;
        // The holder choosing again keeps its new item. Any refused control falls back to 0.
        EXPECT_EQ(outputChoice(s, c.control),
                  c.control == c.holder && c.refusal == IoRefusal::None ? c.item : c.result);
        // A refusal never takes the output away from its holder.
        EXPECT_EQ(outputChoice(s, c.holder), c.heldItem);
    }
    EXPECT_EQ(refusalText(IoRefusal::OutputInUse), "Output port is already in use");
}

TEST(InputChoices, SharedInputsAndTheKeypadInputsAreRefused) {
    // emulate turns on the keypad emulation, which reserves inputs 6 and 7 (items 7 and 8). Each
    // case also has item 3 held by the at-speed input.
    struct Case {
        bool emulate;
        InputControl control;
        int item;
        IoRefusal refusal;
    };
    const Case cases[] = {
        {true, InputControl::DoorSecurity, 7, IoRefusal::InputInUse}, // input 6
        {true, InputControl::DoorSecurity, 8, IoRefusal::InputInUse}, // input 7
        {true, InputControl::DoorSecurity, 6, IoRefusal::None},       // input 5
        {false, InputControl::DoorSecurity, 7, IoRefusal::None},
        {false, InputControl::Start, 3, IoRefusal::InputInUse}, // held by "at speed"
        {false, InputControl::AtSpeed, 3, IoRefusal::None},     // its own
    };
    for (const Case& c : cases) {
        ConfigSnapshot s;
        s.cbAtSpeedInput = 3;
        s.EmulateF3F5Start = c.emulate;
        EXPECT_EQ(setInputChoice(s, c.control, c.item), c.refusal);
        // A refused input choice reads back as 0.
        EXPECT_EQ(inputChoice(s, c.control), c.refusal == IoRefusal::None ? c.item : 0);
    }
}

TEST(InputChoices, TheKeypadEmulationIsRefusedWhileInput6Or7IsAssigned) {
    ConfigSnapshot s;
    // The check also runs the other way: item 8 (input 7) blocks turning the emulation on, and the
    // flag stays off. Item 6 (input 5) does not block it.
    s.cbStartInput = 8; // input 7
    EXPECT_EQ(setEmulateF3F5Start(s, true), IoRefusal::Inputs67Used);
    EXPECT_FALSE(s.EmulateF3F5Start);
    EXPECT_EQ(refusalText(IoRefusal::Inputs67Used), "The inputs 6 and/or 7 are used");
    s.cbStartInput = 6;
    EXPECT_EQ(setEmulateF3F5Start(s, true), IoRefusal::None);
    EXPECT_TRUE(s.EmulateF3F5Start);
}

TEST(ParallelTo, TheRotaryAxisThatLayAlongTheChosenAxisTakesThePreviousChoice) {
    struct Case {
        int a, b, c; // before
        int axis, choice;
        int ea, eb, ec; // after
    };
    const Case cases[] = {
        {0, 1, 2, 0, 1, 1, 0, 2}, // A to Y while B is along Y: B takes X
        {0, 1, 2, 0, 2, 2, 1, 0}, // A to Z: C takes X
        {0, 1, 2, 2, 1, 0, 2, 1}, // C to Y: B takes Z
        {0, 1, 2, 1, 1, 0, 1, 2}, // B keeps its choice
    };
    for (const Case& c : cases) {
        ConfigSnapshot s;
        s.AAxisAlong = c.a;
        s.BAxisAlong = c.b;
        s.CAxisAlong = c.c;
        ParallelToChoices along;
        // enter comes before choose in every case, as a combo box is entered before it changes.
        // The rotary axis that lay along the new choice gets the choosing axis's previous value.
        along.enter(s, c.axis);
        along.choose(s, c.axis, c.choice);
        EXPECT_EQ((std::array{s.AAxisAlong, s.BAxisAlong, s.CAxisAlong}),
                  (std::array{c.ea, c.eb, c.ec}));
    }
}

// Answers from typed in order. at() throws once the script runs out, so an extra prompt fails the
// test. refused counts the wrong-password notices.
struct ScriptedPrompt final : PasswordPrompt {
    std::vector<std::optional<std::string>> typed;
    int asked = 0;
    int refused = 0;
    std::optional<std::string> askPassword() override { return typed.at(asked++); }
    void showInvalidPassword() override { ++refused; }
};

TEST(PageGate, OnlyPagesOtherThanCoordinatesAndToolsAskAndOnlyOncePerRun) {
    ConfigGates gates;
    ScriptedPrompt prompt;
    // nullopt cancels and "Secret" is wrong because the case differs. Once "secret" is accepted,
    // later pages ask no more, so asked stays at 3.
    prompt.typed = {std::nullopt, "Secret", "secret"};
    EXPECT_TRUE(gates.TVconfigChanging(pgCoordinateSystems, "secret", prompt, {}));
    EXPECT_TRUE(gates.TVconfigChanging(pgToolLibrary, "secret", prompt, {}));
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_FALSE(gates.TVconfigChanging(pgOptions, "secret", prompt, {})); // cancelled
    EXPECT_FALSE(gates.TVconfigChanging(pgOptions, "secret", prompt, {})); // case counts
    EXPECT_EQ(prompt.refused, 1);
    EXPECT_TRUE(gates.TVconfigChanging(pgOptions, "secret", prompt, {}));
    EXPECT_TRUE(gates.TVconfigChanging(pgAxis, "secret", prompt, {}));
    EXPECT_EQ(prompt.asked, 3);
}

TEST(PageGate, NoPasswordAsksNothingAndADoubleSlotKeepsEveryPage) {
    ConfigGates gates;
    ScriptedPrompt prompt;
    // With no password nothing is asked. The page change follows the callback: true lets it go,
    // false keeps the current page.
    EXPECT_TRUE(gates.TVconfigChanging(pgOptions, "", prompt, [] { return true; }));
    EXPECT_FALSE(gates.TVconfigChanging(pgToolLibrary, "", prompt, [] { return false; }));
    // While the window is in creation, CheckPassword passes without asking.
    gates.InCreation = true;
    EXPECT_TRUE(gates.CheckPassword("secret", prompt));
    EXPECT_EQ(prompt.asked, 0);
}

TEST(AxisFrame, ThreeAxesGiveThreeHomeItemsAndAStoredFourShowsTheFirst) {
    // Three axes give three home items, 0 to 2, so a stored 3 shows as item 0 and a stored 2 stays
    // 2.
    EXPECT_EQ(homeSequenceItems(3), (std::vector<std::string>{"1", "2", "3"}));
    TAxis axis;
    axis.HomeSequence = 3;
    EXPECT_EQ(GetAxisConfig(axis, 3).homeSequence, 0);
    axis.HomeSequence = 2;
    EXPECT_EQ(GetAxisConfig(axis, 3).homeSequence, 2);
    // Axis 2 is shown in steps per mm and axis 3 in degrees.
    EXPECT_EQ(axisFrameUnits(2).resolution, "Step/mm");
    EXPECT_EQ(axisFrameUnits(3).length, "\u00B0");
}

TEST(AxisFrame, ATabChangeStoresTheFrameIntoTheAxisItShowed) {
    ConfigSnapshot s;
    AxisFrameTabs tabs;
    // AxisNumberChange loads axis 0 into the frame. The tab change then stores the frame into axis
    // 0 before loading axis 2.
    tabs.AxisNumberChange(s);
    tabs.frame().Resolution = 1234.5;
    tabs.frame().HmVel = 40;
    tabs.AxisPgControlChange(s, 2);
    EXPECT_EQ(s.Axis[0].resolution, 1234.5);
    EXPECT_EQ(s.Axis[0].HomeVelocity1, 40);
    EXPECT_EQ(tabs.CurrAxisConf(), 2);
    EXPECT_EQ(tabs.frame().Resolution, s.Axis[2].resolution);
    // A change of the number of axes drops what was not stored.
    tabs.frame().Resolution = 7;
    tabs.AxisNumberChange(s);
    EXPECT_NE(s.Axis[2].resolution, 7);
    EXPECT_EQ(tabs.CurrAxisConf(), 0);
}

TEST(ProductId, OnlyTheOldIdOffersTheUpdate) {
    // 0x1B688 shows as its low four hex digits, "B688", and offers the update. 0x6001 needs no
    // update and offers the revert. Without a connection (false) neither button is enabled.
    const PidDisplay old = ShowPID(true, 0x1B688, "SN1");
    EXPECT_EQ(old.pid, "B688");
    EXPECT_TRUE(old.updateEnabled);
    EXPECT_FALSE(old.revertEnabled);
    const PidDisplay signedId = ShowPID(true, 0x6001, "SN1");
    EXPECT_EQ(signedId.pid, "6001");
    EXPECT_EQ(signedId.hint, "No update required");
    EXPECT_FALSE(signedId.updateEnabled);
    EXPECT_TRUE(signedId.revertEnabled);
    const PidDisplay none = ShowPID(false, 0x6001, "SN1");
    EXPECT_FALSE(none.updateEnabled || none.revertEnabled);
}

TEST(DroPanel, LabelsTurnBlackFromABrightestComponentOf100AndNoColourIsBlack) {
    struct Case {
        TColor colour;
        TColor panel;
        bool blackLabels;
    };
    // A brightest component of 99 keeps the labels light, while 100 turns them black. A colour of
    // -1, kColourNone or kColourDefault gives panel 0 with light labels.
    const Case cases[] = {
        {RGBToInt(99, 50, 20), RGBToInt(99, 50, 20), false},
        {RGBToInt(20, 100, 20), RGBToInt(20, 100, 20), true},
        {RGBToInt(0, 0, 255), RGBToInt(0, 0, 255), true},
        {-1, 0, false},
        {kColourNone, 0, false},
        {kColourDefault, 0, false},
    };
    for (const Case& c : cases) {
        const DroPanelColours d = droPanelColours(c.colour);
        EXPECT_EQ(d.panel, c.panel) << c.colour;
        EXPECT_EQ(d.blackLabels, c.blackLabels) << c.colour;
    }
}

TEST(JobFolder, OnlyAFolderNamedVant3DJobsInAnyCaseIsTaken) {
    // Only the last folder name counts, in any case and with either separator, and a trailing
    // separator is allowed. A longer name, or a folder below it, is refused.
    EXPECT_TRUE(isJobFolderName("/srv/share/vant3djobs"));
    EXPECT_TRUE(isJobFolderName("C:\\Jobs\\VANT3DJOBS\\"));
    EXPECT_FALSE(isJobFolderName("/srv/share/Vant3DJobs2"));
    EXPECT_FALSE(isJobFolderName("/srv/vant3djobs/other"));
}

TEST(SaveValidation, AValueTheBoardCannotHoldStopsTheSaveBeforeAnyWrite) {
    ConfigEdits edits;
    // Default edits pass, so nothing is returned. A resolution and limit of 1e12 are refused, and
    // so are 256 tools.
    EXPECT_FALSE(validateEdits(edits));
    edits.values.Axis[0].resolution = 1e12;
    edits.values.Axis[0].MaxLim = 1e12;
    EXPECT_TRUE(validateEdits(edits));
    ConfigEdits tooManyTools;
    tooManyTools.tools = std::vector<TToolEntry>(256);
    EXPECT_TRUE(validateEdits(tooManyTools));
}

// What a load of the profile would refuse is never saved: a speed of zero or a
// minimum limit above the maximum stops the save, naming the keys.
TEST(SaveValidation, ValuesALoadWouldRefuseAreNotSaved) {
    struct Case {
        std::function<void(ConfigSnapshot&)> edit;
        std::vector<std::string> keys;
    };
    // Each edit must be refused with every listed key quoted in the message. A minimum limit of
    // 600 is above the maximum, so both Z keys are named.
    const Case cases[] = {
        {[](ConfigSnapshot& s) { s.Axis[1].MaxVelocity = 0; }, {"YMax Velocity"}},
        {[](ConfigSnapshot& s) { s.JS3 = -10; }, {"JOGSpeed3"}},
        {[](ConfigSnapshot& s) { s.Axis[2].MinLim = 600; }, {"ZMin Limit", "ZMax Limit"}},
    };
    for (const Case& c : cases) {
        ConfigEdits edits;
        c.edit(edits.values);
        const std::optional<SaveRefusal> refusal = validateEdits(edits);
        ASSERT_TRUE(refusal) << c.keys.front();
        for (const std::string& key : c.keys)
            EXPECT_NE(refusal->message.find("\"" + key + "\""), std::string::npos)
                << refusal->message;
    }
}

} // namespace
} // namespace sparvel
