/*
 * Tests RegistryUnit, which reads and writes Sparvel.ini and the machine profiles in Machines.ini
 * for a ConfigurationStore in a temporary folder. Most tests follow a run as the program does:
 * CheckINI first, then ReadINI to fill the store's snapshot and the unit's own pipeCut, scanner
 * and globals groups. WriteINI, SaveCoolBars, Finalize or WriteExitState then write these back.
 * The tests pin the written text and its key order, and the repair of hand-edited or invalid
 * values on reading. They also pin owner-only file permissions, and how a file that exists but
 * cannot be read is reported and then left untouched.
 */
#include "config/settings/main_settings_file.h"

#include "temp_folder.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace sparvel;

namespace {

// One program's files and state. dir comes first so its root exists for config, and settings is
// built last because it is given config.
struct Program {
    TempFolder dir;
    ConfigurationStore config{dir.root()};
    RegistryUnit settings{dir.root(), config};
    std::string file(const char* name) const { return dir.path(name); }
};

} // namespace

TEST(MainSettingsFile, FreshInstallWritesTheSettingsInTheirOrder) {
    Program p;
    // CheckINI writes the session flag before anything is read; ReadINI then finds only a fresh
    // install's defaults.
    p.settings.CheckINI();
    p.settings.ReadINI();
    TMRUList mru;
    mru.Add("/home/op/part.nc");
    // The first argument reaches Machines.ini as CurrentTool, as WriteINI(3) shows below, and the
    // list becomes the [MRU] section.
    p.settings.WriteINI(0, &mru);

    std::string text = test_support::readFile(p.file("Sparvel.ini"));
    const std::string head = "[Settings]\n"
                             "SessionFlag=1\n"
                             "Machine=Default\n"
                             "OverrideWheel=0\n"
                             "Language=0\n"
                             "GridStep=10\n"
                             "Extension=dnc\n"
                             "Password=\n"
                             "AAxisRotation=1\n"
                             "BAxisRotation=1\n"
                             "CAxisRotation=1\n"
                             "UseSoftLimits=0\n"
                             "EnablePCKeyboardJog=0\n"
                             "DefaultFeedRate=0\n"
                             "DefaultSpindleSpeed=0\n"
                             "CheckForUpdates=1\n";
    // The first keys must come in exactly this order, with these default values.
    EXPECT_EQ(text.substr(0, head.size()), head);
    // These keys only need to appear somewhere in the file.
    for (const char* line :
         {"TipSize=8\n", "InitialView=1\n", "RadiusTolerance=0.005\n", "ForceHomeESTOP=1\n",
          "HideGcodeEditor=0\n", "DROSize=20\n", "ScanResX=0.1\n", "ScanDimZ=15\n",
          "[MRU]\n1=/home/op/part.nc\n", "LunghezzaTubo=1000\n", "CMTorciaOn=M90\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Written as "Pipecut"/"LunghezzaTubo": names match without regard to case,
    // so it joins the section the other wizard keys are in.
    EXPECT_NE(text.find("DiametroTubo=80\nLunghezzaTubo=1000\nDimSupX=0\n"), std::string::npos);
    // No separate [Pipecut] section is started.
    EXPECT_EQ(text.find("[Pipecut]"), std::string::npos);
    // Colours are stored as decimal integers, in this order.
    const std::string colours = "[Colors]\n"
                                "Tool1=65535\n"
                                "Tool2=16711680\n"
                                "Tool3=32768\n"
                                "Tool4=25855\n"
                                "Tool5=12615935\n"
                                "Tool6=12615808\n"
                                "Tool7=65405\n"
                                "Tool8=128\n"
                                "BackG=0\n"
                                "Rapid=16777215\n"
                                "Grid=16384\n"
                                "Tool=8421504\n"
                                "ToolTip=65535\n"
                                "ScanPoints=16777215\n"
                                "DROPanel=12632256\n";
    EXPECT_NE(text.find(colours), std::string::npos);
    // Booleans are written as 0 and 1, never as words.
    EXPECT_EQ(text.find("true"), std::string::npos);
    EXPECT_EQ(text.find("false"), std::string::npos);
    // Keys that have their own writers or none.
    EXPECT_EQ(text.find("DebugButton"), std::string::npos);
    EXPECT_EQ(text.find("RightPanelWidth"), std::string::npos);

    // The first save creates the machine profile.
    EXPECT_NE(test_support::readFile(p.file("Machines.ini")).find("[Default]\nXResolution=400\n"),
              std::string::npos);

    // Finalize turns the SessionFlag that CheckINI wrote as 1 back to 0.
    p.settings.Finalize();
    EXPECT_NE(test_support::readFile(p.file("Sparvel.ini")).find("SessionFlag=0\n"),
              std::string::npos);
}

TEST(MainSettingsFile, MissingFilesGiveTheDefaultsOfAFreshInstall) {
    Program p;
    p.settings.CheckINI();
    p.settings.ReadINI();
    // The snapshot holds what ReadINI put into the store. The pipeCut, scanner and globals groups
    // live in RegistryUnit itself and are compared to default-constructed values.
    auto s = p.config.snapshot();
    EXPECT_EQ(s->CurrentMachine, "Default");
    EXPECT_EQ(s->language, 0);
    EXPECT_TRUE(s->CheckForUpdates);
    EXPECT_EQ(s->InitialView, 1);
    EXPECT_EQ(s->GridStep, 10);
    EXPECT_EQ(s->DefFileExt, "dnc");
    EXPECT_EQ(s->RadiusTolerance, 0.005);
    EXPECT_EQ(s->Axis[0].resolution, 400);
    EXPECT_EQ(s->clTool2, 16711680);
    EXPECT_EQ(p.settings.RadiusTolerance_MM(), 0.005);
    EXPECT_EQ(p.settings.pipeCut, TPipeCutSettings{});
    EXPECT_EQ(p.settings.scanner, TScannerSettings{});
    EXPECT_EQ(p.settings.globals, TProgramGlobals{});
    // Reading creates nothing; only CheckINI's session flag was written.
    EXPECT_FALSE(std::filesystem::exists(p.file("Machines.ini")));
}

TEST(MainSettingsFile, HandEditedValuesAndOtherSpellingsReadBack) {
    Program p;
    // The section header is in lower case and still matches "Settings". Each value below tests one
    // repair or one other spelling.
    test_support::writeFile(p.file("Sparvel.ini"), "[settings]\n"
                                                   "Machine=Mill\n"
                                                   "HideGcodeEditor=1\n"
                                                   "RadiusTolerance=0.0123\n"
                                                   "DebugButton=1\n"
                                                   "Language=7\n"
                                                   "InitialView=0x1\n"
                                                   "TipSize=not a number\n"
                                                   "Vant3DJobFolder=\"/srv/jobs\"\n"
                                                   "UpdateServer=https://updates.example\n"
                                                   "ScanResY=0.12345\n"
                                                   "AAxisRotation=0\n"
                                                   "BAxisRotation=-5\n"
                                                   "CAxisRotation=7\n"
                                                   "[Pipecut]\n"
                                                   "LunghezzaTubo=2500\n"
                                                   "CMTorciaOn=M80\n"
                                                   "[Colors]\n"
                                                   "Grid=255\n");
    // The profile of the chosen machine, Mill, with a zero resolution and a negative acceleration.
    test_support::writeFile(p.file("Machines.ini"), "[Mill]\nXResolution=0\nYAcceleration=-5\n"
                                                    "ZResolution=250\n");
    // The files were written after Program built its settings, so ProgramINI is reloaded to read
    // this text.
    p.settings.ProgramINI().Reload();
    p.settings.CheckINI();
    p.settings.ReadINI();
    auto s = p.config.snapshot();
    EXPECT_EQ(s->CurrentMachine, "Mill");
    EXPECT_TRUE(s->HideGcodeEditor);
    EXPECT_EQ(s->RadiusTolerance, 0.012); // the field's three decimals
    EXPECT_EQ(p.settings.RadiusTolerance_MM(), 0.012);
    EXPECT_TRUE(p.settings.globals.DebugButton);
    EXPECT_EQ(s->language, 0); // no such language
    EXPECT_EQ(s->InitialView, 1);
    // TipSize falls back to 8 because its text is not a number.
    EXPECT_EQ(s->TipSize, 8);
    // The quotes around the folder are removed.
    EXPECT_EQ(p.settings.globals.Vant3DFileFolder, "/srv/jobs");
    EXPECT_EQ(p.settings.globals.UpdateServer, "https://updates.example");
    // ScanResY is rounded to three decimals, like RadiusTolerance.
    EXPECT_EQ(p.settings.scanner.ScanResY, 0.123);
    EXPECT_EQ(p.settings.pipeCut.Lunghezzatubo, 2500);
    EXPECT_EQ(p.settings.pipeCut.CMTorciaON, "M80");
    EXPECT_EQ(s->clGrid, 255);
    // No conversion to steps can use a zero resolution or a negative acceleration.
    EXPECT_EQ(s->Axis[0].resolution, 400);
    // The negative acceleration is replaced by 333, while a valid resolution such as Z's 250
    // stands.
    EXPECT_EQ(s->Axis[1].Acceleration, 333);
    EXPECT_EQ(s->Axis[2].resolution, 250);
    // A rotation sense is +1 or -1 whatever the file holds; the box follows it.
    EXPECT_EQ(s->AAxisRotation, 1);
    // A negative value gives -1 and zero or a positive value gives +1, so -5 gives -1 while 0 and
    // 7 give +1. invertRotationB follows B's -1.
    EXPECT_EQ(s->BAxisRotation, -1);
    EXPECT_TRUE(s->invertRotationB);
    EXPECT_EQ(s->CAxisRotation, 1);
    EXPECT_FALSE(s->invertRotationC);

    // Writing back saves the rounded tolerance and keeps DebugButton, which this test never set,
    // and tool 3 goes into the profile file.
    p.settings.WriteINI(3);
    std::string text = test_support::readFile(p.file("Sparvel.ini"));
    EXPECT_NE(text.find("RadiusTolerance=0.012\n"), std::string::npos);
    EXPECT_NE(text.find("DebugButton=1\n"), std::string::npos); // left as it was
    EXPECT_NE(text.find("HideGcodeEditor=1\n"), std::string::npos);
    EXPECT_NE(test_support::readFile(p.file("Machines.ini")).find("CurrentTool=3\n"),
              std::string::npos);
}

TEST(MainSettingsFile, EditsReachTheFileAndComeBack) {
    Program p;
    p.settings.CheckINI();
    // Changes go both through the store's edit and straight into the unit's groups; WriteINI must
    // write both kinds.
    p.config.edit([](ConfigSnapshot& s) {
        s.language = 2;
        s.ConfPass = "secret";
        s.GridStep = 12.5;
        s.DROFontSize = 32;
        s.ToolBarLeftPanel = true;
        s.clBackg = RGBToInt(10, 20, 30);
    });
    p.settings.pipeCut.CMPostTorch = "G4 P0.5";
    p.settings.pipeCut.ReverseOrder = true;
    p.settings.scanner.ScanDimX = 120.25;
    p.settings.globals.OpenDialogMainID = "/home/op/nc";
    p.settings.globals.SaveDialogMainID = "/home/op/pe\347as"; // a folder named on Windows
    p.settings.WriteINI(0);

    // A second program reads copies of both files, so nothing the first one holds in memory can
    // make the values match.
    Program again;
    // std::filesystem::copy throws when the target exists, so this also relies on a new Program
    // writing neither file.
    std::filesystem::copy(p.file("Sparvel.ini"), again.file("Sparvel.ini"));
    std::filesystem::copy(p.file("Machines.ini"), again.file("Machines.ini"));
    // Reloaded because the copy came after again's settings were built.
    again.settings.ProgramINI().Reload();
    again.settings.CheckINI();
    again.settings.ReadINI();
    auto s = again.config.snapshot();
    EXPECT_EQ(s->language, 2);
    EXPECT_EQ(s->ConfPass, "secret");
    EXPECT_EQ(s->GridStep, 12.5);
    EXPECT_EQ(s->DROFontSize, 32);
    EXPECT_TRUE(s->ToolBarLeftPanel);
    EXPECT_EQ(s->clBackg, RGBToInt(10, 20, 30));
    EXPECT_EQ(again.settings.pipeCut, p.settings.pipeCut);
    EXPECT_EQ(again.settings.scanner, p.settings.scanner);
    EXPECT_EQ(again.settings.globals.OpenDialogMainID, "/home/op/nc");
    EXPECT_EQ(again.settings.globals.SaveDialogMainID, "/home/op/pe\347as");
}

TEST(MainSettingsFile, WindowLayoutRoundTrip) {
    Program p;
    TMainWindowLayout closing;
    closing.Maximized = true;
    closing.FollowTool = false;
    closing.Width = 1280;
    closing.Height = 800;
    closing.Top = 10;
    closing.Left = 20;
    closing.DROPanel = {true, false, 300, 200, 250, 180};
    closing.RightPanelWidth = 0; // a closed panel is kept one pixel wide
    closing.EditorHeight = 400;
    // The operator moved band 1 to the front.
    closing.bands = {{1, false, 120, 0}, {0, true, 300, 1}, {2, false, 90, 2}};
    // Each band is written as a section named by its identifier, holding Break, Width and Index.
    p.settings.SaveCoolBars(closing);

    std::string text = test_support::readFile(p.file("Sparvel.ini"));
    EXPECT_NE(text.find("[1]\nBreak=0\nWidth=120\nIndex=0\n"), std::string::npos);
    EXPECT_NE(text.find("[0]\nBreak=1\nWidth=300\nIndex=1\n"), std::string::npos);

    TMainWindowLayout starting;
    starting.Width = 640;
    starting.bands = {{0, false, 50, 0}, {1, false, 50, 1}, {2, false, 50, 2}, {7, true, 9, 3}};
    // loadToolBars starts from the layout it is given and replaces only what the file holds,
    // matching bands by identifier.
    TMainWindowLayout loaded = p.settings.loadToolBars(starting);
    EXPECT_TRUE(loaded.Maximized);
    EXPECT_FALSE(loaded.FollowTool);
    EXPECT_EQ(loaded.Width, 1280);
    EXPECT_EQ(loaded.DROPanel, closing.DROPanel);
    // The closed panel's 0 comes back as 1.
    EXPECT_EQ(loaded.RightPanelWidth, 1);
    EXPECT_EQ(loaded.EditorHeight, 400);
    // Band 0 keeps position 0 with its stored Break, Width and Index 1, so the order the operator
    // chose is carried by Index rather than by position in the vector.
    EXPECT_EQ(loaded.bands[0], (TToolBarBand{0, true, 300, 1}));
    EXPECT_EQ(loaded.bands[1], (TToolBarBand{1, false, 120, 0}));
    // Identifier 7 is beyond the band count: it keeps its current values.
    EXPECT_EQ(loaded.bands[3], starting.bands[3]);

    // Nothing stored: the window's own bounds and the fixed defaults.
    Program fresh;
    TMainWindowLayout untouched = fresh.settings.loadToolBars(starting);
    EXPECT_EQ(untouched.Width, 640);
    // 243 and 362 come from loadToolBars itself, because starting gave neither value.
    EXPECT_EQ(untouched.RightPanelWidth, 243);
    EXPECT_EQ(untouched.EditorHeight, 362);
    EXPECT_EQ(untouched.DROPanel, TDROPanelLayout{});
    EXPECT_TRUE(untouched.FollowTool);
}

TEST(MainSettingsFile, AFileThatCannotBeWrittenIsReported) {
    Program p;
    // A folder in the file's place makes any write to that path fail.
    std::filesystem::create_directory(p.file("Sparvel.ini")); // not a file
    // A second unit on the same store, built after the folder is in place.
    RegistryUnit settings(p.dir.root(), p.config);
    try {
        settings.CheckINI();
        // CheckINI must throw, since it writes the session flag.
        FAIL() << "no error";
    } catch (const IniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + p.file("Sparvel.ini"));
    }
}

// A settings file that is there and refused (a pipe, here) is said, the start
// goes on with the defaults, and it is never written over: a later write is
// reported instead.
TEST(MainSettingsFile, ARefusedFileIsSaidAndNeverWrittenOver) {
    Program p;
    // A named pipe at the settings path is a file that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(p.file("Sparvel.ini").c_str(), 0600), 0);
    RegistryUnit settings(p.dir.root(), p.config);
    // CheckINI must not fail here, unlike with the folder above.
    EXPECT_NO_THROW(settings.CheckINI());
    settings.ReadINI();
    // ReadINI does not throw; it keeps one refusal message naming the full path.
    EXPECT_EQ(settings.readRefusals(),
              std::vector<std::string>{"The file " + p.file("Sparvel.ini") +
                                       " is not a regular file and cannot be opened."});
    // A later write is refused with IniWriteError instead of opening the pipe.
    EXPECT_THROW(settings.WriteINI(0), IniWriteError);
    struct stat info {};
    ASSERT_EQ(::stat(p.file("Sparvel.ini").c_str(), &info), 0);
    // After all of this, the path is still the pipe.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(MainSettingsFile, TheSettingsWithThePasswordAreReadableByTheirOwnerAlone) {
    // Fresh, and one copied in open to all: the first write of a start leaves
    // each for its owner alone, whatever the umask says.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a file open to all" : "a new file");
        TempFolder dir;
        const std::string file = dir.path("Sparvel.ini");
        if (existing) {
            std::ofstream(file) << "[Settings]\nPassword=secret\n";
            ::chmod(file.c_str(), 0644);
        }
        ConfigurationStore config{dir.root()};
        RegistryUnit settings{dir.root(), config};
        // Under umask 022 a new file would come out 0644, so the 0600 must be set by the unit
        // itself.
        const mode_t umaskBefore = ::umask(022);
        // This is the first write of the start.
        settings.CheckINI();
        ::umask(umaskBefore);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // Masking with 07777 drops the file type bits and keeps the permission, setuid, setgid and
        // sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

TEST(MainSettingsFile, AReloadLeavesTheScannersTypedAreaForTheNextWrite) {
    Program p;
    p.settings.CheckINI();
    p.settings.ReadINI();
    // Typed in the scanner window, not yet in the file; then the
    // configuration window is opened and saved.
    p.settings.scanner.ScanDimX = 123.5;
    p.settings.scanner.ScanResY = 0.25;
    // ReloadINI rereads the files yet must leave the scanner fields as they were typed.
    p.settings.ReloadINI();
    EXPECT_EQ(p.settings.scanner.ScanDimX, 123.5);
    // This write puts the typed values into the file.
    p.settings.WriteINI(0);

    // A new store and unit that know only the file; ReadINI runs without CheckINI.
    ConfigurationStore config{p.dir.root()};
    RegistryUnit next{p.dir.root(), config};
    next.ReadINI();
    EXPECT_EQ(next.scanner.ScanDimX, 123.5);
    EXPECT_EQ(next.scanner.ScanResY, 0.25);
    EXPECT_EQ(next.scanner.ScanDimY, 50) << "the rest as the file had it";
}

// The end of a run on a profile file that was there and not read: the
// operator's choice of profile stands (the list it could not read says
// nothing of which profiles exist), "Sparvel.ini" takes its whole exit state,
// and the profile file is left as it is, with nothing to report. On a main
// settings file not read, the same the other way round.
TEST(MainSettingsFile, TheEndLeavesAnUnreadFileAndWritesTheOthers) {
    // Each round turns one file into a pipe and keeps the other one readable.
    for (const char* unread : {"Machines.ini", "Sparvel.ini"}) {
        SCOPED_TRACE(unread);
        Program p;
        // Machine=Second chooses the profile that Machines.ini holds.
        std::ofstream(p.file("Sparvel.ini")) << "[Settings]\nMachine=Second\n";
        std::ofstream(p.file("Machines.ini")) << "[Second]\nXResolution=800\n";
        // Removed first because mkfifo fails on a path that already exists.
        std::filesystem::remove(p.file(unread));
        ASSERT_EQ(::mkfifo(p.file(unread).c_str(), 0600), 0);
        RegistryUnit settings(p.dir.root(), p.config);
        settings.CheckINI();
        settings.ReadINI();
        const bool profilesUnread = std::string(unread) == "Machines.ini";
        // The two flags tell which of the files was refused.
        EXPECT_EQ(settings.profilesUnread(), profilesUnread);
        EXPECT_EQ(settings.settingsUnread(), !profilesUnread);
        const MachineList list = p.config.FillMachines();
        // With profiles unread, the choice of Second stands. With the settings unread, that choice
        // is never read, so the machine is Default.
        EXPECT_EQ(list.currentMachine, profilesUnread ? "Second" : "Default");
        TMainWindowLayout layout;
        layout.Width = 900;
        // No message comes back, even though one of the two files is left unwritten.
        EXPECT_EQ(settings.WriteExitState(layout, 3, nullptr), std::vector<std::string>{});
        struct stat info {};
        ASSERT_EQ(::stat(p.file(unread).c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the unread file was written over";
        if (profilesUnread) {
            const std::string text = test_support::readFile(p.file("Sparvel.ini"));
            // Sparvel.ini keeps Machine=Second, ends the session and stores the layout width under
            // [Layout].
            for (const char* line : {"Machine=Second\n", "SessionFlag=0\n", "[Layout]\nWidth=900\n"})
                EXPECT_NE(text.find(line), std::string::npos) << line << text;
        } else {
            const std::string text = test_support::readFile(p.file("Machines.ini"));
            // With the settings unread, the profile file is written under Default, with the tool 3
            // that was passed to WriteExitState.
            EXPECT_NE(text.find("[Default]"), std::string::npos) << text;
            EXPECT_NE(text.find("CurrentTool=3\n"), std::string::npos) << text;
        }
    }
}
