#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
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
