/*
 * Tests the runtime translation layer. Catalogues come from three places: those beside the test
 * program, hand-encoded MO files in a per-process temporary folder, and files that must be
 * refused. The base fixture points the translation folder at the program folder and restores
 * English afterwards, so every test starts and ends alike; a derived fixture redirects the folder
 * and encodes its own catalogues to reach byte orders and damage. Other tests check that reader
 * threads see one whole language while it switches, and that a decimal-comma process locale
 * changes neither translated texts nor the fixed number formatting.
 */
#include "platform/numbers.h"
#include "platform/program_path.h"
#include "platform/translation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace sparvel;
namespace fs = std::filesystem;

namespace {

// The same texts as the catalogues built beside the test program.
struct Text {
    const char* source;
    const char* it;
    const char* en;
    const char* de;
};
// In every entry the English text equals the source, so the en catalogue leaves texts unchanged.
const Text kTexts[] = {
    {"Controller not detected. ", "Controller non rilevato. ", "Controller not detected. ",
     "Steuerung nicht erkannt. "},
    {"Flash disk stucture read failed.", "Lettura della struttura del disco flash non riuscita.",
     "Flash disk stucture read failed.",
     "Lesen der Struktur des Flash-Datenträgers fehlgeschlagen."},
    {"Session start: ", "Inizio sessione: ", "Session start: ", "Sitzungsbeginn: "},
};

// Any language other than it and de falls to the English column, which is the source text itself.
const char* expected(const Text& t, const std::string& language) {
    return language == "it" ? t.it : language == "de" ? t.de : t.en;
}

class TranslationTest : public ::testing::Test {
protected:
    // Each test sees the catalogues beside the binary, whatever folder an earlier test chose.
    void SetUp() override { setTranslationFolder(executableFolder()); }
    // Switching back to en keeps a language set by one test from leaking into the next.
    void TearDown() override {
        setTranslationFolder(executableFolder());
        setLanguage("en");
    }
};

// ASSERT inside a void helper returns only from the helper, so the calling test goes on.
void expectLanguage(const std::string& language) {
    ASSERT_TRUE(setLanguage(language)) << language;
    EXPECT_EQ(currentLanguage(), language);
    for (const Text& t : kTexts)
        EXPECT_EQ(translate(t.source), expected(t, language)) << language << ": " << t.source;
}

TEST_F(TranslationTest, SwitchesLanguageWhileRunning) {
    // Neither the environment nor the process locale chooses the language.
    ::setenv("LANGUAGE", "de", 1);
    for (const char* language : {"it", "de", "en", "it", "en", "de"})
        expectLanguage(language);
    ::unsetenv("LANGUAGE");
    // The last language in the loop was de, hence the German text from the _ shorthand.
    EXPECT_EQ(_("Controller detected"), "Steuerung erkannt");
}

TEST_F(TranslationTest, NamesWithACountryUseTheLanguageFolder) {
    struct Case {
        const char* name;
        const char* language;
    } cases[] = {{"it_IT", "it"}, {"en_US", "en"}, {"de_DE", "de"}, {"de_DE.UTF-8", "de"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(setLanguage(c.name)) << c.name;
        EXPECT_EQ(currentLanguage(), c.name);
        EXPECT_EQ(translate(kTexts[0].source), expected(kTexts[0], c.language)) << c.name;
    }
}

TEST_F(TranslationTest, WithoutACatalogueEveryTextIsItsOwnTranslation) {
    ASSERT_TRUE(setLanguage("de"));
    EXPECT_EQ(translate("A text nobody translated"), "A text nobody translated");
    EXPECT_EQ(translate(""), ""); // never the catalogue's header

    // Unknown names, the empty name and names with path parts are all refused. currentLanguage
    // still reports the name as given, and texts fall back to their source.
    for (const char* name : {"fr", "", "../de", "de/../de", "it/LC_MESSAGES"}) {
        EXPECT_FALSE(setLanguage(name)) << name;
        EXPECT_EQ(currentLanguage(), name);
        EXPECT_EQ(translate(kTexts[0].source), kTexts[0].source) << name;
    }
    // A program folder without catalogues.
    setTranslationFolder("/nonexistent-sparvel-folder");
    EXPECT_FALSE(setLanguage("it"));
    EXPECT_EQ(translate(kTexts[0].source), kTexts[0].source);
}

// MO files made by hand, to reach what msgfmt never writes here: the other byte
// order and damaged files.
class HandMadeCatalogueTest : public TranslationTest {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs of the test program from sharing or deleting each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("sparvel-mo-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        setTranslationFolder(dir_.string());
    }
    void TearDown() override {
        fs::remove_all(dir_);
        TranslationTest::TearDown();
    }

    void install(const std::string& language, const std::string& bytes) {
        // The catalogue path is locale/<language>/LC_MESSAGES/default.mo under the folder, the
        // same path the refusal messages name.
        fs::path folder = dir_ / "locale" / language / "LC_MESSAGES";
        fs::create_directories(folder);
        std::ofstream(folder / "default.mo", std::ios::binary) << bytes;
    }

    // A catalogue without hash table; the texts sorted by source, header first.
    static std::string mo(const std::map<std::string, std::string>& texts, bool bigEndian) {
        // The header sits under the empty source, the smallest key of the sorted map, so it comes
        // first and the entries keep sorted order.
        std::map<std::string, std::string> all = texts;
        all[""] = "Content-Type: text/plain; charset=UTF-8\n";
        uint32_t n = static_cast<uint32_t>(all.size());
        std::string out;
        // word writes one 32-bit value in the chosen byte order: 1 becomes 01 00 00 00 little
        // endian or 00 00 00 01 big endian.
        auto word = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                int shift = bigEndian ? 24 - 8 * i : 8 * i;
                out += static_cast<char>((v >> shift) & 0xFF);
            }
        };
        // The header is seven words, or 28 bytes. The source table follows, with 8 bytes of length
        // and offset per entry, then the target table, then the strings. With two texts plus the
        // header, n=3: sources at 28, targets at 52 and strings at 76.
        uint32_t sources = 28, targets = 28 + 8 * n, strings = 28 + 16 * n;
        // The header is magic, revision 0, count, source table offset, target table offset, hash
        // size 0 and hash offset. The hash offset points at the strings, where no table is.
        word(0x950412de);
        word(0);
        word(n);
        word(sources);
        word(targets);
        word(0);
        word(strings);
        std::string pool;
        std::vector<uint32_t> table;
        // The first pass fills the source table and the second the target table, both in map
        // order, so entry i matches in both. Each string gets a zero byte that its length does not
        // count.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& [source, target] : all) {
                const std::string& s = pass == 0 ? source : target;
                table.push_back(static_cast<uint32_t>(s.size()));
                table.push_back(strings + static_cast<uint32_t>(pool.size()));
                pool += s;
                pool += '\0';
            }
        for (uint32_t v : table)
            word(v);
        return out + pool;
    }

    fs::path dir_;
};

TEST_F(HandMadeCatalogueTest, ReadsBothByteOrders) {
    install("le", mo({{"Stop", "Fermo"}, {"Yes", "Sì"}}, false));
    install("be", mo({{"Stop", "Halt"}, {"Yes", "Ja"}}, true));
    ASSERT_TRUE(setLanguage("le"));
    EXPECT_EQ(translate("Stop"), "Fermo");
    EXPECT_EQ(translate("Yes"), "Sì");
    ASSERT_TRUE(setLanguage("be"));
    EXPECT_EQ(translate("Stop"), "Halt");
    EXPECT_EQ(translate("Yes"), "Ja");
    EXPECT_EQ(translate("No"), "No");
}

TEST_F(HandMadeCatalogueTest, DamagedCataloguesTranslateNothing) {
    const std::string good = mo({{"Stop", "Fermo"}, {"Yes", "Sì"}}, false);
    // Bytes are written little endian, like every catalogue this test builds.
    auto patch = [](std::string bytes, size_t at, uint32_t value) {
        char word[4];
        for (int i = 0; i < 4; ++i)
            word[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes.replace(at, 4, word, 4);
    };
    auto patched = [&](size_t at, uint32_t value) { return patch(good, at, value); };
    std::string unterminated = good;
    unterminated.back() = 'x'; // the last text loses its zero byte
    // With n=3, offset 8 is the count, 20 and 24 are the hash size and hash offset, 28+8+4 is
    // source entry 1's offset, and 28+16+8*3 is target entry 2's length.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 20)},
        {"wrong magic", patched(0, 0x12345678)},
        {"cut short", good.substr(0, good.size() - 8)},
        {"huge count", patched(8, 0xFFFFFFFF)},
        {"no entries", patched(8, 0)},
        {"source past the end", patched(28 + 8 + 4, 0xFFFFFFF0)},
        {"length past the end", patched(28 + 16 + 8 * 3, 0x7FFFFFFF)},
        {"unterminated text", unterminated},
        {"hash size 2", patched(20, 2)},
        {"hash table past the end", patch(patched(20, 3), 24, 0xFFFFFF00)},
        {"hash names no entry", patched(20, 3)}, // its slots read the tables' large offsets
    };
    // A good catalogue first, to see that a damaged one replaces it with nothing.
    for (const auto& c : cases) {
        // The good catalogue is reinstalled and selected each round, so each refusal is seen
        // replacing a working catalogue.
        install("good", good);
        ASSERT_TRUE(setLanguage("good"));
        ASSERT_EQ(translate("Stop"), "Fermo");
        install("bad", c.bytes);
        EXPECT_FALSE(setLanguage("bad")) << c.name;
        EXPECT_EQ(translate("Stop"), "Stop") << c.name;
        // Every kind of damage yields the same message, naming the full file path.
        EXPECT_EQ(catalogueRefusal(), "The file " + (dir_ / "locale/bad/LC_MESSAGES/default.mo").string() +
                                          " is not a message catalogue and cannot be opened.")
            << c.name;
    }
}

// A catalogue that is a pipe, a device or a planted file of gigabytes (sparse:
// it costs no disk) is refused unread, and said; a language that has no
// catalogue at all, or whose other name has a good one, is no refusal.
TEST_F(HandMadeCatalogueTest, ACatalogueThatIsNotARegularFileOrTooLargeIsRefusedAndSaid) {
    const fs::path it = dir_ / "locale/it/LC_MESSAGES/default.mo";
    const fs::path pipe = dir_ / "locale/pipe/LC_MESSAGES/default.mo";
    const fs::path device = dir_ / "locale/device/LC_MESSAGES/default.mo";
    install("it", "");
    // 3 << 30 bytes is 3 GiB, far above the 8 MB limit the message states.
    fs::resize_file(it, uint64_t{3} << 30);
    fs::create_directories(pipe.parent_path());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(device.parent_path());
    // A symlink to /dev/zero stands in the catalogue's place; the message names the link's path.
    fs::create_symlink("/dev/zero", device);
    const struct {
        const char* language;
        std::string said;
    } cases[] = {
        {"it", "The file " + it.string() + " is larger than 8 MB and cannot be opened."},
        {"it_IT", "The file " + it.string() + " is larger than 8 MB and cannot be opened."},
        {"pipe", "The file " + pipe.string() + " is not a regular file and cannot be opened."},
        {"device", "The file " + device.string() + " is not a regular file and cannot be opened."},
        {"none", ""},
    };
    // it_IT reaches the oversized it file through its language part. none has no file at all, so
    // its refusal is empty.
    for (const auto& c : cases) {
        EXPECT_FALSE(setLanguage(c.language)) << c.language;
        EXPECT_EQ(catalogueRefusal(), c.said) << c.language;
    }
    // Once it_IT has its own good catalogue, it is used instead of the it folder and the refusal
    // clears.
    install("it_IT", mo({{"Stop", "Fermo"}}, false));
    EXPECT_TRUE(setLanguage("it_IT"));
    EXPECT_EQ(catalogueRefusal(), "");
}

TEST_F(TranslationTest, ReadersOnOtherThreadsSeeOneLanguageOrAnother) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                // Any result other than one of the three whole translations counts as wrong.
                std::string s = translate(kTexts[1].source);
                if (s != kTexts[1].it && s != kTexts[1].en && s != kTexts[1].de)
                    ++wrong;
            }
        });
    // 150 switches cycle through it, de and en, 50 of each, while the readers run.
    for (int i = 0; i < 150; ++i)
        setLanguage(i % 3 == 0 ? "it" : i % 3 == 1 ? "de" : "en");
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
}

// A locale whose decimal separator is the comma: an installed one, or one
// compiled into a private folder (no root needed) when the sources are there.
bool useDecimalCommaLocale(const fs::path& privateFolder) {
    // localeconv reflects whatever setlocale last made active, so this checks the locale actually
    // loaded.
    auto commaIsActive = [] { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; };
    const char* names[] = {"de_DE.UTF-8", "it_IT.UTF-8", "de_DE.utf8", "it_IT.utf8"};
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name) && commaIsActive())
            return true;
    // Compiling de_DE into a private folder needs only the locale sources, not root. LOCPATH
    // points setlocale there for that one call.
    fs::create_directories(privateFolder);
    std::string command = "localedef -i de_DE -f UTF-8 '" +
                          (privateFolder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str()); // warnings give a non-zero status with a usable locale
    ::setenv("LOCPATH", privateFolder.c_str(), 1);
    bool ok = std::setlocale(LC_ALL, "de_DE.UTF-8") && commaIsActive();
    ::unsetenv("LOCPATH");
    return ok;
}

TEST_F(TranslationTest, DecimalCommaLocaleChangesNeitherTextsNorNumbers) {
    fs::path folder = fs::temp_directory_path() / ("sparvel-locale-" + std::to_string(::getpid()));
    bool comma = useDecimalCommaLocale(folder);
    // The locale is reset and the folder removed before skipping, because GTEST_SKIP leaves the
    // test body at once.
    if (!comma) {
        std::setlocale(LC_ALL, "C");
        fs::remove_all(folder);
        GTEST_SKIP() << "no locale with a decimal comma is installed and none could be compiled "
                        "(the 'locales' package provides the sources)";
    }
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    EXPECT_STREQ(printed, "1,5"); // the process locale really is one with a comma

    // The full locale string is saved so the check after the switches covers every category.
    std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* language : {"de", "it", "en", "de"})
        expectLanguage(language);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before); // switching touched no category
    // These helpers keep a point and comma grouping whatever the process locale says.
    EXPECT_EQ(formatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(formatGeneral(0.00001), "1E-5");
    EXPECT_EQ(formatThousands(1234.5, 1), "1,234.5");
    EXPECT_EQ(parseDouble("2.5"), 2.5);

    // Only LC_NUMERIC goes back to C: printf prints the point again while LC_CTYPE keeps the comma
    // locale.
    keepNumericLocaleC();
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    EXPECT_STREQ(printed, "1.5");
    EXPECT_STRNE(std::setlocale(LC_CTYPE, nullptr), "C"); // only the numbers went back

    // Restoring C keeps later tests in the same process from running under the comma locale.
    std::setlocale(LC_ALL, "C");
    fs::remove_all(folder);
}

} // namespace
