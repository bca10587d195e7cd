#include "platform/program_path.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sparvel;

TEST(ProgramPath, HomeOptionWinsOverTheExecutableFolder) {
    const char* withHome[] = {"sparvel", "--home", "/tmp/some/dir"};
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
