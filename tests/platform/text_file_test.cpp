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

// A file of a kind that is never large is refused by its size at the open,
// before a byte of it is read: a sparse file of gigabytes costs nothing then.
// At its kind's largest it is read (or refused at its first NUL where the
// kind is text).
TEST_F(TextFileTest, AFileLargerThanItsKindIsRefusedUnreadAndNamed) {
    using Outcome = RegularFileRead::Outcome;
    struct Case {
        const char* kind;
        uint64_t size;
        RegularFileReading how;
        Outcome outcome;
        std::string said; // % for the file's name
    };
    const uint64_t huge = uint64_t{3} << 30;
    const std::vector<Case> cases{
        {"settings text, huge", huge, RegularFileReading::text(8 << 20), Outcome::TooLarge,
         "The file % is larger than 8 MB and cannot be opened."},
        {"settings text, one byte over", (8 << 20) + 1, RegularFileReading::text(8 << 20), Outcome::TooLarge,
         "The file % is larger than 8 MB and cannot be opened."},
        {"settings text at its largest: read, and refused for its NULs", 8 << 20,
         RegularFileReading::text(8 << 20), Outcome::HoldsNul,
         "The file % holds a NUL byte in line 1 and cannot be opened."},
        {"branding file", (64 << 10) + 1, RegularFileReading::text(64 << 10), Outcome::TooLarge,
         "The file % is larger than 64 KB and cannot be opened."},
        {"bytes, one over", 101, RegularFileReading::upTo(100), Outcome::TooLarge,
         "The file % is larger than 100 bytes and cannot be opened."},
        {"bytes at their largest, NULs and all", 100, RegularFileReading::upTo(100), Outcome::Read, ""},
        {"a part of a file of any size", huge, RegularFileReading::part(huge - 4, 4), Outcome::Read, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const fs::path file = dir_ / "planted";
        std::ofstream(file) << "";
        fs::resize_file(file, c.size);
        const RegularFileRead read = readRegularFile(file.string(), c.how);
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.size, c.size);
        if (c.outcome == Outcome::TooLarge) {
            EXPECT_EQ(read.bytes, "");
        }
        std::string said = c.said;
        if (const size_t at = said.find('%'); at != std::string::npos)
            said.replace(at, 1, file.string());
        EXPECT_EQ(readRefusalText(read, file.string()), said);
        std::string refusal = "stale";
        EXPECT_EQ(readTextFile(file.string(), c.how, &refusal).has_value(), c.outcome == Outcome::Read);
        EXPECT_EQ(refusal, said);
    }
}

TEST_F(TextFileTest, ATailIsTheLastBytesOfTheFileOrAllOfASmallerOne) {
    const fs::path text = dir_ / "log";
    std::ofstream(text) << "abcdefg";
    EXPECT_EQ(readRegularFile(text.string(), RegularFileReading::tail(3)).bytes, "efg");
    EXPECT_EQ(readRegularFile(text.string(), RegularFileReading::tail(30)).bytes, "abcdefg");
    EXPECT_EQ(readRegularFile(text.string(), RegularFileReading::tail(0)).bytes, "");
}

TEST(NulIn, SaysWhereTheFirstNulOfATextStands) {
    EXPECT_EQ(nulIn("[Settings]\r\nKey=1\r\n"), std::nullopt);
    const std::optional<RegularFileRead> nul = nulIn(std::string("a\nb\nc\0d\0", 8));
    ASSERT_TRUE(nul);
    EXPECT_EQ(nul->outcome, RegularFileRead::Outcome::HoldsNul);
    EXPECT_EQ(nul->nulAt, 5u);
    EXPECT_EQ(nul->nulLine, 3u);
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

TEST_F(TextFileTest, AWriteThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
    fs::create_directories(dir_ / "real");
    const fs::path target = dir_ / "real" / "part.nc";
    std::ofstream(target) << "G0 X1\n";
    ::chmod(target.c_str(), 0640);
    fs::create_symlink("real/part.nc", dir_ / "relative.nc");    // relative to the link's folder
    fs::create_symlink(dir_ / "relative.nc", dir_ / "chain.nc"); // a link to a link
    fs::create_symlink(dir_ / "nothing.nc", dir_ / "dangling.nc");

    for (const char* name : {"relative.nc", "chain.nc"}) {
        SCOPED_TRACE(name);
        const std::string text = std::string("G0 X2 ; ") + name + "\n";
        ASSERT_TRUE(tryWriteFileAtomically(dir_ / name, text, FileWriting{.throughLink = true}));
        EXPECT_TRUE(fs::is_symlink(dir_ / name));
        EXPECT_EQ(readTextFile(target.string()), text);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    // A link naming nothing is not made into a file, nor is the file it would name.
    EXPECT_FALSE(
        tryWriteFileAtomically(dir_ / "dangling.nc", "x", FileWriting{.throughLink = true}));
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.nc"));
    EXPECT_FALSE(fs::exists(dir_ / "nothing.nc"));
    std::vector<std::string> realEntries;
    for (const auto& e : fs::directory_iterator(dir_ / "real"))
        realEntries.push_back(e.path().filename().string());
    EXPECT_EQ(realEntries, std::vector<std::string>{"part.nc"}) << "no temporary left";

    // Unless asked, the link itself is what is replaced (a board folder's entry).
    ASSERT_TRUE(tryWriteFileAtomically(dir_ / "chain.nc", "own"));
    EXPECT_FALSE(fs::is_symlink(dir_ / "chain.nc"));
    EXPECT_EQ(readTextFile(target.string()), "G0 X2 ; chain.nc\n");
}

TEST_F(TextFileTest, AFileForItsOwnerAloneIsWrittenSoWhateverTheUmaskAndTheOldMode) {
    const mode_t umaskBefore = ::umask(022);
    const fs::path fresh = dir_ / "new.ini";
    const fs::path old = dir_ / "old.ini";
    std::ofstream(old) << "Password=1\n";
    ::chmod(old.c_str(), 0644);
    const FileWriting ownerOnly{.readers = FileReaders::OwnerOnly};
    const bool wroteFresh = tryWriteFileAtomically(fresh, "Password=2\n", ownerOnly);
    const bool wroteOld = tryWriteFileAtomically(old, "Password=3\n", ownerOnly);
    const bool wroteKept = tryWriteFileAtomically(dir_ / "kept.txt", "x");
    ::umask(umaskBefore);
    ASSERT_TRUE(wroteFresh && wroteOld && wroteKept);
    struct Case {
        fs::path file;
        mode_t mode;
    };
    for (const Case& c : {Case{fresh, 0600}, Case{old, 0600}, Case{dir_ / "kept.txt", 0644}}) {
        struct stat st {};
        ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.file;
    }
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
