/*
 * Tests the rules behind the update check without any network: judgeUpdateList reads the first
 * line of a fetched list, or nullopt for a failed fetch, and compares it with the program version.
 * verdictLine gives each verdict its progress log text. updateServerAddress turns the setting into
 * a server address, and updateListUrl and setupArchiveUrl append fixed paths to it.
 */
#include "ui/dialogs/update_list.h"

#include <gtest/gtest.h>

using namespace sparvel;

namespace {

// Versions compare part by part as numbers, so 1.10.0 beats 1.9.0 and 2.0.0 beats 1.99.99, and
// V1.2 is not newer than 1.2.0; a lower-case v, a word before the number, an empty part, a suffix,
// five parts, a sign or a number too large leaves the list not understood, and with no program
// version of its own the verdict is up to date.
TEST(UpdateList, JudgesTheListsFirstLineAgainstTheProgramVersionAsNumbers) {
    using V = UpdateVerdict;
    struct Case {
        std::optional<std::string> list;
        const char* programVersion;
        V verdict;
    };
    const Case cases[] = {
        {"V1.2.9 (March 2017)\n- C axis\n", "V 1.2.8", V::NewVersion},
        {"V1.2.9(March 2017)\n", "V 1.2.8", V::NewVersion},
        {"V1.10.0 (2026)\n", "V 1.9.0", V::NewVersion}, // numbers, not text
        {"V2.0.0 (2026)\n", "V 1.99.99", V::NewVersion},
        {"V1.9.0 (2026)\n", "V 1.10.0", V::UpToDate},
        {"V1.2.8 (February 2017)\r\n- notes\r\n", "V 1.2.8", V::UpToDate},
        {"V1.2 (old style)\n", "V 1.2.0", V::UpToDate},
        {"\xEF\xBB\xBFV1.2.9 (with a mark)\n", "V 1.2.8", V::NewVersion},
        {"", "V 1.2.8", V::UpToDate}, // read, but empty: nothing on offer
        // Read, but no release on the first line: the answer says nothing.
        {"V1.2.9\n", "V 1.2.8", V::NotUnderstood}, // without "(" never newer
        {"V1.2.7\n", "V 1.2.8", V::NotUnderstood},
        {"\n", "V 1.2.8", V::NotUnderstood},
        {"\nV1.3.0 (on the second line)\n", "V 1.2.8", V::NotUnderstood},
        {"<html><body>Not Found</body></html>", "V 1.2.8", V::NotUnderstood},
        {"<!DOCTYPE html>\n<title>V1.3.0 (2026)</title>\n", "V 1.2.8", V::NotUnderstood},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "V 1.2.8", V::NotUnderstood},
        {std::string("\0V1.3.0 (2026)\n", 15), "V 1.2.8", V::NotUnderstood},
        {std::string{'\xFF', '\xFE', 'V', '\0', '1', '\0'}, "V 1.2.8", V::NotUnderstood}, // UTF-16
        {"Version 1.3.0 (2026)\n", "V 1.2.8", V::NotUnderstood},
        {"v1.3.0 (2026)\n", "V 1.2.8", V::NotUnderstood},
        {"V (2026)\n", "V 1.2.8", V::NotUnderstood},
        {"V1.3.0beta (2026)\n", "V 1.2.8", V::NotUnderstood},
        {"V1..3 (2026)\n", "V 1.2.8", V::NotUnderstood},
        {"V1.3.0.0.1 (2026)\n", "V 1.2.8", V::NotUnderstood},
        {"V99999999999.0.0 (2026)\n", "V 1.2.8", V::NotUnderstood},
        {"V-1.3.0 (2026)\n", "V 1.2.8", V::NotUnderstood},
        {"V1.3.0 (2026)\n", "", V::UpToDate}, // no version of our own
        {std::nullopt, "V 1.2.8", V::NoInformation},
    };
    // For a failed fetch the failure message prints a placeholder instead of the list.
    for (const Case& c : cases)
        EXPECT_EQ(judgeUpdateList(c.list, c.programVersion), c.verdict)
            << (c.list ? *c.list : "(fetch failed)") << " against " << c.programVersion;
}

TEST(UpdateList, EachVerdictHasItsProgressLine) {
    EXPECT_EQ(verdictLine(UpdateVerdict::NewVersion), "New version found");
    EXPECT_EQ(verdictLine(UpdateVerdict::UpToDate), "Program is up to date");
    EXPECT_EQ(verdictLine(UpdateVerdict::NoInformation), "Inpossible to get version informations.");
    EXPECT_EQ(verdictLine(UpdateVerdict::NotUnderstood),
              "The server's answer is not an update list");
}

// Blank settings, schemes other than http and https, and addresses with no host fall back to the
// default; a trailing slash is dropped so the paths can be appended.
TEST(UpdateList, TheServerIsAWebAddressAndHttpsByDefault) {
    struct Case {
        const char* setting;
        const char* server;
    };
    const Case cases[] = {
        {"", "https://www.sparvel.com"},
        {"  ", "https://www.sparvel.com"},
        {"https://updates.example/", "https://updates.example"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"ftp://updates.example", "https://www.sparvel.com"},
        {"file:///tmp", "https://www.sparvel.com"},
        {"https://", "https://www.sparvel.com"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updateServerAddress(c.setting), c.server) << c.setting;
    // The list path starts with Download and the archive path with download; the test server
    // records the exact path asked for.
    EXPECT_EQ(updateListUrl("https://updates.example"),
              "https://updates.example/Download/Updates/updates.txt");
    EXPECT_EQ(setupArchiveUrl("https://updates.example"),
              "https://updates.example/download/sparvelsetup.zip");
}

} // namespace
