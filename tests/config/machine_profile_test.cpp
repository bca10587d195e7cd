/*
 * Tests the machine profile reader and writer against a temporary Machines.ini, along with the
 * ConfigurationStore calls built on them. The tests cover factory values for a missing section,
 * the writer's key spellings, keeping hand-made lines, checking loaded values, listing and
 * deleting profiles, the fallback to "Default", refusing unusable resolutions and creating a new
 * machine. Each write sits in its own block so that its IniFile is gone before the text is read.
 * The fixture's read opens the file anew on every call.
 */
#include "config/configuration_store.h"
#include "config/machine_profile.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

class MachineProfileTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::string path = folder.file("Machines.ini");

    // A fresh IniFile and a fresh snapshot on every call, so no value read earlier can leak into
    // the result.
    ConfigSnapshot read(const std::string& section) {
        IniFile ini(path);
        ConfigSnapshot s;
        ruReadMachineData(ini, section, s);
        return s;
    }
};

TEST_F(MachineProfileTest, AFreshProfileHasTheFactoryValues) {
    // The file was never written, so the "Default" section is missing and every value comes from
    // the factory settings.
    ConfigSnapshot s = read("Default");
    EXPECT_EQ(s.numberOfAxes(), 3);
    EXPECT_EQ(s.Contouring, 25);
    EXPECT_EQ(s.HmVelDiv, 10);
    // Outputs 8..12 do not exist: those functions start unassigned.
    EXPECT_EQ(s.OutputBits, (std::array<int32_t, 13>{0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1}));
    EXPECT_EQ(s.AccelOutputBit, -1);
    // Each combo entry is its output plus one, and an unassigned -1 becomes choice 0.
    EXPECT_EQ(s.OutBitsCombo, (std::array<int, 13>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.HomeFilterValue, 32);
    EXPECT_EQ(s.CtrlFilterValue, 32);
    EXPECT_EQ(s.UserFilterValue, 48);
    // The factory filter value 48 corresponds to step 12.
    EXPECT_EQ(s.userFilterStep, 12);
    EXPECT_EQ(s.MaxJogDist, 100);
    EXPECT_TRUE(s.HomeZLim);
    EXPECT_FALSE(s.HomeALim);
    // The factory limit boxes X, Y and Z give 16, 32 and 64.
    EXPECT_EQ(s.HomeLImOpt, 16 + 32 + 64);
    EXPECT_EQ(s.SpindleStartTime, 3);
    EXPECT_EQ(s.ToolMeasureSpeed, 100);
    EXPECT_EQ(s.SensorWidth, 30);
    EXPECT_EQ(s.HomeDecDist, 1);
    EXPECT_EQ(s.MaxArcRadius, 5);
    EXPECT_EQ(s.MinArcVel, 300);
    EXPECT_EQ(s.AAxisAlong, 0);
    EXPECT_EQ(s.BAxisAlong, 1);
    EXPECT_EQ(s.CAxisAlong, 2);
    EXPECT_EQ(s.ApproachVelocity, 20);
    EXPECT_EQ(s.ProbeTipRadius, 1);
    EXPECT_EQ(s.DetachVelocity, 20);
    EXPECT_EQ(s.ScanAccelOvr, 10); // 100 %, inside the track bar's 5..20
    EXPECT_EQ(s.HomeDelayValue, 200);
    EXPECT_TRUE(s.customButtons.chAskBeforeMacroButton);
    EXPECT_EQ(s.THCZMaxVel, 10);
    EXPECT_EQ(s.THCAccel, 50);
    EXPECT_EQ(s.JS5, 2000);
    EXPECT_EQ(s.JD1, 0.1);
    EXPECT_EQ(s.SpindleSpeedMax, 8000);
    for (int i = 0; i < kAxisCount; ++i) {
        const TAxis& a = s.Axis[i];
        EXPECT_EQ(a.Name, axisNames[i]);
        EXPECT_EQ(a.resolution, 400);
        EXPECT_EQ(a.MaxVelocity, 3000);
        EXPECT_EQ(a.Acceleration, 333);
        EXPECT_EQ(a.MaxLim, 500);
        EXPECT_EQ(a.HomeVelocity1, 20);
        EXPECT_FALSE(a.ReverseHome);
    }
    // A store that never read a file holds the same values.
    ConfigSnapshot fresh;
    // A plain snapshot still needs deriveAfterLoad to fill the combo entries, steps and option
    // masks before it can equal a loaded one.
    deriveAfterLoad(fresh);
    EXPECT_EQ(s, fresh);
}

TEST_F(MachineProfileTest, TheWriterUsesItsOwnSpellingsAndTheyReadBack) {
    ConfigSnapshot s = read("Default");
    s.UserFilterValue = 16;
    // The step is set to match the value 16, so the derived field agrees with the one the read
    // will compute.
    s.userFilterStep = 4;
    s.Axis[0].HomePosition = -12.5;
    s.Axis[0].HomeOffset = 3;
    s.Axis[3].HomeVelocity1 = 55;
    s.Axis[2].ReverseHome = true;
    {
        IniFile ini(path);
        ruWriteMachineData(ini, "Default", s, 7);
    }
    std::string text = folder.read("Machines.ini");
    for (const char* line :
         {"[Default]\n", "\nUserfilter=16\n", "\nXHome position=-12.5\n", "\nXHome offset=3\n",
          "\nAHome velocity 1=55\n", "\nXResolution=400\n", "\nZHome direction=-1\n",
          "\nYHome direction=1\n", "\nHome velocity divider=10\n", "\nTHCPauseOnTouch=0\n",
          "\nCurrentTool=7\n", "\nJOGDist1=0.1\n", "\nSpindleMaxSpeed=8000\n", "\nHomeXLim=1\n",
          "\nHomeALim=0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The writer uses the spelling "Userfilter", never "UserFilter", and writes flags as 0 or 1
    // rather than as words.
    EXPECT_EQ(text.find("UserFilter="), std::string::npos);
    EXPECT_EQ(text.find("true"), std::string::npos);

    ConfigSnapshot back = read("Default");
    // LastActiveTool comes back from the CurrentTool key, which holds the tool number passed to
    // the writer, not a snapshot field; it is cleared so the comparison covers everything else.
    EXPECT_EQ(back.LastActiveTool, 7);
    back.LastActiveTool = 0;
    EXPECT_EQ(back, s);
}

TEST_F(MachineProfileTest, ARoundTripKeepsHandEdits) {
    // The hand-made text has a comment line, lowercase and uppercase keys, blanks around "=", a
    // quoted number and a key the program does not know.
    const std::string original = "; machines set up by hand\n"
                                 "[Shop]\n"
                                 "xresolution = 800\n"
                                 "; the Y axis is a belt drive\n"
                                 "YRESOLUTION=1600.5\n"
                                 "MyOwnKey=keep me\n"
                                 "contouring=\"30\"\n"
                                 "\n"
                                 "[Default]\n"
                                 "AxisSystem=3\n";
    folder.write("Machines.ini", original);
    ConfigSnapshot s = read("Shop");
    EXPECT_EQ(s.Axis[0].resolution, 800);
    EXPECT_EQ(s.Axis[1].resolution, 1600.5);
    // The quotes around "30" are dropped when the number is read.
    EXPECT_EQ(s.Contouring, 30);
    s.Axis[0].resolution = 1000;
    {
        IniFile ini(path);
        // The lowercase name "shop" still writes into the existing [Shop] section.
        ruWriteMachineData(ini, "shop", s, 0);
    }
    std::string text = folder.read("Machines.ini");

    // Every original line is still there, in its order, except the value that changed.
    size_t at = 0;
    // Each line is searched for after the end of the previous match, which proves the order was
    // kept; "xresolution" is matched only up to the key because its value changed.
    for (std::string_view line :
         {"; machines set up by hand\n", "[Shop]\n", "xresolution",
          "; the Y axis is a belt drive\n", "YRESOLUTION=1600.5\n", "MyOwnKey=keep me\n",
          "contouring=\"30\"\n", "[Default]\n", "AxisSystem=3\n"}) {
        size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
    // The changed value keeps the key's own spelling and its blanks around "=".
    EXPECT_NE(text.find("xresolution = 1000\n"), std::string::npos) << text;
    // The other profile is untouched and new keys went into the written one.
    EXPECT_TRUE(text.ends_with("[Default]\nAxisSystem=3\n")) << text;
    EXPECT_EQ(read("Shop").Axis[0].resolution, 1000);
}

TEST_F(MachineProfileTest, LoadedValuesAreCheckedAsTheirControlsWould) {
    // HmVelDiv is not the key name the writer uses, so nothing in this test depends on it.
    folder.write("Machines.ini", "[M]\n"
                                 "OutputBit3=9\n"
                                 "OutputBit9=4\n"
                                 "AccelOutputBit=12\n"
                                 "AxisSystem=7\n"
                                 "ToolchangeType=-1\n"
                                 "EStopIT=2\n"
                                 "SpindleWaitInput=9\n"
                                 "HomeDelay=300\n"
                                 "ScanAccelOvr=100\n"
                                 "THCAccel=1\n"
                                 "UserFilter=10\n"
                                 "SpindleStartTime=3.14159\n"
                                 "Contouring=25.6\n"
                                 "XHome direction=-5\n"
                                 "YHome direction=0\n"
                                 "HmVelDiv=3\n");
    // The section name is matched regardless of case, so "m" reads [M].
    ConfigSnapshot s = read("m");
    // Out-of-range choices fall to -1 or 0: output 9, acceleration output 12, tool change type -1,
    // EStopIT 2 and wait input 9.
    EXPECT_EQ(s.OutputBits[3], -1);
    EXPECT_EQ(s.OutputBits[9], 4);
    EXPECT_EQ(s.outputOf(9), 4);
    EXPECT_EQ(s.AccelOutputBit, -1);
    EXPECT_EQ(s.AxisNumber, 1);
    EXPECT_EQ(s.toolChangeMode, 0);
    EXPECT_EQ(s.EStopIT, 0);
    EXPECT_EQ(s.SpindleWaitInput, 0);
    // Bounded values stop at the nearest end instead: HomeDelay 300 becomes 255, ScanAccelOvr 100
    // becomes 20 and THCAccel 1 becomes 5.
    EXPECT_EQ(s.HomeDelayValue, 255);
    EXPECT_EQ(s.ScanAccelOvr, 20);
    EXPECT_EQ(s.THCAccel, 5);
    // "UserFilter", with a capital F, is read as well; its value 10 gives step 2.
    EXPECT_EQ(s.userFilterStep, 2);
    // The start time keeps one decimal and Contouring is rounded, so 25.6 becomes 26.
    EXPECT_EQ(s.SpindleStartTime, 3.1);
    EXPECT_EQ(s.Contouring, 26);
    // Any negative home direction means reversed, and 0 does not.
    EXPECT_TRUE(s.Axis[0].ReverseHome);
    EXPECT_FALSE(s.Axis[1].ReverseHome);

    ConfigurationStore config(folder.path());
    config.edit([](ConfigSnapshot& c) { c.CurrentMachine = "M"; });
    config.ReadMachineData();
    // A store read followed by a write puts the checked values back into the file.
    config.WriteMachineData(0);
    std::string text = folder.read("Machines.ini");
    // Step 2 is written as 8 under the key spelling the file already had.
    EXPECT_NE(text.find("UserFilter=8\n"), std::string::npos) << text; // spelling kept
    EXPECT_NE(text.find("XHome direction=-1\n"), std::string::npos);
    EXPECT_NE(text.find("YHome direction=1\n"), std::string::npos);
    EXPECT_NE(text.find("ScanAccelOvr=20\n"), std::string::npos);
}

TEST_F(MachineProfileTest, ProfileList) {
    // "[Empty]" has no keys, so it is not listed as a machine.
    folder.write("Machines.ini", "[Shop]\nAxisSystem=2\n[Empty]\n[Default]\nAxisSystem=3\n");
    IniFile ini(path);
    MachineList list = FillMachines(ini, "shop");
    EXPECT_EQ(list.names, (std::vector<std::string>{"Shop", "Default"}));
    EXPECT_EQ(list.selected, 0);
    // A name that matches is kept exactly as it was passed in, lowercase included.
    EXPECT_EQ(list.currentMachine, "shop");
    EXPECT_FALSE(list.fellBack);

    list = FillMachines(ini, "Gone");
    EXPECT_TRUE(list.fellBack);
    // An unknown name falls back to "Default", whose index in the list is 1.
    EXPECT_EQ(list.currentMachine, "Default");
    EXPECT_EQ(list.selected, 1);

    EXPECT_TRUE(MachineNameExists(ini, "SHOP"));
    EXPECT_FALSE(MachineNameExists(ini, "Empty"));
    DeleteMachine(ini, "Shop");
    // A fresh IniFile shows that the deletion reached the file.
    EXPECT_FALSE(MachineNameExists(IniFile(path), "Shop"));

    IniFile none(folder.file("none.ini"));
    // Without a file there are no names, so nothing is selected and there is nothing to fall back
    // to.
    list = FillMachines(none, "Default");
    EXPECT_TRUE(list.names.empty());
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(list.currentMachine, "Default");
    EXPECT_FALSE(list.fellBack);
}

TEST_F(MachineProfileTest, AMissingProfileFallsBackToDefaultWithoutOverwritingIt) {
    folder.write("Machines.ini", "[Default]\nAxisSystem=3\nXResolution=1234\n");
    ConfigurationStore config(folder.path());
    config.edit([](ConfigSnapshot& s) { s.CurrentMachine = "Gone"; });
    config.ReadMachineData();
    EXPECT_EQ(config.snapshot()->Axis[0].resolution, 400); // factory values of "Gone"

    // The fallback in FillMachines also loads "Default", which replaces the factory values read
    // for "Gone".
    MachineList list = config.FillMachines();
    EXPECT_TRUE(list.fellBack);
    auto s = config.snapshot();
    EXPECT_EQ(s->CurrentMachine, "Default");
    EXPECT_EQ(s->machineNames, std::vector<std::string>{"Default"});
    EXPECT_EQ(s->Axis[0].resolution, 1234);
    EXPECT_EQ(s->AxisNumber, 3);

    // The save goes to "Default" with its own value and creates no "Gone" section.
    config.WriteMachineData(0);
    IniFile ini(folder.file("Machines.ini"));
    EXPECT_EQ(ini.ReadFloat("Default", "XResolution", 0), 1234);
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"Default"});
}

// Every load of a profile (the first read, a Cancel, the fallback to "Default")
// keeps a resolution or acceleration that no step conversion can use out of the
// store.
TEST_F(MachineProfileTest, UnusableResolutionsAndAccelerationsNeverLoad) {
    // Resolutions of 0 and -400 and accelerations of 0, -5 and nan are replaced by the factory 400
    // and 333, while the positive 0.5 and 12.5 are kept.
    const std::string axes = "XResolution=0\nYResolution=-400\nZResolution=0.5\n"
                             "XAcceleration=0\nYAcceleration=-5\nZAcceleration=nan\n"
                             "AAcceleration=12.5\n";
    folder.write("Machines.ini", "[Default]\n" + axes + "[Shop]\n" + axes);
    auto expectUsable = [](const ConfigSnapshot& s, const char* path) {
        EXPECT_EQ(s.Axis[0].resolution, 400) << path;
        EXPECT_EQ(s.Axis[1].resolution, 400) << path;
        EXPECT_EQ(s.Axis[2].resolution, 0.5) << path;
        EXPECT_EQ(s.Axis[0].Acceleration, 333) << path;
        EXPECT_EQ(s.Axis[1].Acceleration, 333) << path;
        EXPECT_EQ(s.Axis[2].Acceleration, 333) << path;
        EXPECT_EQ(s.Axis[3].Acceleration, 12.5) << path;
    };
    expectUsable(read("Shop"), "read");

    // Three paths are checked in turn: a direct read, a store read that throws away an unsaved
    // edit, and the fallback to "Default".
    ConfigurationStore config(folder.path());
    config.edit([](ConfigSnapshot& s) {
        s.CurrentMachine = "Shop";
        s.Axis[0].resolution = 800; // an unsaved edit, then Cancel
    });
    config.ReadMachineData();
    expectUsable(*config.snapshot(), "cancel");

    config.edit([](ConfigSnapshot& s) { s.CurrentMachine = "Gone"; });
    ASSERT_TRUE(config.FillMachines().fellBack);
    expectUsable(*config.snapshot(), "fallback");
}

TEST_F(MachineProfileTest, ANewMachineStartsAsACopyOfTheCurrentSettings) {
    ConfigurationStore config(folder.path());
    config.edit([](ConfigSnapshot& s) {
        s.Axis[2].MaxVelocity = 1500;
        // EnableCarriage is saved as the key Carriage=1, which reads back as both fields.
        s.EnableCarriage = true;
    });
    config.CreateNewMachine("Lathe", 0);
    EXPECT_EQ(config.snapshot()->CurrentMachine, "Lathe");
    // The new name is found regardless of case.
    EXPECT_TRUE(config.MachineNameExists("lathe"));
    ConfigSnapshot s = read("Lathe");
    EXPECT_EQ(s.Axis[2].MaxVelocity, 1500);
    EXPECT_EQ(s.Carriage, 1);
    EXPECT_TRUE(s.EnableCarriage);
    config.DeleteMachine("Lathe");
    EXPECT_FALSE(config.MachineNameExists("Lathe"));
}

} // namespace
} // namespace sparvel
