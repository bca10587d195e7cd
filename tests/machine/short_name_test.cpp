#include "machine/short_name.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace sparvel {
namespace {

RandomSource fixedRandom(uint16_t value) {
    return [value] { return value; };
}

struct ShortCase {
    std::string longName;
    std::vector<std::string> existingShortNames;
    std::string expectedShort;
    std::string expectedLong; // the caller's long name after the conversion
};

TEST(ShortName, ConvertFilenameTable) {
    const std::vector<ShortCase> cases = {
        // Lossy: the blank is dropped, the basis cut, and the tail skips names in use.
        {"Project data.nc", {}, "PROJEC~1.NC", "Project data.nc"},
        {"Project data.nc", {"PROJEC~1.NC"}, "PROJEC~2.NC", "Project data.nc"},
        {"Project data.nc", {"projec~1.nc", "PROJEC~2.NC"}, "PROJEC~3.NC", "Project data.nc"},
        // Tails always start again from the basis, never from a tailed name.
        {"ab+c.txt", {}, "AB_C~1.TXT", "ab+c.txt"},
        {"ab+c.txt", {"AB_C~1.TXT"}, "AB_C~2.TXT", "ab+c.txt"},
        // Not lossy: the plain name, even when the folder already has it.
        {"JOB1.SPV", {"JOB1.SPV"}, "JOB1.SPV", "JOB1.SPV"},
        {"job1.spv", {}, "JOB1.SPV", "job1.spv"},
        {"README", {}, "README", "README"},
        {"archive.backup", {}, "ARCHIV~1.BAC", "archive.backup"},
        {"a.b.c", {}, "AB~1.C", "a.b.c"},
        // Seven characters make room for ~1 by losing one; ~10 cuts to five.
        {"abcdefg h", {}, "ABCDEF~1", "abcdefg h"},
        {"abcdef+",
         {"ABCDEF~1", "ABCDEF~2", "ABCDEF~3", "ABCDEF~4", "ABCDEF~5", "ABCDEF~6", "ABCDEF~7",
          "ABCDEF~8", "ABCDEF~9"},
         "ABCDE~10",
         "abcdef+"},
        // Leading blanks, trailing blanks and dots leave the caller's name too.
        {"  name. ", {}, "NAME", "name"},
        {"  two words  ", {}, "TWOWOR~1", "two words"},
        // Every character a short name cannot carry becomes "_".
        {"x[1];y=2.c,d", {}, "X_1__Y~1.C_D", "x[1];y=2.c,d"},
        // Accented letters are dropped and make the name lossy.
        {"caff\xC3\xA8.nc", {}, "CAFF~1.NC", "caff\xC3\xA8.nc"},
        {"\xC3\xA0\xC3\xA8.nc", {}, "1A2B~1.NC", "\xC3\xA0\xC3\xA8.nc"},
        // Nothing but a dot and an extension: a random basis, always with a tail.
        {".nc", {}, "1A2B~1.NC", ".nc"},
        {".nc", {"1A2B~1.NC"}, "1A2B~2.NC", ".nc"},
        {"", {}, "1A2B~1", ""},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.longName);
        std::vector<SdSibling> entries;
        for (const std::string& s : c.existingShortNames)
            entries.push_back({s, ""});
        std::string longName = c.longName;
        std::string shortName;
        ConvertFilename(longName, shortName, entries, fixedRandom(0x1A2B));
        EXPECT_EQ(shortName, c.expectedShort);
        EXPECT_EQ(longName, c.expectedLong);
    }
}

TEST(ShortName, RandomBasisIsFourHexDigits) {
    std::string longName = ".txt";
    std::string shortName;
    ConvertFilename(longName, shortName, {});
    EXPECT_TRUE(std::regex_match(shortName, std::regex("[0-9A-F]{4}~1\\.TXT"))) << shortName;
    EXPECT_EQ(GetRandomHex(fixedRandom(0x00AF)), "00AF");
    EXPECT_EQ(GetRandomHex(fixedRandom(0xFFFF)), "FFFF");
}

TEST(ShortName, AddNTailKeepsEightCharacters) {
    struct Case {
        std::string basis;
        int n;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{"AB", 1, "AB~1"},
                                           {"ABCDEF", 1, "ABCDEF~1"},
                                           {"ABCDEFG", 1, "ABCDEF~1"},
                                           {"ABCDEFGH", 10, "ABCDE~10"},
                                           {"", 3, "~3"},
                                           {"ABCDEFGH", 1234567, "~1234567"}}) {
        std::string basis = c.basis;
        AddNTail(basis, c.n);
        EXPECT_EQ(basis, c.expected) << c.basis << " " << c.n;
    }
}

TEST(ShortName, LookupsIgnoreAsciiCaseAndPreferTreeOrder) {
    const std::vector<SdSibling> entries = {
        {"PROJEC~1.NC", "Project data.nc"}, {"WORK", ""}, {"WORK~1", "work"}};
    EXPECT_EQ(LongfilenameExist("project DATA.nc", entries), 0u);
    EXPECT_EQ(LongfilenameExist("projec~1.nc", entries), 0u);
    EXPECT_EQ(LongfilenameExist("Work", entries), 1u); // the 8.3 name of the earlier entry wins
    EXPECT_EQ(LongfilenameExist("other", entries), std::nullopt);
    EXPECT_TRUE(ShortfilenameExist("work~1", entries));
    EXPECT_FALSE(ShortfilenameExist("work data", entries));
}

TEST(ShortName, TypedFolderNames) {
    const std::vector<SdSibling> entries = {{"WORK", "Work"}, {"PROJEC~1", ""}};
    struct Case {
        std::string typed;
        bool accepted;
        std::string text; // refusal text, or the short name when accepted
        std::string caption;
    };
    const std::string invalid = "The filename cannot contain\nthe following characters "
                                "\"\\/<>|:*?\"\"";
    const std::vector<Case> cases = {
        {"what?", false, invalid, "Invalid filename"},
        {"a/b", false, invalid, "Invalid filename"},
        {"say \"hi\"", false, invalid, "Invalid filename"},
        {" .x", false, "The file must have a name", "Invalid filename"},
        {"   ", false, "The file must have a name", "Invalid filename"},
        {"", false, "The file must have a name", "Invalid filename"},
        {"WORK", false, "The folder Work exists.", "New folder"},
        // Trimmed before the comparison, since the trimmed name is what is created.
        {"  work. ", false, "The folder Work exists.", "New folder"},
        {"projec~1", false, "The folder PROJEC~1 exists.", "New folder"},
        {"Jobs", true, "JOBS", ""},
        {"New Folder", true, "NEWFOL~1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string name = c.typed;
        std::string shortName;
        NameRefusal refusal;
        bool ok = ConvertLongFilename(name, shortName, entries, refusal);
        ASSERT_EQ(ok, c.accepted);
        if (ok) {
            EXPECT_EQ(shortName, c.text);
        } else {
            EXPECT_EQ(refusal.text, c.text);
            EXPECT_EQ(refusal.caption, c.caption);
        }
    }
}

} // namespace
} // namespace sparvel
