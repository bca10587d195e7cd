/*
 * Tests the text work behind the splash and About windows without showing any window. It parses
 * the branding file OEMLink.txt into a link, a caption and the RemoveSparvelWeb flag, and applies
 * it to a MachineState only when the file sets them. It also formats the program version and the
 * firmware and serial labels, and produces the release notes in the current language. The branding
 * cases form a table run in one test, each traced by its name.
 */
#include "ui/dialogs/release_notes.h"
#include "ui/dialogs/splash_info.h"

#include "machine/machine_state.h"
#include "platform/program_path.h"
#include "platform/translation.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace sparvel;
using sparvel::test_support::TempFolder;
using sparvel::test_support::writeFile;

namespace {

// --- "OEMLink.txt" ---------------------------------------------------------------

struct OemCase {
    const char* what;
    const char* text;
    // Whether parseOemLink returns a value at all; when false, the remaining fields are not
    // checked.
    bool sets;
    const char* link;
    const char* menu;
    bool removeWeb;
};

// Together the cases give the rules: fewer than two lines set nothing; the first line is the link
// without a byte order mark and the second is the caption, which may be empty; the flag is set
// only when there are exactly three lines and the third contains RemoveSparvelWeb with that exact
// case.
const OemCase kOemCases[] = {
    {"empty file", "", false, "", "", false},
    {"one line changes nothing", "https://example.com/\n", false, "", "", false},
    {"two lines: link, then caption", "https://example.com/\nOur web", true,
     "https://example.com/", "Our web", false},
    {"CR LF lines", "https://example.com/\r\nOur web\r\n", true, "https://example.com/",
     "Our web", false},
    {"byte order mark is no part of the link", "\xEF\xBB\xBFhttps://example.com/\nOur web\n",
     true, "https://example.com/", "Our web", false},
    {"three lines, third RemoveSparvelWeb", "l\nm\nRemoveSparvelWeb\n", true, "l", "m", true},
    {"third line only contains it", "l\nm\n-RemoveSparvelWeb-", true, "l", "m", true},
    {"the word is matched exactly", "l\nm\nremovesparvelweb", true, "l", "m", false},
    {"four lines: the third is ignored", "l\nm\nRemoveSparvelWeb\nmore", true, "l", "m", false},
    {"an empty third line", "l\nm\n\n", true, "l", "m", false},
    {"an empty caption is kept empty", "l\n\n", true, "l", "", false},
};

TEST(OemLinkTest, FollowsTheLineRules) {
    for (const OemCase& c : kOemCases) {
        SCOPED_TRACE(c.what);
        std::optional<OemLink> link = parseOemLink(c.text);
        ASSERT_EQ(link.has_value(), c.sets);
        if (!link)
            continue;
        EXPECT_EQ(link->CustomLink, c.link);
        EXPECT_EQ(link->CustomMenu, c.menu);
        EXPECT_EQ(link->RemoveSparvelWeb, c.removeWeb);
    }
}

TEST(OemLinkTest, TheSplashSetsTheProgramWideValuesOnlyFromAFileThatSaysSo) {
    TempFolder folder("dialogs");
    MachineState state;
    state.CustomMenu.set("kept");
    state.CustomLink.set("kept-link");

    // No file, then a one-line file: nothing changes.
    EXPECT_EQ(applySplashStart(state, folder.str(), "1.2.8.0"), "V 1.2.8");
    writeFile(folder.path() / "OEMLink.txt", "https://maker.example/\n");
    applySplashStart(state, folder.str(), "1.2.8.0");
    EXPECT_EQ(state.CustomMenu.get(), "kept");
    EXPECT_EQ(state.CustomLink.get(), "kept-link");
    EXPECT_FALSE(state.RemoveSparvelWeb.load());
    // The fourth, build number is dropped from the stored version, and the kept values show that a
    // one-line file cleared nothing.
    EXPECT_EQ(state.ProgramVersion.get(), "V 1.2.8");

    writeFile(folder.path() / "OEMLink.txt",
              "https://maker.example/\nMaker web\nRemoveSparvelWeb\n");
    // Only a file with both a link and a caption overwrites the kept values, and its third line
    // sets the flag.
    applySplashStart(state, folder.str(), "1.2.8.0");
    EXPECT_EQ(state.CustomMenu.get(), "Maker web");
    EXPECT_EQ(state.CustomLink.get(), "https://maker.example/");
    EXPECT_TRUE(state.RemoveSparvelWeb.load());
}

// --- versions and labels -------------------------------------------------------------

TEST(ProgramVersionTest, ShowsMajorMinorReleaseAndNeverTheBuild) {
    const struct {
        const char* version;
        const char* formatted;
    } cases[] = {
        {"1.2.8.0", "1.2.8"}, {"1.2.8.77", "1.2.8"}, {"1.2.8", "1.2.8"},  {"0.10.3", "0.10.3"},
        {"1.2", ""},          {"", ""},              {"1.x.8", ""},       {"1.2.8.", ""},
        {"1.2.8.0.1", ""},    {"-1.2.3", ""},        {"70000.1.1", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sto_GetFmtFileVersion(c.version), c.formatted) << c.version;
        EXPECT_EQ(programVersionText(c.version), std::string("V ") + c.formatted) << c.version;
    }
    // The version built into the program must itself format, so the version text never ends up as
    // a bare "V ".
    EXPECT_NE(Sto_GetFmtFileVersion(compiledProgramVersion()), "")
        << "the version compiled in is shown: " << compiledProgramVersion();
}

TEST(FirmwareLabelTest, FourCharactersAsFirstDotRest) {
    // The first character, a dot, then the other three.
    EXPECT_EQ(firmwareLabelText('0', '0', '4', '9'), "FW: 0.049");
    EXPECT_EQ(firmwareLabelText('1', '2', '0', '0'), "FW: 1.200");
    EXPECT_EQ(defaultFirmwareLabelText(), "FW:");
    // No version read from a board (the characters are still zero): no garbage.
    EXPECT_EQ(firmwareLabelText('\0', '\0', '\0', '\0'), "FW:");
    // A newline among the four characters also gives only the bare label.
    EXPECT_EQ(firmwareLabelText('0', '0', '\n', '9'), "FW:");
    EXPECT_EQ(serialLabelText("A1B2C3"), "SN: A1B2C3");
}

// --- release notes ---------------------------------------------------------------------

TEST(ReleaseNotesTest, AreTranslatedEachTimeTheyAreAskedFor) {
    setTranslationFolder(executableFolder());
    std::vector<std::string> english = releaseNoteLines();
    ASSERT_EQ(english.size(), 5u);
    // This program's own notes, under the version About shows.
    EXPECT_EQ(english.front(), "V" + compiledProgramVersion());
    EXPECT_EQ(english.back(), "- Texts in Italian, English and German.");

    // After switching to German the same call gives German lines, and after switching back it
    // gives the English list again, so nothing is cached between calls.
    ASSERT_TRUE(setLanguage("de"));
    std::vector<std::string> german = releaseNoteLines();
    setLanguage("en");
    ASSERT_EQ(german.size(), english.size());
    EXPECT_EQ(german.back(), "- Texte auf Italienisch, Englisch und Deutsch.");
    EXPECT_EQ(releaseNoteLines(), english);
}

} // namespace
