/*
 * Checks how the program folder is found and readied. programPathFromArgs takes a --home value,
 * given after the option or after an equals sign, makes it absolute against the current folder and
 * ends it with a slash; without that value it falls back to executableFolder().
 * prepareProgramFolder makes a missing folder and its parents. It returns nullopt when the folder
 * can be written, and otherwise a text that starts with the folder's name and says why.
 */
#include "platform/program_path.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace sparvel;

TEST(ProgramPath, HomeOptionWinsOverTheExecutableFolder) {
    const char* withHome[] = {"sparvel", "--home", "/tmp/some/dir"};
    // A folder given without a trailing slash comes back with one.
    EXPECT_EQ(programPathFromArgs(3, withHome), "/tmp/some/dir/");
    const char* withEquals[] = {"sparvel", "--home=/tmp/x/"};
    EXPECT_EQ(programPathFromArgs(2, withEquals), "/tmp/x/");
    const char* plain[] = {"sparvel"};
    std::string exe = programPathFromArgs(1, plain);
    EXPECT_EQ(exe.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(exe));
    EXPECT_EQ(exe, executableFolder());
    // A dangling "--home" is ignored rather than read past argv.
    const char* dangling[] = {"sparvel", "--home"};
    EXPECT_EQ(programPathFromArgs(2, dangling), executableFolder());
}

TEST(ProgramPath, RelativeHomeBecomesAbsolute) {
    const char* rel[] = {"sparvel", "--home", "rel/dir"};
    std::string p = programPathFromArgs(3, rel);
    EXPECT_TRUE(std::filesystem::path(p).is_absolute());
    EXPECT_EQ(p, (std::filesystem::current_path() / "rel/dir/").string());
}

TEST(ProgramPath, AProgramFolderIsMadeWhenMissingAndRefusedWhenItCannotBeWritten) {
    sparvel::test_support::TempFolder root{"program-path"};
    const std::string nested = (root.path() / "home" / ".local" / "share" / "sparvel").string();
    // Every missing parent, down from the temporary root, is made on the way, and nullopt means
    // the folder is ready.
    EXPECT_EQ(prepareProgramFolder(nested), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(std::filesystem::is_empty(nested)) << "the trial file is gone";
    EXPECT_EQ(prepareProgramFolder(nested + "/"), std::nullopt) << "and found again";

    // A plain file stands where a folder, or a parent of one, is wanted.
    std::ofstream(root.path() / "file") << "x";
    std::filesystem::create_directory(root.path() / "closed");
    // The folder can be read and entered but not written, so a trial file in it fails unless the
    // test runs as root.
    std::filesystem::permissions(root.path() / "closed", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
    struct Case {
        std::string folder;
        const char* reason;
        bool evenForRoot; // root writes wherever the mode bits forbid it
    };
    // An empty reason is found in any text, so for a plain file in the folder's place the test
    // only checks that it is refused and named.
    const Case cases[] = {
        {(root.path() / "file" / "sparvel").string(), "cannot be made", true},
        {(root.path() / "file").string(), "", true},
        {(root.path() / "closed").string(), "cannot be written: Permission denied", false},
        {(root.path() / "closed" / "sparvel").string(), "cannot be made", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (!c.evenForRoot && ::geteuid() == 0)
            continue;
        const auto problem = prepareProgramFolder(c.folder);
        ASSERT_TRUE(problem);
        // rfind at position 0 matches only when the text starts with the folder's path.
        EXPECT_EQ(problem->rfind(c.folder, 0), 0u) << *problem;
        EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
    }
}

TEST(ProgramPath, AProgramFolderTheProgramMakesIsItsUsersAloneAndAnOperatorsIsLeftAsItIs) {
    sparvel::test_support::TempFolder root{"program-path-mode"};
    namespace fs = std::filesystem;
    const fs::path made = root.path() / "home" / "sparvel";
    const fs::path operators = root.path() / "chosen";
    fs::create_directory(operators);
    ::chmod(operators.c_str(), 0755);
    // With umask 022 a folder made the usual way would be 0755, so the 0700 expected below shows
    // the mode is set whatever the umask.
    const mode_t umaskBefore = ::umask(022);
    const auto madeProblem = prepareProgramFolder(made.string());
    const auto chosenProblem = prepareProgramFolder(operators.string());
    ::umask(umaskBefore);
    ASSERT_EQ(madeProblem, std::nullopt);
    ASSERT_EQ(chosenProblem, std::nullopt);
    struct stat st {};
    // Both the made folder and the home folder made as its parent are the user's alone.
    for (const fs::path& folder : {made, made.parent_path()}) {
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    // A folder that existed beforehand keeps its 0755.
    ASSERT_EQ(::stat(operators.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}
