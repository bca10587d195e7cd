/*
 * Checks expression evaluation and parameter setting through the harness. eval wraps a text as
 * "#1=<text>", runs it as a line and reads parameter 1 back, so every case passes through the full
 * line reader. The value cases cover precedence, logical and rounding operators and trigonometry
 * in degrees. The error cases check that each fault, including overflow at any step, yields its
 * own code. The remaining tests cover the bounded error stack after deep nesting, settings applied
 * after their line in reading order, and the limit of fifty settings per line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interp_fixture.h"

namespace sparvel::interp {
namespace {

using test::InterpHarness;

// ** does not bind tighter than * and groups from the left, so [2**3**2] is 8**2 = 64 and [2*3**2]
// is 6**2 = 36. mod rounds its operands first, so [7.6 mod 3] is 8 mod 3 = 2, and here it never
// gives a negative result. and, or and xor give 0 or 1 and bind looser than +: [1+1 and 0] is 2
// and 0. round takes ties to the even neighbour, while fix goes down and fup goes up.
TEST(Expressions, PrecedenceOperatorsAndFunctions) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"[1+2*3]", 7},      {"[2**3**2]", 64},
        {"[2*3**2]", 36},    {"[8/2/2]", 2},
        {"[1-2-3]", -4},     {"[1+2-3*4/2]", -3},
        {"[2*3+4*5]", 26},   {"[[1+2]*3]", 9},
        {"[7 mod 3]", 1},    {"[-7 mod 3]", 2},
        {"[7.6 mod 3]", 2},  {"[7 mod -3]", 1},
        {"[1 and 0]", 0},    {"[1 and 2]", 1},
        {"[1 xor 1]", 0},    {"[0 xor 3]", 1},
        {"[2 or 0]", 1},     {"[0 or 0]", 0},
        {"[1+1 and 0]", 0},  {"[0 or 1*0]", 0},
        {"atan[1]/[1]", 45}, {"atan[1]/[-1]", 135},
        {"round[2.5]", 2},   {"round[-2.5]", -2},
        {"round[3.5]", 4},   {"fix[-1.5]", -2},
        {"fup[-1.5]", -1},   {"abs[-2]", 2},
        {"sqrt[16]", 4},     {"exp[0]", 1},
        {"ln[1]", 0},        {"[acos[0.5]+acos[0.5]]", 120},
        {"asin[1]", 90},     {"cos[60]", 0.5},
        {"sin[30]", 0.5},    {"tan[45]", 1},
        {"[0-#2]", -4},      {"-.5", -0.5},
        {"+3.", 3},          {"[#2*#2]", 16},
        {"##3", 4},
    };
    for (const Case& c : cases) {
        InterpHarness h;
        // #2 = 4 and #3 = 2 let ##3 read #2 through #3, giving 4.
        h.interp._setup.parameters[2] = 4;
        h.interp._setup.parameters[3] = 2;
        double value = NAN;
        ASSERT_EQ(h.eval(c.text, value), RS274NGC_OK) << c.text;
        EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    }
}

// Overflow counts as a bad number whether it comes from a function, a power, a product or a sum of
// infinite terms, and nesting does not hide the first failure.
TEST(Expressions, DomainAndSyntaxErrors) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"[1/0]", NCE_ATTEMPT_TO_DIVIDE_BY_ZERO},
        {"[1+[2*[3/0]]]", NCE_ATTEMPT_TO_DIVIDE_BY_ZERO},
        // A divisor that rounds to 0 has nothing to divide by.
        {"[7 mod 0.4]", NCE_ATTEMPT_TO_DIVIDE_BY_ZERO},
        {"[-8**0.5]", NCE_ATTEMPT_TO_RAISE_NEGATIVE_TO_NON_INTEGER_POWER},
        {"sqrt[-1]", NCE_NEGATIVE_ARGUMENT_TO_SQRT},
        {"acos[2]", NCE_ARGUMENT_TO_ACOS_OUT_OF_RANGE},
        {"asin[-1.5]", NCE_ARGUMENT_TO_ASIN_OUT_OF_RANGE},
        {"ln[0]", NCE_ZERO_OR_NEGATIVE_ARGUMENT_TO_LN},
        {"atan[1]", NCE_SLASH_MISSING_AFTER_FIRST_ATAN_ARGUMENT},
        {"atan[1]/2", NCE_LEFT_BRACKET_MISSING_AFTER_SLASH_WITH_ATAN},
        {"sin 30", NCE_LEFT_BRACKET_MISSING_AFTER_UNARY_OPERATION_NAME},
        {"[1+2", NCE_UNCLOSED_EXPRESSION},
        {"[1 & 2]", NCE_UNKNOWN_OPERATION},
        {"[1 an 2]", NCE_UNKNOWN_OPERATION_NAME_STARTING_WITH_A},
        {"[1 mud 2]", NCE_UNKNOWN_OPERATION_NAME_STARTING_WITH_M},
        {"[1 of 2]", NCE_UNKNOWN_OPERATION_NAME_STARTING_WITH_O},
        {"[1 xar 2]", NCE_UNKNOWN_OPERATION_NAME_STARTING_WITH_X},
        {"avs[1]", NCE_UNKNOWN_WORD_STARTING_WITH_A},
        {"cis[1]", NCE_UNKNOWN_WORD_STARTING_WITH_C},
        {"ecs[1]", NCE_UNKNOWN_WORD_STARTING_WITH_E},
        {"fax[1]", NCE_UNKNOWN_WORD_STARTING_WITH_F},
        {"log[1]", NCE_UNKNOWN_WORD_STARTING_WITH_L},
        {"rnd[1]", NCE_UNKNOWN_WORD_STARTING_WITH_R},
        {"sun[1]", NCE_UNKNOWN_WORD_STARTING_WITH_S},
        {"tab[1]", NCE_UNKNOWN_WORD_STARTING_WITH_T},
        {"zap[1]", NCE_UNKNOWN_WORD_WHERE_UNARY_OPERATION_COULD_BE},
        {"[]", NCE_BAD_NUMBER_FORMAT},
        // Values that overflow a double, at once or through a step on the way.
        {"exp[1000]", NCE_BAD_NUMBER_FORMAT},
        {"[2**100000]", NCE_BAD_NUMBER_FORMAT},
        {"[10**300*10**300]", NCE_BAD_NUMBER_FORMAT},
        {"[0-exp[1000]+exp[1000]]", NCE_BAD_NUMBER_FORMAT},
        {"[1+[2*fup[exp[710]]]]", NCE_BAD_NUMBER_FORMAT},
        {"", NCE_NO_CHARACTERS_FOUND_IN_READING_REAL_VALUE},
    };
    for (const Case& c : cases) {
        InterpHarness h;
        double value = 0;
        EXPECT_EQ(h.eval(c.text, value), c.code) << c.text;
    }
}

// With sixty bracket levels around 1/0, the code is still the division's. The stack keeps function
// names from the innermost failure outward and stops at ERROR_STACK_NAMES entries instead of
// growing with the depth.
TEST(Expressions, DeepNestingKeepsTheInnermostErrorAndABoundedStack) {
    InterpHarness h;
    const std::string line = "#1=" + std::string(60, '[') + "1/0" + std::string(60, ']');
    EXPECT_EQ(h.line(line), NCE_ATTEMPT_TO_DIVIDE_BY_ZERO);
    const TSetup_struct& s = h.interp._setup;
    EXPECT_EQ(toStdString(s.stack[0]), "execute_binary1");
    EXPECT_EQ(toStdString(s.stack[1]), "read_rest_bop1");
    EXPECT_EQ(s.stack_index, ERROR_STACK_NAMES);
}

TEST(ParameterSettings, TakeEffectAfterTheLineInReadingOrder) {
    InterpHarness h;
    h.interp._setup.parameters[1] = 7;
    // #2 gets 7, the value #1 held before the line, even though #1=5 comes first.
    ASSERT_EQ(h.line("#1=5 #2=#1"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.parameters[1], 5.0);
    EXPECT_EQ(h.interp._setup.parameters[2], 7.0);
    // When one parameter is set twice on a line, the later setting wins.
    ASSERT_EQ(h.line("#1=1 #1=2"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.parameters[1], 2.0);
    // Settings of a failed line are discarded with it.
    EXPECT_EQ(h.line("#1=9 #2=[1/0]"), NCE_ATTEMPT_TO_DIVIDE_BY_ZERO);
    EXPECT_EQ(h.interp._setup.parameters[1], 2.0);
    // An overflowing value is neither stored nor moved to.
    EXPECT_EQ(h.line("#1=[2**100000]"), NCE_BAD_NUMBER_FORMAT);
    EXPECT_EQ(h.interp._setup.parameters[1], 2.0);
    h.interp._setup.parameters[7] = INFINITY;
    // An infinite parameter value used as an axis word is refused as a bad number, and the
    // position stays where it was.
    EXPECT_EQ(h.line("G0 X#7"), NCE_BAD_NUMBER_FORMAT);
    EXPECT_EQ(h.interp._setup.current_x, 0.0);
    // The move of the line still sees the old value.
    ASSERT_EQ(h.line("#5=3 G0 X#5"), RS274NGC_OK);
    // X still shows 0; only the next line sees #5 = 3.
    EXPECT_EQ(h.interp._setup.current_x, 0.0);
    ASSERT_EQ(h.line("G0 X#5"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.current_x, 3.0);
    // Parameter number given by another parameter.
    h.interp._setup.parameters[10] = 20;
    // #10 is 20, so ##10 names #20.
    ASSERT_EQ(h.line("##10=4"), RS274NGC_OK);
    EXPECT_EQ(h.interp._setup.parameters[20], 4.0);
}

// Each setting is "#i=d" with d = i mod 10. Nine four-character settings and forty-one
// five-character ones make 241 characters, below 255. So the extra "#51=1", at 246 characters, is
// refused for the count, not the length.
TEST(ParameterSettings, FiftyOnALineAndNoMore) {
    std::string fifty;
    for (int i = 1; i <= 50; ++i)
        fifty += "#" + std::to_string(i) + "=" + std::to_string(i % 10);
    ASSERT_LT(fifty.size(), 255u);
    InterpHarness h;
    ASSERT_EQ(h.line(fifty), RS274NGC_OK);
    // #49 gets 49 mod 10 = 9.
    EXPECT_EQ(h.interp._setup.parameters[49], 9.0);
    EXPECT_EQ(h.line(fifty + "#51=1"), NCE_COMMAND_TOO_LONG);
}

} // namespace
} // namespace sparvel::interp
