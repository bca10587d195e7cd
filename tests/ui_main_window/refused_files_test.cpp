// Every file the program reads, planted as what no reader should wait on or
// read without end: a named pipe, a link to /dev/zero, and a file the program
// may not read. Each gives a message naming it, and the window (or the card)
// goes on working.

#include "window_fixture.h"
#include "tests/support/pipe_rescue.h"

#include "config/config_types.h"
#include "config/settings/user_variables.h"
#include "ui/config_window/keypad_file.h"
#include "ui/editor/gcode_editor.h"
#include "ui/sd/sd_keypad_card.h"
#include "ui/dialogs/splash_screen.h"
#include "tests/support/file_text.h"
#include "tests/machine_sd/sd_card_rig.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sparvel::test {
namespace {

namespace fs = std::filesystem;

using test_support::PipeRescue;

enum class Planted { Pipe, Device, Unreadable };

const char* nameOf(Planted kind) {
    switch (kind) {
    case Planted::Pipe:
        return "a named pipe";
    case Planted::Device:
        return "a link to /dev/zero";
    case Planted::Unreadable:
        return "a file that may not be read";
    }
    return "";
}

// Puts `kind` at `path`. The tests may run as root, who reads a file whatever
// its mode: a link to itself then stands for the file the process cannot open.
void plant(Planted kind, const fs::path& path) {
    fs::create_directories(path.parent_path());
    fs::remove(path);
    switch (kind) {
    case Planted::Pipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        return;
    case Planted::Device:
        fs::create_symlink("/dev/zero", path);
        return;
    case Planted::Unreadable:
        if (::geteuid() == 0) {
            fs::create_symlink(path.filename(), path);
        } else {
            std::ofstream(path) << "G0 X1\n";
            fs::permissions(path, fs::perms::none);
        }
        return;
    }
}

bool anyNames(const std::vector<ScriptedDialogService::Shown>& shown, const std::string& path) {
    for (const auto& s : shown)
        if (s.text.toStdString().find(path) != std::string::npos)
            return true;
    return false;
}

bool anyNames(const std::vector<std::string>& texts, const std::string& path) {
    for (const auto& text : texts)
        if (text.find(path) != std::string::npos)
            return true;
    return false;
}

class RefusedFiles : public WindowFixture {};

TEST_F(RefusedFiles, APipeADeviceOrAnUnreadableFileAsAnyFileReadGivesAMessageAndTheProgramGoesOn) {
    // Read at the start, before the window shows.
    const std::vector<std::pair<const char*, std::string>> startFiles{
        {"settings", "Sparvel.ini"},
        {"machine profiles", "Machines.ini"},
        {"tool file", std::string(ToolFileName)},
        {"user variables", kUserVariablesFileName},
        {"parameter file", "rs274ngc.var"},
    };
    for (const Planted kind : {Planted::Pipe, Planted::Device, Planted::Unreadable}) {
        SCOPED_TRACE(nameOf(kind));
        std::vector<std::string> planted;
        for (const auto& [what, name] : startFiles) {
            planted.push_back(folder.str() + name);
            plant(kind, planted.back());
        }
        const std::string program = folder.str() + "planted.nc";
        plant(kind, program);
        planted.push_back(program);
        PipeRescue rescue(kind == Planted::Pipe ? planted : std::vector<std::string>{});
        dialogs.shown.clear();
        // The operator goes on with the values that stand in for the files.
        dialogs.answers = {QMessageBox::Yes};

        startWindow();
        window->show();
        QApplication::setActiveWindow(window.get());
        for (size_t row = 0; row < startFiles.size(); ++row)
            EXPECT_TRUE(anyNames(dialogs.shown, planted[row])) << startFiles[row].first << " not said";

        // The window works: a program opens, and the planted one, dropped on
        // it, is said and leaves it open.
        const std::string good = folder.str() + "good.nc";
        std::ofstream(good) << "G0 X1\nG1 X2 F100\nM30\n";
        ASSERT_TRUE(window->openProgramFile(good));
        window->dropFiles({program});
        EXPECT_TRUE(anyNames(dialogs.shown, program)) << "program not said";
        EXPECT_TRUE(window->findChild<GCodeEditor*>()->text().startsWith("G0 X1"));
        EXPECT_TRUE(window->windowTitle().endsWith("good.nc"));
        EXPECT_FALSE(rescue.rescued()) << "a reader waited on a pipe";

        window->close();
        window.reset();
        for (const std::string& path : planted)
            fs::remove(path);
    }

    // The card: a file dropped on its tree, and the keypad file on it.
    test_support::SdCardRig rig;
    ASSERT_TRUE(rig.opened);
    SdKeypadCard keypad(rig.files, rig.state, rig.controller);
    const auto noQuestion = [](ReplaceKind, const std::string&) { return ReplaceAnswer::Cancel; };
    for (const Planted kind : {Planted::Pipe, Planted::Device, Planted::Unreadable}) {
        SCOPED_TRACE(nameOf(kind));
        const fs::path dropped = rig.pcFolder() / "dropped.nc";
        const fs::path keypadFile = rig.cardFolder() / "Sparvel" / "Work" / "Keypad.ini";
        plant(kind, dropped);
        plant(kind, keypadFile);
        PipeRescue rescue(kind == Planted::Pipe
                              ? std::vector<std::string>{dropped.string(), keypadFile.string()}
                              : std::vector<std::string>{});
        ASSERT_TRUE(rig.files.GetDiskDirStruct());

        EXPECT_FALSE(rig.files.CopyFilesToDisk({dropped}, rig.files.root(), noQuestion));
        EXPECT_TRUE(anyNames(rig.messageTexts(), dropped.string())) << "card drop not said";
        EXPECT_EQ(rig.find("dropped.nc"), nullptr) << "an entry was written for it";

        const KeypadReadResult read = readKeypadFile(keypad);
        EXPECT_NE(read.status, KeypadStatus::Read);
        EXPECT_FALSE(keypadStatusText(read.status).empty());
        EXPECT_FALSE(rescue.rescued()) << "a reader waited on a pipe";
        // The card still answers.
        EXPECT_TRUE(rig.files.GetDiskDirStruct());
    }
}

// Every file of a kind that is never large (the settings, the machine
// profiles, the tool file, the user variables, the maintenance counters, the
// parameter file, the catalogue, the splash's picture and branding file),
// planted with a NUL (a text) or as gigabytes (sparse: no disk spent), is refused at
// the start without being read, named with the reason; the window comes up,
// and neither the start nor the exit writes over any of them. A pipe as the
// event log is said too: its lines could only be kept in memory.
TEST_F(RefusedFiles, AFileOfAKindThatIsNeverLargeIsRefusedAtTheStartNamedAndKept) {
    const std::vector<std::string> names{
        "Sparvel.ini", "Machines.ini", std::string(ToolFileName), kUserVariablesFileName,
        "Maintenance.ini", "rs274ngc.var", "locale/it/LC_MESSAGES/default.mo", "Splash.bmp", "OEMLink.txt",
    };
    struct Planting {
        const char* what;
        std::string bytes; // sparse gigabytes when empty
        std::vector<std::string> reasons; // one of them follows each file's name
    };
    const std::vector<Planting> plantings{
        {"a NUL", std::string("[Settings]\r\nLanguage=1\r\n\0\r\n", 27),
         {" holds a NUL byte in line 3 and cannot be opened.",
          " is not a message catalogue and cannot be opened.", ""}},
        {"gigabytes", "", {" is larger than "}},
    };
    for (const Planting& planting : plantings) {
        SCOPED_TRACE(planting.what);
        std::vector<std::string> planted;
        for (const std::string& name : names) {
            // A picture's bytes are no text: one that is no picture shows the built-in one.
            if (name == "Splash.bmp" && !planting.bytes.empty())
                continue;
            planted.push_back(folder.str() + name);
            fs::create_directories(fs::path(planted.back()).parent_path());
            std::ofstream(planted.back(), std::ios::binary) << planting.bytes;
            if (planting.bytes.empty())
                fs::resize_file(planted.back(), uint64_t{3} << 30);
        }
        const std::string log = folder.str() + "Sparvel.log";
        ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
        PipeRescue rescue(log);
        std::vector<std::pair<uintmax_t, fs::file_time_type>> before;
        for (const std::string& path : planted)
            before.emplace_back(fs::file_size(path), fs::last_write_time(path));
        dialogs.shown.clear();

        // As the start does: the splash reads its two files, the window says
        // what it refused.
        {
            SplashScreen splash(folder.str(), state);
            startRefusals = splash.refusals();
        }
        startWindow();
        window->show();
        QApplication::setActiveWindow(window.get());
        const auto said = [&](const std::string& path) {
            for (const auto& shown : dialogs.shown) {
                const std::string text = shown.text.toStdString();
                for (const std::string& reason : planting.reasons)
                    if (!reason.empty() && text.find("The file " + path + reason) != std::string::npos)
                        return true;
            }
            return false;
        };
        for (const std::string& path : planted)
            EXPECT_TRUE(said(path)) << path << " not said";
        EXPECT_TRUE(anyNames(dialogs.shown, log)) << "the event log not said";

        window->close();
        window.reset();
        EXPECT_FALSE(rescue.rescued()) << "a reader or a writer waited on the log";
        for (size_t i = 0; i < planted.size(); ++i) {
            EXPECT_EQ(fs::file_size(planted[i]), before[i].first) << planted[i];
            EXPECT_EQ(fs::last_write_time(planted[i]), before[i].second) << planted[i];
        }
        if (!planting.bytes.empty())
            EXPECT_EQ(test_support::readFile(planted.front()), planting.bytes);
        for (const std::string& path : planted)
            fs::remove(path);
        fs::remove(log);
    }
}

// What the start says of the files it refused is said in the language the
// settings chose, which is known only once they are read.
TEST_F(RefusedFiles, TheStartsRefusalsAreInTheSettingsLanguage) {
    const std::vector<std::string> names{std::string(ToolFileName), kUserVariablesFileName};
    std::vector<std::string> planted;
    for (const std::string& name : names) {
        planted.push_back(folder.str() + name);
        plant(Planted::Pipe, planted.back());
    }
    PipeRescue rescue(planted);
    makeWindow("[Settings]\nLanguage=0\nCheckForUpdates=0\n");
    for (const std::string& path : planted) {
        const std::string italian = "Il file " + path + " non è un file normale";
        bool said = false;
        for (const auto& shown : dialogs.shown)
            said = said || shown.text.toStdString().find(italian) != std::string::npos;
        EXPECT_TRUE(said) << path << ": " << dialogs.texts().join(" | ").toStdString();
    }
    EXPECT_FALSE(rescue.rescued()) << "a reader waited on a pipe";
}

} // namespace
} // namespace sparvel::test
