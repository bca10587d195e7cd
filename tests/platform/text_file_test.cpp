#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sparvel;
namespace fs = std::filesystem;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("sparvel-text-file-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(TextFileTest, ARewriteReplacesTheWholeFileAndKeepsItsPermissions) {
    std::string path = (dir_ / "tools.txt").string();
    writeTextFileAtomically(path, "a much longer first text\r\n");
    ::chmod(path.c_str(), 0640);

    writeTextFileAtomically(path, "short");

    EXPECT_EQ(readTextFile(path), "short");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"tools.txt"});
}

TEST_F(TextFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    // A folder where the file should be: the rename over it fails at the very end.
    fs::create_directories(dir_ / "blocked");
    EXPECT_FALSE(tryWriteFileAtomically(dir_ / "blocked", "text"));
    EXPECT_EQ(entries(), std::vector<std::string>{"blocked"});

    std::string missing = (dir_ / "no-such-folder" / "file.txt").string();
    try {
        writeTextFileAtomically(missing, "text");
        FAIL() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + missing);
    }
    EXPECT_EQ(readTextFile(missing), std::nullopt);
}

TEST_F(TextFileTest, AFileIsReadAsFarAsTheSizeItHadWhenOpened) {
    // The kernel's files report a size of 0: nothing is read of them, so none
    // can feed a reader without end.
    EXPECT_EQ(readTextFile("/proc/self/status"), std::string());

    const fs::path text = dir_ / "text";
    std::ofstream(text) << "abcdefg";
    EXPECT_EQ(readRegularFile(text.string(), RegularFileReading::part(2, 3)).bytes, "cde");
    EXPECT_EQ(readRegularFile(text.string(), RegularFileReading::part(5, 10)).bytes, "fg");
    EXPECT_EQ(readRegularFile(text.string(), RegularFileReading::part(9, 1)).bytes, "");
    const RegularFileRead looked = readRegularFile(text.string(), RegularFileReading::nothing());
    EXPECT_EQ(looked.outcome, RegularFileRead::Outcome::Read);
    EXPECT_EQ(looked.size, 7u);
    EXPECT_EQ(looked.bytes, "");
}

TEST_F(TextFileTest, AFileTheProgramReadsIsReadOnlyWhenItIsARegularFile) {
    using Outcome = RegularFileRead::Outcome;
    const fs::path program = dir_ / "part.nc";
    std::ofstream(program) << "G0 X1\n";
    fs::create_symlink(program, dir_ / "link.nc");
    const fs::path pipe = dir_ / "pipe.nc";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero.nc");
    // A link that leads back to itself, and a file another user keeps to
    // himself (root reads a file whatever its mode: the loop stands in).
    const fs::path loop = dir_ / "loop.nc";
    fs::create_symlink(loop.filename(), loop);
    const fs::path unreadable = dir_ / "unreadable.nc";
    const bool root = ::geteuid() == 0;
    if (root) {
        fs::create_symlink(unreadable.filename(), unreadable);
    } else {
        std::ofstream(unreadable) << "G0 X1\n";
        fs::permissions(unreadable, fs::perms::none);
    }
    struct Case {
        fs::path path;
        Outcome outcome;
        std::string bytes;
        std::string said; // the refusal, the file's name standing for %
    };
    const std::vector<Case> cases{
        {program, Outcome::Read, "G0 X1\n", ""},
        {dir_ / "link.nc", Outcome::Read, "G0 X1\n", ""},
        // Neither waits for a writer nor reads without end.
        {pipe, Outcome::NotRegular, "", "The file % is not a regular file and cannot be opened."},
        {dir_ / "zero.nc", Outcome::NotRegular, "", "The file % is not a regular file and cannot be opened."},
        {dir_, Outcome::NotRegular, "", "The file % is not a regular file and cannot be opened."},
        {loop, Outcome::Unreadable, "", "The file % cannot be read: too many links."},
        {unreadable, Outcome::Unreadable, "",
         root ? "The file % cannot be read: too many links."
              : "The file % cannot be read: permission denied."},
        {dir_ / "missing.nc", Outcome::Missing, "", "Cannot read the file %."},
    };
    for (const Case& c : cases) {
        const RegularFileRead read = readRegularFile(c.path.string());
        EXPECT_EQ(read.outcome, c.outcome) << c.path;
        EXPECT_EQ(read.bytes, c.bytes) << c.path;
        std::string said = c.said;
        if (const size_t at = said.find('%'); at != std::string::npos)
            said.replace(at, 1, c.path.string());
        EXPECT_EQ(readRefusalText(read, c.path.string()), said) << c.path;
        // The same for the whole-file reader of the settings, a missing file
        // being no refusal.
        std::string refusal = "stale";
        EXPECT_EQ(readTextFile(c.path.string(), &refusal).has_value(), c.outcome == Outcome::Read);
        EXPECT_EQ(refusal, c.outcome == Outcome::Missing ? "" : said) << c.path;
    }
    // Whoever runs the test: a refusal by permission says so, another system
    // reason only that the file cannot be read.
    RegularFileRead denied;
    denied.outcome = Outcome::Unreadable;
    for (const auto& [error, text] : {std::pair{EACCES, "The file f cannot be read: permission denied."},
                                      std::pair{EPERM, "The file f cannot be read: permission denied."},
                                      std::pair{EIO, "Cannot read the file f."}}) {
        denied.error = error;
        EXPECT_EQ(readRefusalText(denied, "f"), text) << error;
    }
}

TEST_F(TextFileTest, AReadOfTextStopsAtTheFirstNulAndSaysWhere) {
    using Outcome = RegularFileRead::Outcome;
    const fs::path nul = dir_ / "nul.nc";
    std::ofstream(nul, std::ios::binary) << std::string("G0\r\nG1\n(x\0y)\nM30\n", 15);
    const RegularFileRead read = readRegularFile(nul.string(), RegularFileReading::text());
    EXPECT_EQ(read.outcome, Outcome::HoldsNul);
    EXPECT_EQ(read.nulAt, 9u);
    EXPECT_EQ(read.nulLine, 3u);
    EXPECT_EQ(read.bytes, "");
    EXPECT_EQ(readRefusalText(read, "nul.nc"), "The file nul.nc holds a NUL byte in line 3 and cannot be opened.");
    // Bytes that are not text are read as they are when no text is asked for.
    EXPECT_EQ(readRegularFile(nul.string()).bytes.size(), 15u);

    // A huge file of NULs (sparse: it costs no disk) is refused at its first
    // piece, whatever its size.
    const fs::path huge = dir_ / "huge.nc";
    std::ofstream(huge) << "";
    fs::resize_file(huge, uint64_t{2} << 30);
    uint64_t furthest = 0;
    RegularFileReading how = RegularFileReading::text();
    how.progress = [&furthest](uint64_t done, uint64_t) {
        furthest = done;
        return true;
    };
    const RegularFileRead refused = readRegularFile(huge.string(), how);
    EXPECT_EQ(refused.outcome, Outcome::HoldsNul);
    EXPECT_EQ(refused.nulLine, 1u);
    EXPECT_EQ(refused.size, uint64_t{2} << 30);
    EXPECT_EQ(furthest, 0u) << "read on past the NUL";

    // The progress stops a read when it answers false.
    const fs::path big = dir_ / "big.nc";
    std::ofstream(big) << std::string(10 << 20, 'G');
    how.progress = [](uint64_t done, uint64_t) { return done < (4 << 20); };
    EXPECT_EQ(readRegularFile(big.string(), how).outcome, Outcome::Stopped);
}

// The id of a process that has ended: a writer that died before it could
// rename its temporary file.
pid_t deadProcess() {
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    return dead;
}

TEST_F(TextFileTest, StaleTemporariesOfDeadWritersAreClearedAndNothingElse) {
    const pid_t dead = deadProcess();
    ASSERT_GT(dead, 0);
    const std::string deadTag = ".tmp" + std::to_string(dead) + "-";
    const std::string ownTag = ".tmp" + std::to_string(::getpid()) + "-";
    fs::create_directories(dir_ / "sub");
    const std::vector<fs::path> stale = {dir_ / (".Sparvel.ini" + deadTag + "0"),
                                         dir_ / (".rs274ngc.var" + deadTag + "17")};
    const fs::path staleInSub = dir_ / "sub" / (".card.idx" + deadTag + "2");
    const std::vector<fs::path> kept = {
        dir_ / (".Sparvel.ini" + ownTag + "3"), // a write of ours under way
        dir_ / ".Sparvel.ini.tmp1-0",           // a live process (init) may still rename it
        dir_ / ".hidden",                       // not one of our names
        dir_ / ("Sparvel.ini" + deadTag + "0"), // not hidden: not ours
        dir_ / ("." + deadTag + "x"),
        dir_ / "Sparvel.ini"};
    for (const auto& p : stale)
        std::ofstream(p) << "half";
    for (const auto& p : kept)
        std::ofstream(p) << "keep";
    std::ofstream(staleInSub) << "half";

    EXPECT_EQ(removeStaleTemporaries(dir_), stale.size());
    for (const auto& p : stale)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(staleInSub)) << "a subfolder is cleared only when asked";
    EXPECT_EQ(removeStaleTemporaries(dir_, true), 1u);
    EXPECT_FALSE(fs::exists(staleInSub));
    EXPECT_EQ(removeStaleTemporaries(dir_ / "missing"), 0u);
}

TEST_F(TextFileTest, TheFirstWriteIntoAFolderClearsItsStaleTemporaries) {
    // A save of a program that crashed half way, in the program's own folder.
    const pid_t dead = deadProcess();
    ASSERT_GT(dead, 0);
    const fs::path stale = dir_ / (".part.nc.tmp" + std::to_string(dead) + "-0");
    std::ofstream(stale) << "G0 X1\r\nG0";

    ASSERT_TRUE(tryWriteFileAtomically(dir_ / "other.nc", "G0 X2\r\n"));

    EXPECT_EQ(entries(), std::vector<std::string>{"other.nc"});
}

TEST(SplitLines, CutsAtLineBreaksOfEitherKind) {
    struct Case {
        std::string text;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\r\ntwo\nthree", {"one", "two", "three"}},
        {"\n\nx\r\n", {"", "", "x"}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

} // namespace
