// The temporary folder for files leaving the card: a folder someone else made
// beforehand under the shared name is never used.

#include "platform/private_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace sparvel {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(PrivateFolder, TheSharedNameIsUsedOnlyWhenItIsTheUsersClosedFolder) {
    test_support::TempFolder base{"private-folder"};
    const std::string b = base.path().string();
    fs::create_directory(base.path() / "elsewhere");

    // Missing: made for its owner alone, and found again at the next start.
    const auto made = privateFolder(b, "fresh");
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, b + "/fresh/");
    EXPECT_EQ(modeOf(*made) & 0777, 0700u);
    EXPECT_EQ(privateFolder(b, "fresh"), made);

    // Made beforehand open to all, or as a link: a new folder of its own.
    fs::create_directory(base.path() / "open");
    fs::permissions(base.path() / "open", fs::perms::all);
    fs::create_directory_symlink(base.path() / "elsewhere", base.path() / "link");
    for (const char* name : {"open", "link"}) {
        const auto chosen = privateFolder(b, name);
        ASSERT_TRUE(chosen) << name;
        EXPECT_NE(*chosen, b + "/" + name + "/") << name;
        EXPECT_EQ(chosen->rfind(b + "/" + name + "-", 0), 0u) << *chosen;
        EXPECT_TRUE(S_ISDIR(modeOf(*chosen)));
        EXPECT_EQ(modeOf(*chosen) & 0777, 0700u) << name;
    }
    EXPECT_EQ(fs::perms::all, fs::status(base.path() / "open").permissions() & fs::perms::all)
        << "a folder of someone else is left as it is";
}

} // namespace
} // namespace sparvel
