// A folder listed by the bytes of its names, and the chooser's file kinds.

#include "platform/folder_listing.h"

#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged_file_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace sparvel;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> names(std::vector<FolderEntry> entries, bool folders) {
    std::vector<std::string> out;
    for (auto& e : entries)
        if (e.isFolder == folders)
            out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FolderListing, ListsEveryNameByItsBytesAndLeavesOutHiddenOnes) {
    test_support::TempFolder folder{"listing"};
    const std::string windowsName = "pi\350ce.nc"; // "pièce" in Windows-1252
    const std::string utf8Name = "pi\303\250ce.nc";
    for (const std::string& name : {windowsName, utf8Name, std::string(".hidden.nc")})
        std::ofstream(folder.path() / name) << "G0 X1\n";
    fs::create_directory(folder.path() / "sub\xe0");
    fs::create_directory_symlink(folder.path() / ("sub\xe0"), folder.path() / "link");
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.nc").c_str(), 0600), 0);

    std::error_code error;
    const auto entries = listFolder(folder.path(), error);
    EXPECT_FALSE(error);
    EXPECT_EQ(names(entries, false),
              (std::vector<std::string>{"pipe.nc", "pi\303\250ce.nc", windowsName}));
    EXPECT_EQ(names(entries, true), (std::vector<std::string>{"link", "sub\xe0"}));

    listFolder(folder.path() / "missing", error);
    EXPECT_TRUE(error);
}

// A folder the user may not read is an error, not an empty folder; a path
// through it is told apart from one that is not there, and a file that is
// there but may not be read from one that can be handed over.
TEST(FolderListing, TellsWhatTheUserMayNotReadFromWhatIsNotThere) {
    test_support::TempFolder folder{"listing-locked"};
    fs::permissions(folder.path(), fs::perms(0755));
    const fs::path locked = folder.path() / "locked";
    fs::create_directories(locked / "sub");
    std::ofstream(locked / "inside.nc") << "G0 X1\n";
    const fs::path closed = folder.path() / "closed.nc";
    std::ofstream(closed) << "G0 X1\n";
    std::ofstream(folder.path() / "open.nc") << "G0 X1\n";
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.nc").c_str(), 0600), 0);
    fs::permissions(closed, fs::perms::none);
    fs::permissions(locked, fs::perms::none);

    {
        test_support::UnprivilegedFileAccess asAUser;
        std::error_code error;
        EXPECT_TRUE(listFolder(locked, error).empty());
        EXPECT_EQ(error, std::errc::permission_denied);

        using Kind = PathCheck::Kind;
        struct Case {
            fs::path path;
            Kind kind;
            fs::path folder;
        };
        const Case cases[] = {
            {locked, Kind::Folder, {}},
            {locked / "inside.nc", Kind::FolderUnreadable, locked},
            {locked / "sub" / "deeper.nc", Kind::FolderUnreadable, locked},
            {closed, Kind::FileUnreadable, {}},
            {folder.path() / "open.nc", Kind::Openable, {}},
            {folder.path() / "pipe.nc", Kind::Openable, {}},
            {folder.path() / "missing.nc", Kind::Missing, {}},
            {folder.path() / "open.nc" / "x.nc", Kind::Missing, {}},
        };
        for (const Case& c : cases) {
            const PathCheck check = checkPath(c.path);
            EXPECT_EQ(check.kind, c.kind) << c.path;
            EXPECT_EQ(check.folder, c.folder) << c.path;
        }
    }
    fs::permissions(locked, fs::perms(0755));
}

TEST(NameFilters, ReadsTheChoosersFilterList) {
    const auto filters =
        parseNameFilters("File g-code (*.iso *.dnc *.?nc);; All files (*) ;;*.txt");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].label, "File g-code (*.iso *.dnc *.?nc)");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.iso", "*.dnc", "*.?nc"}));
    EXPECT_EQ(filters[1].label, "All files (*)");
    EXPECT_EQ(filters[2].patterns, (std::vector<std::string>{"*.txt"}));
}

TEST(NameFilters, MatchesNamesAsTheProgramsFilterMeansThem) {
    const NameFilter programs{"", {"*.iso", "*.?nc", "*.ngc"}};
    const NameFilter all{"", {"*"}};
    struct Case {
        std::string name;
        bool program;
    };
    const Case cases[] = {
        {"part.iso", true},      {"PART.ISO", true}, // written on Windows
        {"pi\350ce.cnc", true},                      // a name that is not UTF-8
        {"a.\xc3\xa8nc", true},                      // '?' takes one whole character
        {"a.\xe8nc", true},                          // or one byte where it is not UTF-8
        {"a.nc", false},                             // '?' needs a character
        {"part.iso.bak", false}, {"iso", false},     {".ngc", true},
        {"x.ngcx", false},       {"a.b.ngc", true}, // the star gives back what the rest needs
    };
    for (const Case& c : cases) {
        EXPECT_EQ(programs.matches(c.name), c.program) << c.name;
        EXPECT_TRUE(all.matches(c.name)) << c.name;
    }
    EXPECT_TRUE(NameFilter{}.matches("anything"));
}

} // namespace
