/*
 * Tests IniFile, the settings-file reader and writer, against real files in a folder made fresh
 * for each test. The fixture's put writes raw bytes and get reads them back, so a test can plant a
 * file, open an IniFile on its path, and compare both what the read methods return and the exact
 * bytes a write leaves. The cases cover trimming, quotes, number conversion and length cuts,
 * writes that change only the lines they must, Batch holding writes until its outermost end,
 * UTF-16 files, refused files that are never overwritten, reads on another thread, and Reload.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace sparvel;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name so concurrent runs and different
    // tests never share a folder, and remove_all first clears whatever a crashed earlier run left.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("sparvel-ini-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name = "Test.ini") const { return (dir_ / name).string(); }
    // Binary mode keeps line ends as written, and the temporary stream closes at the end of the
    // statement, so the file is complete before the next line opens it.
    void put(const std::string& text, const std::string& name = "Test.ini") const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string get(const std::string& name = "Test.ini") const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

// Each line after the header exercises one reading rule; the first line comes before any section
// header.
const char* kReadSample = "top=before any section\n"
                          "[Settings]\n"
                          "Plain=abc\n"
                          "  Spaced  =   padded value   \n"
                          "Double=\"  quoted  \"\n"
                          "Single=' single '\n"
                          "Unmatched=\"half'\n"
                          "OneQuote=\"\n"
                          "Empty=\n"
                          "Equals=a=b\n"
                          "Semicolon=x ; not a comment\n"
                          "; Hidden=comment line\n"
                          "# AlsoHidden=comment line\n"
                          "Dup=first\n"
                          "Dup=second\n"
                          "[ Other ] trailing\n"
                          "k=other\n";

TEST_F(IniFileTest, ReadStringAppliesTrimQuotesAndCaseRules) {
    put(kReadSample);
    IniFile ini(path());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Settings", "Plain", "abc"},
        {"SETTINGS", "plain", "abc"},           // names without regard to case
        {"Settings", "Spaced", "padded value"}, // blanks around key and value dropped
        {"Settings", "Double", "  quoted  "},   // one pair of quotes removed, inside kept
        {"Settings", "Single", " single "},
        {"Settings", "Unmatched", "\"half'"}, // not a pair: kept
        {"Settings", "OneQuote", "\""},
        {"Settings", "Empty", ""},
        {"Settings", "Equals", "a=b"}, // split at the first '='
        {"Settings", "Semicolon", "x ; not a comment"},
        {"Settings", "Dup", "first"},
        {"Other", "k", "other"},          // header name trimmed, text after ']' ignored
        {"Settings", "Hidden", "<none>"}, // comments are not entries
        {"Settings", "AlsoHidden", "<none>"},
        {"", "top", "<none>"}, // keys before the first section are not entries
        {"Settings", "Missing", "<none>"},
        {"Nowhere", "Plain", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.expected)
            << c.section << "/" << c.key;
    // An entry with an empty value still exists, and the lookup ignores case in both names.
    EXPECT_TRUE(ini.ValueExists("settings", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("Settings", "Hidden"));
}

// The table shows ReadBool following ReadInteger: a value read as an integer gives true unless it
// is zero, and anything not an integer gives the default, as "0x" with defaults true and false
// shows. ReadFloat takes decimal and exponent forms but not hexadecimal, and a number too large
// for int64 still reads as the float 1e20.
TEST_F(IniFileTest, NumbersAndBooleansConvertOrFallBack) {
    struct Case {
        const char* text;
        int64_t asInteger; // fallback -99
        bool asBoolTrueDefault;
        bool asBoolFalseDefault;
        double asFloat; // fallback -1.5
    } cases[] = {
        {"12", 12, true, true, 12},
        {"  -7 ", -7, true, true, -7},
        {"+5", 5, true, true, 5},
        {"0", 0, false, false, 0},
        {"2", 2, true, true, 2},
        {"0x1F", 31, true, true, -1.5},
        {"0XfF", 255, true, true, -1.5},
        {"0x0", 0, false, false, -1.5},
        {"'0x10'", 16, true, true, -1.5}, // quotes come off before the number is read
        {"0x", -99, true, false, -1.5},   // two characters: not hexadecimal, and no number
        {"0xZZ", -99, true, false, -1.5},
        {"-0x10", -99, true, false, -1.5},
        {"12abc", -99, true, false, -1.5},
        {"true", -99, true, false, -1.5}, // Booleans are numbers only
        {"1.5", -99, true, false, 1.5},
        {"0.005", -99, true, false, 0.005},
        {"1E-5", -99, true, false, 1e-5},
        {"1,5", -99, true, false, -1.5}, // never a decimal comma
        {"", -99, true, false, -1.5},
        {"99999999999999999999", -99, true, false, 1e20},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh file and a fresh IniFile so no value from an earlier case is
        // still held.
        put(std::string("[S]\nv=") + c.text + "\n");
        IniFile ini(path());
        EXPECT_EQ(ini.ReadInteger("S", "v", -99), c.asInteger) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "v", true), c.asBoolTrueDefault) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "v", false), c.asBoolFalseDefault) << c.text;
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "v", -1.5), c.asFloat) << c.text;
    }
}

TEST_F(IniFileTest, ValuesAreCutAt2047BytesOnACharacterBoundary) {
    std::string longValue(3000, 'x');
    std::string accented = std::string(2046, 'a') + "\xC3\xA9" + "zz"; // é spans bytes 2046-2047
    put("[S]\nlong=" + longValue + "\nutf8=" + accented + "\nquoted=\"" + std::string(2047, 'q') +
        "\"\n");
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("S", "long", ""), std::string(2047, 'x'));
    // Cutting at 2047 bytes would keep only the first byte of é, so the whole character goes and
    // 2046 bytes remain.
    EXPECT_EQ(ini.ReadString("S", "utf8", ""), std::string(2046, 'a'));
    // With its quotes this value is 2049 bytes, yet all 2047 q's come back, so the quotes do not
    // count toward the limit.
    EXPECT_EQ(ini.ReadString("S", "quoted", ""), std::string(2047, 'q'));
}

// The expected texts show the format: at most 15 significant digits, no trailing zeros, and an
// exponent written as E with no plus sign or leading zeros, as in 1E-5 and 1E20.
TEST_F(IniFileTest, WritesFormatNumbersAsTheSettingsFilesHoldThem) {
    IniFile ini(path());
    struct Case {
        double value;
        const char* text;
    } floats[] = {{0.005, "0.005"},  {8000, "8000"},
                  {0.00001, "1E-5"}, {-2.5, "-2.5"},
                  {0, "0"},          {1.0 / 3, "0.333333333333333"},
                  {1e20, "1E20"},    {123456789012345.0, "123456789012345"}};
    // Every float goes to the same key, so only the last value, 123456789012345, is left in [F]
    // when the whole file is compared below.
    for (const auto& c : floats) {
        ini.WriteFloat("F", "v", c.value);
        EXPECT_EQ(ini.ReadString("F", "v", ""), c.text) << c.value;
        EXPECT_NE(get().find(std::string("v=") + c.text + "\n"), std::string::npos) << c.value;
    }
    ini.WriteInteger("I", "v", -5);
    ini.WriteBool("B", "yes", true);
    ini.WriteBool("B", "no", false);
    // New sections are appended in the order of their first write, each after a blank line, and
    // Booleans are written as 1 and 0.
    EXPECT_EQ(get(), "[F]\nv=123456789012345\n\n[I]\nv=-5\n\n[B]\nyes=1\nno=0\n");
    EXPECT_EQ(ini.ReadInteger("I", "v", 0), -5);
    EXPECT_TRUE(ini.ReadBool("B", "yes", false));
    EXPECT_FALSE(ini.ReadBool("B", "no", true));
}

TEST_F(IniFileTest, WritesReplaceInPlaceAppendToTheSectionOrAddASectionAtTheEnd) {
    put("[A]\n"
        "x=1\n"
        "; about B\n"
        "[B]\n"
        "Key=old\n"
        "\n");
    IniFile ini(path());
    // Section and key are matched without regard to case, and only the value of the existing line
    // changes.
    ini.WriteString("b", "KEY", "new"); // the file's spelling stays
    ini.WriteString("a", "Y", "2");     // after A's last entry, before B's comment
    // The file's own trailing blank line separates the new section; no second blank line is added.
    ini.WriteString("New Section", "z", "3");
    EXPECT_EQ(get(), "[A]\n"
                     "x=1\n"
                     "Y=2\n"
                     "; about B\n"
                     "[B]\n"
                     "Key=new\n"
                     "\n"
                     "[New Section]\n"
                     "z=3\n");
    EXPECT_EQ(ini.Text(), get());
}

TEST_F(IniFileTest, ReadingCreatesNothingAndTheFirstWriteCreatesTheFile) {
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    EXPECT_FALSE(fs::exists(path()));
    ini.WriteString("Settings", "Machine", "Default");
    EXPECT_EQ(get(), "[Settings]\nMachine=Default\n");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, SectionsExistOnlyWhileTheyHoldAKey) {
    // The file holds a key repeated in another case, a section with only a comment, and First
    // split into two blocks by [FIRST].
    put("[First]\na=1\nb=2\nA=dup\n[Empty]\n; only a comment\n[second]\nc=3\n[FIRST]\nd=4\n");
    IniFile ini(path());
    // Each section is listed once under its first spelling, and Empty is left out because a
    // comment is not a key.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"First", "second"}));
    // ReadSection joins both blocks of First and leaves out A=dup, which repeats a in another
    // case.
    EXPECT_EQ(ini.ReadSection("first"), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_FALSE(ini.SectionExists("Empty"));
    EXPECT_TRUE(ini.SectionExists("SECOND"));

    ini.DeleteKey("second", "C");
    // Deleting the last key makes the section cease to exist, though its header stays in the file,
    // as the text below shows.
    EXPECT_FALSE(ini.SectionExists("second"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"First"}));

    ini.EraseSection("first"); // both blocks of that name go
    EXPECT_FALSE(ini.ValueExists("First", "d"));
    // The erase takes the headers and keys of both blocks and leaves every line of the other
    // sections, the emptied [second] header included.
    EXPECT_EQ(get(), "[Empty]\n; only a comment\n[second]\n");

    ini.WriteString("Second", "c", "back"); // right after the header left behind
    EXPECT_EQ(get(), "[Empty]\n; only a comment\n[second]\nc=back\n");
    EXPECT_EQ(ini.ReadSection("Second"), (std::vector<std::string>{"c"}));
}

// A file kept by hand: comments, odd case, quotes, hex, blanks, unknown keys and
// Windows line ends. Changing two values and adding one key changes nothing else.
TEST_F(IniFileTest, HandEditedFileSurvivesReadModifyWrite) {
    // The lambda builds a file as a Windows editor saves it: a UTF-8 byte-order mark and CRLF
    // after every line.
    const std::string crlf = "\r\n";
    auto lines = [&](std::initializer_list<const char*> ls) {
        std::string out = "\xEF\xBB\xBF";
        for (const char* l : ls)
            out += std::string(l) + crlf;
        return out;
    };
    put(lines({"; Sparvel settings, edited by hand", "", "[SETTINGS]", "language = 2",
               "Extension=\"nc\"", "Colour=0x00FF00", "OldKeyFromAnotherRelease=keep me",
               "   RadiusTolerance =  0.0123   ", "", "# machine notes", "[default]",
               "XResolution=400", "xmax velocity='3000'"}));
    IniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("Settings", "Language", 0), 2);
    EXPECT_EQ(ini.ReadString("Settings", "Extension", ""), "nc");
    EXPECT_EQ(ini.ReadInteger("Settings", "colour", 0), 0x00FF00);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Settings", "RadiusTolerance", 0), 0.0123);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Default", "XMax Velocity", 0), 3000);

    // The Batch holds these writes in memory until commit writes the file once.
    IniFile::Batch save(ini); // as a save of the whole configuration writes
    ini.WriteFloat("Settings", "RadiusTolerance", 0.012);
    ini.WriteFloat("Default", "XMax Velocity", 2500);
    ini.WriteInteger("Default", "XHome sequence", 1);
    // Same values: their lines stay as they were, quotes and blanks included.
    ini.WriteString("Settings", "Extension", "nc");
    ini.WriteInteger("settings", "LANGUAGE", 2);
    save.commit();

    // Only changed lines differ: RadiusTolerance keeps its leading blanks and its spacing around
    // '=' but loses its trailing blanks, xmax velocity keeps the file's spelling but not its
    // quotes, the new key follows the last entry of [default] in the caller's spelling, and the
    // mark and CRLF ends stay.
    EXPECT_EQ(get(),
              lines({"; Sparvel settings, edited by hand", "", "[SETTINGS]", "language = 2",
                     "Extension=\"nc\"", "Colour=0x00FF00", "OldKeyFromAnotherRelease=keep me",
                     "   RadiusTolerance =  0.012", "", "# machine notes", "[default]",
                     "XResolution=400", "xmax velocity=2500", "XHome sequence=1"}));
    // A new IniFile on the written file holds the same text, so the output reads back as it was
    // written.
    IniFile again(path());
    EXPECT_EQ(again.Text(), get());
}

TEST_F(IniFileTest, LineBreaksInAValueCannotForgeEntries) {
    IniFile ini(path());
    // A value holding a header and a key after line breaks must not become a section or an entry
    // of its own.
    ini.WriteString("Macro0", "block0", "G0 X1\n[Settings]\r\nPassword=");
    IniFile again(path());
    EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"Macro0"}));
    // Each CR and each LF becomes one space, so "\r\n" turns into the two spaces before Password.
    EXPECT_EQ(again.ReadString("Macro0", "block0", ""), "G0 X1 [Settings]  Password=");
}

TEST_F(IniFileTest, FailedWriteIsReportedAndChangesNothing) {
    std::string missingFolder = (dir_ / "no such folder" / "Sparvel.ini").string();
    IniFile ini(missingFolder);
    try {
        ini.WriteString("Settings", "Machine", "Default");
        FAIL() << "no error";
    } catch (const IniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + missingFolder);
    }
    // After the failed write the value is not held in memory either, so the object still matches
    // the file.
    EXPECT_FALSE(ini.ValueExists("Settings", "Machine"));
    EXPECT_EQ(ini.Text(), "");
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
    // A folder stands where the file should be, so it can be neither read nor replaced.
    fs::create_directories(path()); // a folder where the file should be
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    EXPECT_THROW(ini.WriteString("S", "k", "v"), IniWriteError);
    EXPECT_TRUE(fs::is_directory(path()));
}

// "Unicode" as a Windows editor saves it: UTF-16 with its mark, in either order.
std::string utf16(const std::string& ascii, bool bigEndian) {
    // The byte-order mark comes first in the chosen order, and each ASCII character becomes two
    // bytes with the zero byte as the high one.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (c == '@') { // stands for U+00E0 (a grave) in the fixtures below
            out += bigEndian ? std::string("\x00\xE0", 2) : std::string("\xE0\x00", 2);
            continue;
        }
        out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
}

TEST_F(IniFileTest, AUtf16FileIsReadAndWrittenBackAsUtf16) {
    for (bool bigEndian : {false, true}) {
        put(utf16("[Settings]\r\nLanguage=2\r\nMachine=Citt@\r\n", bigEndian));
        IniFile ini(path());
        EXPECT_EQ(ini.ReadInteger("Settings", "Language", 0), 2) << bigEndian;
        // Read values come back as UTF-8, here Citt followed by the bytes C3 A0.
        EXPECT_EQ(ini.ReadString("Settings", "Machine", ""), "Citt\xC3\xA0") << bigEndian;

        ini.WriteInteger("Settings", "Language", 1);
        ini.WriteString("Default", "XResolution", "400");
        // The write keeps UTF-16 in the same byte order with its mark and CRLF ends, and the new
        // section follows a blank line.
        EXPECT_EQ(get(), utf16("[Settings]\r\nLanguage=1\r\nMachine=Citt@\r\n"
                               "\r\n[Default]\r\nXResolution=400\r\n",
                               bigEndian))
            << bigEndian;
    }
}

TEST_F(IniFileTest, BrokenUtf16IsNeverOverwritten) {
    // An odd byte count cannot be whole UTF-16 units; in the second case the bytes 00 D8 are the
    // high surrogate U+D800 in little-endian order, followed by 'A' instead of a low surrogate.
    const std::string cases[] = {
        utf16("[Settings]\r\nLanguage=2\r\n", false) + "\x41", // odd length
        utf16("[S]\r\nk=", false) + std::string("\x00\xD8\x41\x00", 4), // lone surrogate
    };
    for (const std::string& bytes : cases) {
        put(bytes);
        IniFile ini(path());
        EXPECT_EQ(ini.ReadString("Settings", "Language", "d"), "d");
        EXPECT_THROW(ini.WriteString("Settings", "Language", "1"), IniWriteError);
        // Neither case decodes, so reads give defaults, the write throws, and the bytes are left
        // exactly as they were.
        EXPECT_EQ(get(), bytes);
    }
}

// A settings file holding a NUL (a cut copy, a disk's garbage), or far larger
// than any settings file (a planted one of gigabytes), is refused unread and
// named, reads as empty, and is never written over: its settings were never
// seen, and what followed a NUL would be lost.
TEST_F(IniFileTest, AFileWithANulOrLargerThanASettingsFileIsRefusedAndNeverOverwritten) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string said;
    };
    // The explicit length keeps the NUL inside the literal, which the char-pointer constructor
    // would take as the string's end.
    const std::vector<Case> cases{
        {"a NUL", [&] { put(std::string("[Settings]\r\nLanguage=2\r\nPass\0word=x\r\n", 35)); },
         "The file " + path() + " holds a NUL byte in line 3 and cannot be opened."},
        {"a NUL in UTF-16", [&] { put(utf16("[Settings]\r\nLanguage=2\r\n", false) + std::string(2, '\0')); },
         "The file " + path() + " holds a NUL byte in line 3 and cannot be opened."},
        {"gigabytes",
         [&] {
             put("");
             // resize_file extends the empty file to 2 GiB without writing data, far beyond the 8
             // MB bound the message names.
             fs::resize_file(path(), uint64_t{2} << 30); // sparse: no disk spent
         },
         "The file " + path() + " is larger than 8 MB and cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        // Size and modification time taken before opening prove afterwards that the refused file
        // was not written.
        const auto size = fs::file_size(path());
        const auto time = fs::last_write_time(path());
        IniFile ini(path());
        EXPECT_EQ(ini.ReadRefusal(), c.said);
        EXPECT_EQ(ini.ReadInteger("Settings", "Language", 0), 0);
        EXPECT_THROW(ini.WriteBool("Settings", "SessionFlag", true), IniWriteError);
        EXPECT_EQ(fs::file_size(path()), size);
        EXPECT_EQ(fs::last_write_time(path()), time);
    }
    // The bound is the caller's: a smaller one refuses a file a settings file may be.
    put("[Settings]\r\nLanguage=2\r\n");
    // The second argument sets the bound in bytes; this file is 24 bytes, so a bound of 8 refuses
    // it, while the default bound reads it.
    EXPECT_EQ(IniFile(path(), 8).ReadRefusal(), "The file " + path() + " is larger than 8 bytes and cannot be opened.");
    EXPECT_EQ(IniFile(path()).ReadInteger("Settings", "Language", 0), 2);
}

TEST_F(IniFileTest, ABatchWritesTheFileOnceAtItsEnd) {
    put("[S]\na=0\n");
    IniFile ini(path());
    {
        // Only the outermost batch writes the file; the inner one's end writes nothing, while
        // reads already see the pending values.
        IniFile::Batch outer(ini);
        ini.WriteInteger("S", "a", 1);
        {
            IniFile::Batch inner(ini);
            ini.WriteInteger("S", "b", 2);
        }
        EXPECT_EQ(get(), "[S]\na=0\n"); // inner batch ended, outer still open
        EXPECT_EQ(ini.ReadInteger("S", "b", 0), 2);
    }
    EXPECT_EQ(get(), "[S]\na=1\nb=2\n");

    // An exception leaving the batch still saves what was written before it.
    try {
        // The batch's end during stack unwinding still writes a=3.
        IniFile::Batch batch(ini);
        ini.WriteInteger("S", "a", 3);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(get(), "[S]\na=3\nb=2\n");
}

TEST_F(IniFileTest, AFailedBatchWriteIsReportedAtItsEnd) {
    IniFile ini((dir_ / "gone" / "x.ini").string());
    // The error surfaces as the batch leaves scope, because the write inside it changes only
    // memory.
    auto run = [&] {
        IniFile::Batch batch(ini);
        ini.WriteInteger("S", "a", 1);
    };
    EXPECT_THROW(run(), IniWriteError);
    // Commit on a new batch with no write of its own still throws for this path.
    IniFile::Batch second(ini);
    EXPECT_THROW(second.commit(), IniWriteError);
}

TEST_F(IniFileTest, ALinkedSettingsFileStaysALink) {
    put("[S]\na=1\n", "real.ini");
    // Writing through the link must update the target's content and leave the link in place rather
    // than replace it with a regular file.
    fs::create_symlink(path("real.ini"), path("link.ini"));
    IniFile ini(path("link.ini"));
    ini.WriteInteger("S", "a", 2);
    EXPECT_TRUE(fs::is_symlink(path("link.ini")));
    EXPECT_EQ(get("real.ini"), "[S]\na=2\n");
}

// The interpreter reads the macro file while the configuration window saves it.
TEST_F(IniFileTest, ReadersOnOtherThreadsSeeWholeValues) {
    IniFile ini(path("Macros.ini"));
    ini.WriteString("Macro0", "block0", "G0 X0");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    // Any value read that does not begin with "G0 X" counts as wrong, so a torn or missing value
    // fails the test; ReadSection runs alongside the writer's erases.
    std::thread reader([&] {
        while (!stop) {
            std::string line = ini.ReadString("Macro0", "block0", "");
            if (line.rfind("G0 X", 0) != 0)
                ++wrong;
            ini.ReadSection("Macro0");
        }
    });
    // The loop writes keys across seven sections, rewrites block0 each round and erases Macro3
    // every tenth round, so the reader overlaps each kind of change.
    for (int i = 0; i < 60; ++i) {
        ini.WriteString("Macro" + std::to_string(i % 7), "line" + std::to_string(i), "G1 Y1");
        ini.WriteString("Macro0", "block0", "G0 X" + std::to_string(i));
        if (i % 10 == 9)
            ini.EraseSection("Macro3");
    }
    stop = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ini.ReadString("Macro0", "block0", ""), "G0 X59");
}

TEST_F(IniFileTest, ReloadDropsWhatIsHeldInMemory) {
    put("[S]\na=1\n");
    IniFile ini(path());
    put("[S]\na=2\n");
    // The IniFile holds the content it read when constructed, so the change on disk is not seen
    // until Reload.
    EXPECT_EQ(ini.ReadInteger("S", "a", 0), 1);
    ini.Reload();
    EXPECT_EQ(ini.ReadInteger("S", "a", 0), 2);
}

} // namespace
