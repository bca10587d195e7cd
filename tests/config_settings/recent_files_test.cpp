/*
 * Tests of the recently-used file list. Add puts a name first, drops an older copy of the same
 * name and keeps at most eight entries; re-adding the name that is already first does not call
 * onChanged. Remove and MenuClick take zero-based positions. GetFromIniFile and WriteToIniFile
 * move the list through the MRU section of an INI file, whose section name matches in any letter
 * case.
 */
#include "config/settings/recent_files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sparvel;

namespace {

std::vector<std::string> names(std::initializer_list<const char*> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

} // namespace

TEST(RecentFiles, AddKeepsEightNewestFirstWithoutDuplicates) {
    TMRUList list;
    int changes = 0;
    list.onChanged = [&] { ++changes; };
    for (int i = 1; i <= 9; ++i)
        list.Add("/nc/f" + std::to_string(i) + ".nc");
    ASSERT_EQ(list.Count(), 8);
    EXPECT_EQ(list.Items().front(), "/nc/f9.nc");
    // Nine names went in, so f1, the first added, was dropped.
    EXPECT_EQ(list.Items().back(), "/nc/f2.nc"); // the oldest went

    // Re-adding f5 moves it to the front instead of adding a copy, so the count stays 8.
    list.Add("/nc/f5.nc");
    EXPECT_EQ(list.Items()[0], "/nc/f5.nc");
    EXPECT_EQ(list.Items()[1], "/nc/f9.nc");
    EXPECT_EQ(list.Count(), 8);

    int before = changes;
    list.Add("/nc/f5.nc"); // already first
    EXPECT_EQ(changes, before);

    list.Add("/nc/F5.nc"); // another letter case is another file
    // Names compare with letter case, so F5 goes first and f5 moves to index 1.
    EXPECT_EQ(list.IndexOf("/nc/f5.nc"), 1);
}

TEST(RecentFiles, RemovingRenumbersAndClicksFollowTheNewNumbers) {
    TMRUList::TMRUEvent handler;
    std::string opened;
    TMRUList list([&](int, const std::string& fn, bool& remove) {
        opened = fn;
        remove = fn == "/gone.nc";
    });
    for (const char* n : {"/d.nc", "/gone.nc", "/b.nc", "/a.nc"})
        list.Add(n);
    // a b gone d
    list.Remove(1);
    EXPECT_EQ(list.captions(), names({"1 - /a.nc", "2 - /gone.nc", "3 - /d.nc"}));
    list.MenuClick(2);
    EXPECT_EQ(opened, "/d.nc");

    // The handler sets remove for /gone.nc, so the click also drops it from the list.
    list.MenuClick(1); // the handler finds the file gone
    EXPECT_EQ(list.Items(), names({"/a.nc", "/d.nc"}));
    list.MenuClick(7); // beyond the list: nothing
    EXPECT_EQ(opened, "/gone.nc");

    // The shortener gets each bare name: "/a.nc".substr(2) is ".nc".
    auto shortened = list.captions([](const std::string& s) { return "…" + s.substr(2); });
    EXPECT_EQ(shortened[0], "1 - ….nc");
}

TEST(RecentFiles, SectionIsReadOldestFirstAndRewrittenWhole) {
    TempFolder dir;
    std::string path = dir.path("Sparvel.ini");
    {
        std::ofstream out(path);
        out << "[Settings]\nLanguage=1\n[mru]\n1=/one.nc\n2=\n3=/three.nc\n4=/one.nc\n"
               "8=/eight.nc\n[Colors]\nTool1=65535\n";
    }
    IniFile ini(path);
    TMRUList list;
    list.GetFromIniFile(ini);
    // Empty values leave no gap; a name twice in the file is listed once.
    EXPECT_EQ(list.Items(), names({"/one.nc", "/three.nc", "/eight.nc"}));

    list.Remove(2);
    list.WriteToIniFile(ini);
    IniFile again(path);
    // The rewrite replaces the whole section, so only keys 1 and 2 remain.
    EXPECT_EQ(again.ReadSection("MRU"), names({"1", "2"}));
    EXPECT_EQ(again.ReadString("MRU", "2", ""), "/three.nc");
    EXPECT_EQ(again.ReadInteger("Colors", "Tool1", 0), 65535); // other sections untouched

    TMRUList next;
    next.GetFromIniFile(again);
    EXPECT_EQ(next.Items(), names({"/one.nc", "/three.nc"})); // the removed one stays removed
}

TEST(RecentFiles, LongNamesAreCutTo255BytesOnACharacterBoundary) {
    TMRUList list;
    std::string name = "/" + std::string(253, 'a') + "é.nc"; // é straddles byte 255
    list.Add(name);
    // "/" and 253 letters are 254 bytes. The two-byte é would end at byte 256, so it is dropped
    // whole, with everything after it.
    EXPECT_EQ(list.Items()[0], "/" + std::string(253, 'a'));
}
