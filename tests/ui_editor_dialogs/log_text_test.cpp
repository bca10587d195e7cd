#include "ui/dialogs/log_text.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sparvel {
namespace {

using test_support::TempFolder;
using test_support::writeFile;
using Lines = std::vector<std::string>;

TEST(LogWindowTextTest, FileLinesThenPendingLines) {
    struct Case {
        const char* what;
        const char* content; // nullptr: no file
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"CR LF as written", "a\r\nb\r\n\r\n", {"a", "b", "", "p1", "p2"}},
        {"LF only", "a\nb\n", {"a", "b", "p1", "p2"}},
        {"no end of line at the end", "a\r\nb", {"a", "b", "p1", "p2"}},
        {"empty file", "", {"p1", "p2"}},
        {"no file yet", nullptr, {"p1", "p2"}},
        {"UTF-8 kept", "Velocit\xC3\xA0\r\n", {"Velocit\xC3\xA0", "p1", "p2"}},
    };
    for (const Case& c : cases) {
        TempFolder folder("logtext");
        const auto path = folder.path() / "Sparvel.log";
        if (c.content)
            writeFile(path, c.content);
        const LogText text = logWindowText(path.string(), {"p1", "p2"});
        EXPECT_EQ(text.lines, c.expected) << c.what;
        EXPECT_EQ(text.readError, "") << c.what;
    }
}

TEST(LogWindowTextTest, AnUnreadableLogIsReportedAndThePendingLinesStillShown) {
    // A folder in the way of the file, and a pipe named like it: a pipe would
    // keep a reader waiting for a writer that never comes.
    const std::vector<std::pair<const char*, void (*)(const std::filesystem::path&)>> obstacles = {
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& [what, make] : obstacles) {
        TempFolder folder("logtext");
        const auto path = folder.path() / "Sparvel.log";
        make(path);
        const LogText text = logWindowText(path.string(), {"p1"});
        EXPECT_NE(text.readError, "") << what;
        EXPECT_EQ(text.lines, Lines{"p1"}) << what;
    }
}

// The log is only appended to and may have grown for years: the window shows
// its end, whole lines only, after a line that says where the rest is.
TEST(LogWindowTextTest, ALogLargerThanTheWindowShowsItsEndInWholeLines) {
    TempFolder folder("logtext");
    const auto path = folder.path() / "Sparvel.log";
    writeFile(path, "first\r\nsecond\r\nthird\r\n"); // 22 bytes
    const std::string note = "Earlier lines of " + path.string() + " are not shown here.";
    struct Case {
        uint64_t largestShown;
        Lines expected;
    };
    const std::vector<Case> cases{
        {22, {"first", "second", "third", "p1"}},
        {9, {note, "third", "p1"}},  // cut inside "second"
        {7, {note, "third", "p1"}},  // cut just after its line end
        {16, {note, "second", "third", "p1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logWindowText(path.string(), {"p1"}, c.largestShown).lines, c.expected) << c.largestShown;

    // Gigabytes of it (sparse: no disk) give the window no more than its bound.
    std::filesystem::resize_file(path, uint64_t{3} << 30);
    const LogText huge = logWindowText(path.string(), {"p1"});
    EXPECT_EQ(huge.readError, "");
    size_t shown = 0;
    for (const std::string& line : huge.lines)
        shown += line.size() + 2;
    EXPECT_LE(shown, kLogWindowLargestShown + note.size() + 8);
    EXPECT_EQ(huge.lines.front(), note);
    EXPECT_EQ(huge.lines.back(), "p1");
}

} // namespace
} // namespace sparvel
