/*
 * Checks how the interpreter reads a single line and a whole program: which error code and which
 * text in each language a bad line gives, how bytes are normalised and numbers converted, which
 * field every word lands in, and which column an error reports. Most tests build an InterpHarness,
 * pass text to rs274ngc_read, and then inspect _setup and its block1. One test calls
 * close_and_downcase directly through a ReadContext. Program-level tests go through the harness's
 * program and line helpers, and one fixture registers user variable names whose slots map to
 * parameters 1000 and up.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "interp_fixture.h"
#include "interpreter/error_messages.h"
#include "interpreter/line_text.h"

namespace sparvel::interp {
namespace {

using test::InterpHarness;

// Joins times copies of text; zero or a negative count gives an empty string. The tests use it to
// build lines that are too long.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A line, the code its read must return, and the text errorText gives for that code in language 1.
struct ErrorCase {
    std::string line;
    int code;
    const char* english;
};

TEST(LineReader, RefusesBadLinesWithTheirCodeAndText) {
    // Codes fall into groups: words out of range, negative words, repeated words, numbers past
    // 2147483647 even when padded with zeros, and words that no code on the line uses. "G0 X1"
    // with 250 blanks is 255 characters and is refused although only four of them survive
    // normalisation, so the limit is on the line as typed.
    const ErrorCase cases[] = {
        {"G38.25", 84, "G code out of range"},
        {"G1000", 84, "G code out of range"},
        {"G-1", 124, "Negative g code used"},
        {"G12", 173, "Unknown g code used"},
        {"G0 G1 X1", 168, "Two g codes used from same modal group"},
        {"M208", 100, "M code greater than 199"},
        {"M-1", 127, "Negative m code used"},
        {"M10", 174, "Unknown m code used"},
        {"M3 M3", 169, "Two m codes used from same modal group"},
        {"M3 M8 M90 M17 M48", 163, "Too many m codes on line"},
        {"F-1", 123, "Negative f word used"},
        {"G0 X1 Q0", 128, "Negative or zero q value used"},
        {"G4 P-1", 129, "Negative p word used"},
        {"S-1", 130, "Negative spindle speed used"},
        {"T-1", 131, "Negative tool id used"},
        {"G1 L-1", 126, "Negative l word used"},
        {"G41 D-1", 122, "Negative d word tool radius index used"},
        {"G41 D257", 166, "Tool radius index too big"},
        {"G43 H257", 164, "Tool length offset index too big"},
        {"G0 X1 X2", 117, "Multiple x words on one line"},
        {"F1 F2", 106, "Multiple f words on one line"},
        {"T1 T2", 116, "Multiple t words on one line"},
        {"G1 X", 133, "No characters found in reading real value"},
        {"G1 X-#1", 134, "No digits found where real number should be"},
        {"G1 X-[1]", 134, "No digits found where real number should be"},
        {"G1 X*1", 14, "Bad number format"},
        {"G1 X1.2.3", 12, "Bad character used"},
        {"G0 X1 O5", 12, "Bad character used"},
        {"G0 X1 %", 12, "Bad character used"},
        {"G0 X1 E2", 12, "Bad character used"},
        {"N", 13, "Bad format unsigned integer"},
        {"N99999999999", 13, "Bad format unsigned integer"},
        {"N2147483648 G0 X1", 13, "Bad format unsigned integer"},
        {"N000000000000000000002147483648", 13, "Bad format unsigned integer"},
        {"G0 X1 (a(b))", 132, "Nested comment found"},
        {"G0 X1 (abc", 171, "Unclosed comment found"},
        {"M2.5", 135, "Non integer value for integer"},
        {"T1e3", 12, "Bad character used"},
        {"#0=1", 142, "Parameter number out of range"},
        {"#5400=1", 142, "Parameter number out of range"},
        {"G0 X#5400", 142, "Parameter number out of range"},
        {"#1 1", 77, "Equal sign missing in parameter setting"},
        {"# 5=1", 205, "Parameter is not defined"},
        {"#[1+1]=1", 205, "Parameter is not defined"},
        {"#lenght=3", 205, "Parameter is not defined"},
        {"X10", 57, "Cannot use axis values without a g code that uses them"},
        {"G80 X5", 56, "Cannot use axis values with g80"},
        {"G92", 5, "All axes missing with g92"},
        {"G2", 6, "All axes missing with motion code"},
        {"G0 X1 G92 Y0", 63, "Cannot use two g codes that both use axis values"},
        {"G4", 72, "Dwell time missing with g4"},
        {"G10 L1 P2 X0", 99, "Line with g10 does not have l2"},
        {"G10 L2 P2.5 X0", 138, "P value not an integer with g10 l2"},
        {"G10 L2 P10 X0", 139, "P value out of range with g10 l2"},
        {"G53 G2 X1 R1", 120, "Must use g0 or g1 with g53"},
        {"G91 G53 G0 X0", 61, "Cannot use g53 incremental"},
        {"D1", 71, "D word with no g41 or g42"},
        {"G43.1 H1", 85, "H word with no g43"},
        {"G0 X1 I1", 88, "I word with no g2 or g3 or g87 to use it"},
        {"G0 X1 K1", 94, "K word with no g2 or g3 or g87 to use it"},
        {"G0 X1 L2", 95, "L word with no canned cycle or g10"},
        {"G0 X1 P1", 140, "P word with no g4 g10 g82 g86 g88 g89"},
        {"G0 X1 Q1", 144, "Q word with no g83"},
        {"G0 X1 R1", 151, "R word with no g code that uses it"},
        {"G81 X1 Z-1 R1 A1", 52, "Cannot put an a in canned cycle"},
        // Lines the fixed-size records have no room for are refused, not cut.
        {repeat("#1=1", 51), 66, "Command too long"},
        {"G0 X1" + std::string(250, ' '), 66, "Command too long"},
    };
    for (const ErrorCase& c : cases) {
        // A fresh harness for each line, so state from one failed read cannot change the code of
        // the next.
        InterpHarness h;
        const int32_t result = h.interp.rs274ngc_read(c.line);
        EXPECT_EQ(result, c.code) << c.line;
        // The second argument of errorText selects the language; 1 gives the English texts above.
        EXPECT_EQ(errorText(result, 1), c.english) << c.line;
    }
}

// Language 0 gives Italian and 2 German; the last expected text keeps the blanks at both ends that
// errorText returns.
TEST(LineReader, AFewMessagesInItalianAndGerman) {
    InterpHarness h;
    const int32_t result = h.interp.rs274ngc_read("G12");
    EXPECT_EQ(errorText(result, 0), "Codice g sconosciuto");
    EXPECT_EQ(errorText(result, 2), "Unbekannter g-Code");
    EXPECT_EQ(errorText(h.interp.rs274ngc_read("#lenght=1"), 2), " Nicht definierter parameter ");
}

// Case, blanks, a tab, the zero in G01, a plus sign, a trailing point and a blank between digits
// all give one block: motion G1 stored as 10 in g_modes[1] and motion_to_be, and X on with 10.
TEST(LineReader, SpellingsOfOneBlockReadTheSame) {
    for (const char* text : {"g1x10", "G1 X10", "g 1 x 1 0", "G01\tX+10.", "G1X1 0"}) {
        InterpHarness h;
        ASSERT_EQ(h.interp.rs274ngc_read(text), RS274NGC_OK) << text;
        const TBlock_struct& b = h.interp._setup.block1;
        EXPECT_EQ(b.g_modes[1], 10) << text;
        EXPECT_EQ(b.x_flag, ONN) << text;
        EXPECT_EQ(b.x_number, 10.0) << text;
        EXPECT_EQ(b.motion_to_be, 10) << text;
    }
}

TEST(LineReader, EveryCharacterIsNormalisedAlikeWhereverItFalls) {
    // Outside comments a blank, tab, CR or LF is dropped, A to Z become
    // lower case and every other byte stays as it is, at any column of lines
    // short and long, the longest ones close to the line's room.
    InterpHarness h;
    // close_and_downcase is called directly here, reading user names through the same context the
    // interpreter uses.
    ReadContext ctx{h.interp._setup, h.interp.userVariables};
    const std::string filler = "G1 X2.5\tY-3 Zq";
    // 254 is the longest line a program accepts, as LengthLimitAndPercentEnd checks.
    for (const size_t length : {size_t{5}, size_t{16}, size_t{17}, size_t{40}, size_t{254}}) {
        for (int byte = 0; byte < 256; ++byte) {
            // '(' opens a comment and '#' starts a parameter that may be a name, and both change
            // how what follows is handled; comments are checked separately below.
            if (byte == '(' || byte == '#')
                continue;
            // Lines over 40 characters put the byte at every seventh column, shorter lines at each
            // column.
            for (size_t at = 0; at < length; at += length > 40 ? 7 : 1) {
                std::string raw;
                for (size_t i = 0; i < length; ++i)
                    raw += i == at ? static_cast<char>(byte) : filler[i % filler.size()];
                std::string expected;
                // The expected text follows the rule on its own: the four blanks are dropped, only
                // A to Z are lowered, and every other byte, NUL and bytes above 127 included, is
                // kept.
                for (const char c : raw) {
                    if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                        continue;
                    expected += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
                }
                ShortString line;
                // ASSERT stops at the first mismatch, so one broken byte reports once instead of
                // at every column.
                ASSERT_EQ(close_and_downcase(ctx, raw, line), RS274NGC_OK);
                ASSERT_EQ(std::string(line.text, line.length), expected)
                    << "byte " << byte << " at " << at << " of " << length;
            }
        }
    }
    // A comment keeps its case and blanks from whichever column it opens at.
    for (size_t before = 0; before < 40; ++before) {
        std::string raw, expected;
        for (size_t i = 0; i < before; ++i) {
            // The filler holds no CR or LF, so only blanks and tabs need dropping from this
            // prefix.
            const char c = filler[i % filler.size()];
            raw += c;
            if (c != ' ' && c != '\t')
                expected += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        // Inside the parentheses the capitals and the blank are kept; after the comment the blank
        // before X1 is dropped and the X is lowered.
        raw += "(Ab C) X1";
        expected += "(Ab C)x1";
        ShortString line;
        ASSERT_EQ(close_and_downcase(ctx, raw, line), RS274NGC_OK);
        EXPECT_EQ(std::string(line.text, line.length), expected) << raw;
    }
}

TEST(LineReader, NumbersReadToTheBitAsTheFullConversionGivesThem) {
    // Short numbers take a quicker way than long ones: both must give the
    // correctly rounded double, signs of zero included.
    std::vector<std::string> texts = {"0", "-0", "+0", ".5", "-.5", "5.", "+3.25", "0.1", "-0.3"};
    // At the edge of the quick way and past it.
    for (const char* text : {"2.675", "123456789012345", "1234567890123456", "9007199254740993"})
        texts.emplace_back(text);
    // Fifteen significant digits, and seventeen leading zeros before a short value.
    for (const char* text : {"0.000000000000001", "00000000000000001.5", "999999999999999.9"})
        texts.emplace_back(text);
    // A fixed seed gives the same 20000 texts on every run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // One to 20 digits; three times in four a point goes in at any position, both ends
        // included, and half of the texts get a minus sign.
        const int length = 1 + static_cast<int>(random() % 20);
        std::string digits;
        for (int k = 0; k < length; ++k)
            digits += static_cast<char>('0' + random() % 10);
        const size_t at = random() % (digits.size() + 1);
        if (random() % 4 != 0)
            digits.insert(at, ".");
        if (digits == ".")
            digits = "7";
        texts.push_back((random() % 2 ? "-" : "") + digits);
    }
    InterpHarness h;
    for (const std::string& text : texts) {
        ASSERT_EQ(h.interp.rs274ngc_read("G1 X" + text), RS274NGC_OK) << text;
        // strtod gives the correctly rounded reference, and bit_cast compares representations, so
        // -0 read as 0 fails.
        const double expected = std::strtod(text.c_str(), nullptr);
        const double read = h.interp._setup.block1.x_number;
        ASSERT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(expected)) << text;
    }
}

TEST(LineReader, WordsLandInTheirFields) {
    InterpHarness h;
    // Both comments are joined with their case and double blank kept, and the lower-case y after
    // the first comment is still read.
    ASSERT_EQ(h.interp.rs274ngc_read("N12 G0 X1 (Keep  Case) y-2 (More)"), RS274NGC_OK);
    const TBlock_struct& b = h.interp._setup.block1;
    EXPECT_EQ(b.line_number, 12);
    EXPECT_EQ(std::string(b.comment.text, b.comment.length), "Keep  CaseMore");
    EXPECT_EQ(b.y_number, -2.0);

    // An O word fills line_number just as an N word does.
    ASSERT_EQ(h.interp.rs274ngc_read("O100"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.block1.line_number, 100);
    // The largest line number, and leading zeros that do not make it larger.
    for (const auto& [text, number] : {std::pair{"N2147483647 G0 X1", 2147483647},
                                       std::pair{"N0000000000000000000012g0x3", 12},
                                       std::pair{"N0", 0}}) {
        // All three share one harness; each read overwrites block1.
        ASSERT_EQ(h.interp.rs274ngc_read(text), RS274NGC_OK) << text;
        EXPECT_EQ(h.interp._setup.block1.line_number, number) << text;
    }

    // G38.2 lands as 382, the code times ten, like G1 as 10.
    ASSERT_EQ(h.interp.rs274ngc_read("G38.2 Z-1 F10"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.block1.g_modes[1], 382);

    // Unlike G0 with G1, which is refused, G80 with G1 in either order is accepted and gives G1.
    for (const char* text : {"G80 G1 X5", "G1 G80 X5"}) {
        ASSERT_EQ(h.interp.rs274ngc_read(text), RS274NGC_OK) << text;
        EXPECT_EQ(h.interp._setup.block1.g_modes[1], 10) << text;
    }

    // M66, M89 and M207 land in slots 14, 15 and 22 of m_modes.
    ASSERT_EQ(h.interp.rs274ngc_read("M66 M89 P1 L0"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.block1.m_modes[14], 66);
    EXPECT_EQ(h.interp._setup.block1.m_modes[15], 89);
    ASSERT_EQ(h.interp.rs274ngc_read("M207"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.block1.m_modes[22], 207);

    // Integer words take values within 0.0001 of a whole number.
    ASSERT_EQ(h.interp.rs274ngc_read("T2.99995"), RS274NGC_OK);
    // 2.99995 lies within 0.0001 of 3, so it is taken as 3.
    EXPECT_EQ(h.interp._setup.block1.t_number, 3);
    // R may be negative with G2; a negative R is not refused as a negative P, L or D is.
    ASSERT_EQ(h.interp.rs274ngc_read("G2 X1 R-1"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.block1.r_number, -1.0);
}

TEST(LineReader, ErrorColumnPointsAtTheOffendingPlace) {
    InterpHarness h;
    EXPECT_EQ(h.interp.rs274ngc_read("G1 X1 W2"), NCE_BAD_CHARACTER_USED);
    // Columns count from 1 in the normalised text: in g1x1w2 the w is the fifth character.
    EXPECT_EQ(h.interp.rs274ngc_c_counter(), 5); // "g1x1w2"
    EXPECT_EQ(h.interp.rs274ngc_read("N2147483648 X1"), NCE_BAD_FORMAT_UNSIGNED_INTEGER);
    EXPECT_EQ(h.interp.rs274ngc_c_counter(), 2); // its first digit
    EXPECT_EQ(h.interp.rs274ngc_read("G1 X1.5.5"), NCE_BAD_CHARACTER_USED);
    EXPECT_EQ(h.interp.rs274ngc_c_counter(), 7); // the second point
    EXPECT_EQ(h.interp.rs274ngc_read("G0 X[1+2"), NCE_UNCLOSED_EXPRESSION);
    // The reported column can be one past the last character: g0x[1+2 has seven characters and
    // reports 8.
    EXPECT_EQ(h.interp.rs274ngc_c_counter(), 8); // the end of "g0x[1+2"
    // The stack names the innermost routine first.
    EXPECT_EQ(toStdString(h.interp._setup.stack[0]), "read_operation");
    // Failures of the normalisation point into the line as typed.
    EXPECT_EQ(h.interp.rs274ngc_read("G0 X#nope"), NCE_VARIABLE_NOT_DEFINED);
    // Columns of normalisation errors count in the raw line: the '#' of "G0 X#nope" is its fifth
    // character and the second '(' of "G0 (a (b)" its seventh.
    EXPECT_EQ(h.interp.rs274ngc_c_counter(), 5);
    EXPECT_EQ(h.interp.rs274ngc_read("G0 (a (b)"), NCE_NESTED_COMMENT_FOUND);
    EXPECT_EQ(h.interp.rs274ngc_c_counter(), 7);

    // Errors found once the whole line was read point at its start, never
    // past its end: the block's checks, and its execution.
    EXPECT_EQ(h.interp.rs274ngc_read("G80 X1 Y2"), NCE_CANNOT_USE_AXIS_VALUES_WITH_G80);
    // Column 1 here, though the line has further characters that could have been blamed.
    EXPECT_EQ(h.interp.rs274ngc_c_counter(), 1);
    ASSERT_EQ(h.interp.rs274ngc_read("G1 X1 Y2"), RS274NGC_OK);
    // Reading succeeded; the error comes only from execute, and it too reports column 1.
    EXPECT_EQ(h.interp.rs274ngc_execute(""), NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE);
    EXPECT_EQ(h.interp.rs274ngc_c_counter(), 1);
}

TEST(LineReader, BlockDeleteAndEmptyLines) {
    InterpHarness h;
    // A block-delete line gives EXECUTE_FINISH from the read, yet its words are still parsed into
    // block1.
    EXPECT_EQ(h.interp.rs274ngc_read("/G0 X1"), RS274NGC_EXECUTE_FINISH);
    EXPECT_EQ(h.interp._setup.block1.x_number, 1.0);
    EXPECT_EQ(h.interp.rs274ngc_read("/"), RS274NGC_EXECUTE_FINISH);
    EXPECT_EQ(h.interp._setup.line_length, 0);
    // A line of blanks reads as OK, whereas a lone slash gives EXECUTE_FINISH; both leave a length
    // of 0.
    EXPECT_EQ(h.interp.rs274ngc_read("   "), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.line_length, 0);
}

TEST(ProgramLines, LengthLimitAndPercentEnd) {
    {
        InterpHarness h;
        // 255 blanks are one too many: the program stops at its second line, which the sequence
        // number shows.
        EXPECT_EQ(h.program({"G0 X1", std::string(255, ' ')}), NCE_COMMAND_TOO_LONG);
        EXPECT_EQ(h.interp.rs274ngc_seq_number(), 2);
    }
    {
        InterpHarness h;
        EXPECT_EQ(h.program({"G0 X1", std::string(254, ' '), "M2"}), RS274NGC_EXIT);
    }
    {
        InterpHarness h;
        // A first line of "%" between blanks opens the program, and the next "%" ends it; the line
        // after it never runs, so X stays at 1.
        EXPECT_EQ(h.program({" % ", "G0 X1", "%", "G0 X2"}), RS274NGC_ENDFILE);
        EXPECT_EQ(h.interp._setup.current_x, 1.0);
    }
    {
        InterpHarness h;
        // Without an opening percent line a later "%" is just a bad character.
        EXPECT_EQ(h.program({"G0 X1", "%"}), NCE_BAD_CHARACTER_USED);
    }
    {
        InterpHarness h;
        EXPECT_EQ(h.program({"%", "G0 X1"}), NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN);
    }
    {
        InterpHarness h;
        EXPECT_EQ(h.program({"G0 X1"}), NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN_OR_PROGRAM_END);
    }
    {
        InterpHarness h;
        // An empty program gives the missing-percent error and leaves no stream open, so a later
        // read reports FILE_NOT_OPEN.
        EXPECT_EQ(h.program({}), NCE_FILE_ENDED_WITH_NO_PERCENT_SIGN);
        EXPECT_EQ(h.interp.rs274ngc_read(""), NCE_FILE_NOT_OPEN);
    }
    {
        InterpHarness h;
        const std::vector<std::string> lines{"G0 X1"};
        ASSERT_EQ(h.interp.rs274ngc_open_stream(lines), RS274NGC_OK);
        // The first stream stays open, so a second open is refused.
        EXPECT_EQ(h.interp.rs274ngc_open_stream(lines), NCE_A_FILE_IS_ALREADY_OPEN);
    }
}

TEST(ProgramLines, AFailedReadNeverRunsTheBlockBefore) {
    InterpHarness h;
    ASSERT_EQ(h.line("G0 X5"), RS274NGC_OK);
    h.trace.lines.clear();
    // The failed read must not leave the previous block for execute to run again.
    EXPECT_EQ(h.interp.rs274ngc_read("G0 X7 W"), NCE_BAD_CHARACTER_USED);
    EXPECT_NE(h.interp.rs274ngc_execute(""), RS274NGC_OK);
    // A non-empty text passed to execute is read first, so its read error comes back and nothing
    // runs.
    EXPECT_EQ(h.interp.rs274ngc_execute("G1 X"), NCE_NO_CHARACTERS_FOUND_IN_READING_REAL_VALUE);
    EXPECT_TRUE(h.trace.lines.empty());
    EXPECT_EQ(h.interp._setup.current_x, 5.0);
}

class UserVariableNames : public ::testing::Test {
protected:
    // Slot i stands for parameter 1000 plus i, as the next test checks; the last two numbers of
    // Limited give the range 0 to 10 that LimitsApplyToSettings enforces.
    void SetUp() override {
        h.interp.userVariables.set(0, {"Lenght", 0, 0, 0});
        h.interp.userVariables.set(1, {"lenght2", 0, 0, 0});
        h.interp.userVariables.set(3, {"Limited", 5, 0, 10});
    }
    InterpHarness h;
};

TEST_F(UserVariableNames, NamesBecomeParameterNumbers) {
    ASSERT_EQ(h.line("#lenght=3"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.parameters[1000], 3.0);
    // Names match without regard to case, and blanks around the equal sign are dropped.
    ASSERT_EQ(h.line("#LENGHT2 = 4"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.parameters[1001], 4.0);
    // A blank between '#' and a name is accepted, and blocktext shows every name replaced by its
    // parameter number.
    ASSERT_EQ(h.line("# Lenght=[#lenght*2]"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.parameters[1000], 6.0);
    EXPECT_EQ(std::string(h.interp._setup.blocktext.text, h.interp._setup.blocktext.length),
              "#1000=[#1000*2]");
    // A name matches only in full: lenght3 is refused although lenght and lenght2 both exist.
    EXPECT_EQ(h.interp.rs274ngc_read("#lenght3=1"), NCE_VARIABLE_NOT_DEFINED);
    // Inside a comment a name stays text.
    EXPECT_EQ(h.interp.rs274ngc_read("(#nothing)"), RS274NGC_OK);
}

TEST_F(UserVariableNames, LimitsApplyToSettings) {
    // Limits hold for a setting by number as well as by name, and 10, the upper limit itself, is
    // accepted.
    EXPECT_EQ(h.line("#1003=11"), NCE_PARAMETER_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(h.line("#limited=-0.5"), NCE_PARAMETER_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(h.line("#1003=10"), RS274NGC_OK);
    EXPECT_EQ(h.line("#1000=-1000000"), RS274NGC_OK); // both limits 0: no limit
    EXPECT_EQ(h.interp._setup.parameters[1003], 10.0);
}

TEST_F(UserVariableNames, ReplacementThatOverflowsTheLineIsRefused) {
    // Slot 2 makes each "#a" stand for #1002.
    h.interp.userVariables.set(2, {"a", 0, 0, 0});
    // 60 settings of 4 characters each grow to 7: 420 characters.
    EXPECT_EQ(h.interp.rs274ngc_read(repeat("#a=1", 60)), NCE_COMMAND_TOO_LONG);
    // The raw line of 240 characters fits, but after replacement it exceeds the limit; it is
    // refused whole and the stored line length stays 0.
    EXPECT_EQ(h.interp._setup.line_length, 0);
}

} // namespace
} // namespace sparvel::interp
