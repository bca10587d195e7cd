#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <vector>

using namespace sparvel;

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(Round, TiesGoToTheEvenInteger) {
    struct Case {
        double in;
        int64_t out;
    } cases[] = {
        {0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},     {-1.5, -2},
        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {1e15 + 0.5, 1000000000000000}};
    for (auto c : cases)
        EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Round, NonFiniteAndOutOfRangeNeverReachAnIntegerConversion) {
    EXPECT_EQ(Round(kNaN), 0);
    EXPECT_EQ(Round(kInf), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Round(-kInf), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(roundToInt32(kNaN), 0);
    EXPECT_EQ(roundToInt32(kInf), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(roundToInt32(-kInf), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(roundToInt32(3e9), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(roundToInt32(-3e9), std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(tryRoundToInt32(kNaN));
    EXPECT_FALSE(tryRoundToInt32(kInf));
    EXPECT_FALSE(tryRoundToInt32(2147483647.5)); // rounds to 2^31: outside
    EXPECT_EQ(tryRoundToInt32(-2147483648.4), std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(tryRoundSingle(kNaN));
}

// Step conversion reduces the product to single precision before rounding: a
// product that is a hair off .5 in double lands exactly on the tie in single
// precision and goes to the even step.
TEST(ToSteps, ProductIsReducedToSinglePrecisionBeforeTheTie) {
    struct Case {
        double value, resolution;
        int32_t steps;
    } cases[] = {
        {10.00125, 400, 4000},                                       // 4000.5 -> even 4000
        {2.00125, 400, 800},                                         // 800.5 -> even 800
        {2.00375, 400, 802},                                         // 801.5 -> even 802
        {-10.00125, 400, -4000}, {-2.00375, 400, -802}, {0.1, 3, 0}, // 0.3
        {1.0, 1000.0, 1000},     {-0.00124, 400, 0},                 // -0.496
    };
    for (auto c : cases)
        EXPECT_EQ(toSteps(c.value, c.resolution), c.steps) << c.value << " x " << c.resolution;
}

TEST(ToSteps, DoubleRoundingDiffersFromSingle) {
    // 0.30000001 x 5 = 1.50000005 in double (rounds to 2), but 1.5 in single (even: 2);
    // 0.49999999 x 5 = 2.49999995 in double (rounds to 2), 2.5 in single (even: 2);
    // 0.70000001 x 5 = 3.50000005 in double (4), 3.5 in single (4); and the telling one:
    // 0.50000001 x 5 = 2.50000005 in double would round to 3, single gives 2.5 -> 2.
    EXPECT_EQ(Round(0.50000001 * 5), 3);
    EXPECT_EQ(toSteps(0.50000001, 5), 2);
}

TEST(ToSteps, NonFiniteInputsSaturateInsteadOfUndefinedBehaviour) {
    EXPECT_EQ(toSteps(kNaN, 400), 0);
    EXPECT_EQ(toSteps(1.0, kInf), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(toSteps(-1e30, 400), std::numeric_limits<int32_t>::min());
}

TEST(SpindleAnalog, ScalesToEightBitsAndSaturatesAboveMaximum) {
    struct Case {
        double speed, max;
        int value;
    } cases[] = {{0, 24000, 0},       {24000, 24000, 255}, {12000, 24000, 128}, // 127.5 -> 128
                 {30000, 24000, 255}, {-5, 24000, 0},      {1000, 0, 0},        {kNaN, 24000, 0}};
    for (auto c : cases)
        EXPECT_EQ(spindleAnalogValue(c.speed, c.max), c.value) << c.speed << "/" << c.max;
}

TEST(Format, FixedAndThousandsUseThePointWhateverTheLocale) {
    // A locale with a decimal comma must not change any of our text.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    std::setlocale(LC_ALL, "it_IT.UTF-8");
    struct Case {
        double v;
        int decimals;
        const char* fixed;
        const char* thousands;
    } cases[] = {
        {1234.5, 2, "1234.50", "1,234.50"},
        {-1234567.891, 3, "-1234567.891", "-1,234,567.891"},
        {0.0005, 3, "0.001", "0.001"}, // 0.0005 is a hair above the tie in binary
        {999.9996, 3, "1000.000", "1,000.000"},
        {12, 0, "12", "12"},
        {100, 0, "100", "100"},
        {2.5, -3, "2", "2"}, // no decimals below zero; the tie goes to even
    };
    for (auto c : cases) {
        EXPECT_EQ(formatFixed(c.v, c.decimals), c.fixed);
        EXPECT_EQ(formatThousands(c.v, c.decimals), c.thousands);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Format, FixedTextIsWholeForTheLargestValuesAndLongestDecimals) {
    const std::string largest = formatFixed(-1.7976931348623157e308, 12);
    EXPECT_EQ(largest.size(), 1 + 309 + 1 + 12u);
    EXPECT_EQ(largest.substr(0, 6), "-17976");
    EXPECT_EQ(largest.substr(largest.size() - 13), ".000000000000");
    const std::string tiny = formatFixed(5e-324, 1000);
    EXPECT_EQ(tiny.size(), 2 + static_cast<size_t>(kMaxFixedDecimals));
    EXPECT_EQ(tiny.substr(0, 4), "0.00");
    EXPECT_NE(tiny.find_first_not_of("0.", 2), std::string::npos) << "the digits of 5e-324";
}

TEST(Format, AppendedNumbersFollowWhatIsAlreadyThere) {
    std::string line = "G1 X";
    appendFixed(line, -0.00004, 4); // rounds to a negative zero, as "%.4f" does
    line += " N";
    appendInteger(line, std::numeric_limits<int64_t>::min());
    line += ' ';
    appendFixed(line, std::numeric_limits<double>::quiet_NaN(), 4);
    EXPECT_EQ(line, "G1 X-0.0000 N-9223372036854775808 NAN");
}

TEST(Format, GeneralFormatOfTheSettingsFiles) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0.005, "0.005"},
        {8000, "8000"},
        {0.00001, "1E-5"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {-0.00001, "-1E-5"},
        {1.5e20, "1.5E20"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {-2.5, "-2.5"},
        {0, "0"},
        {100, "100"},
        {kNaN, "NAN"},
        {kInf, "INF"},
        {-kInf, "-INF"},
    };
    for (auto c : cases)
        EXPECT_EQ(formatGeneral(c.v), c.text) << c.text;
}

TEST(Parse, WholeTextNumbersOnly) {
    EXPECT_EQ(parseDouble("1.5"), 1.5);
    EXPECT_EQ(parseDouble("  -2.25 "), -2.25);
    EXPECT_EQ(parseDouble("+3"), 3.0);
    EXPECT_EQ(parseDouble("1E-5"), 1e-5);
    EXPECT_EQ(parseDouble(".5"), 0.5);
    for (const char* bad : {"", " ", "1,5", "1.5mm", "inf", "nan", "0x10", "--1", "+-1", "1e"})
        EXPECT_FALSE(parseDouble(bad)) << bad;
    EXPECT_EQ(parseInt(" 42"), 42);
    EXPECT_EQ(parseInt("-7"), -7);
    EXPECT_FALSE(parseInt("4.2"));
    EXPECT_FALSE(parseInt("99999999999999999999"));
    EXPECT_EQ(StrToFloatDef("x", 9.5), 9.5);
    EXPECT_EQ(StrToIntDef("", -1), -1);
}

// The steps of every move are rounded without the library; the result must be
// the library's to the last value, around ties, near 2^52 and beyond it.
TEST(Round, QuickRoundingAgreesWithTheLibrary) {
    const double p52 = 4503599627370496.0;
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  0.49999999999999994,
                                  -0.49999999999999994,
                                  p52 - 0.5,
                                  p52 - 1.5,
                                  p52,
                                  p52 + 1,
                                  2 * p52 + 2,
                                  -p52 + 0.5,
                                  -p52 - 1,
                                  1e300,
                                  -1e300,
                                  2147483647.5,
                                  -2147483648.5,
                                  2147483646.5,
                                  -2147483647.5};
    uint64_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0; // [0, 1)
        values.push_back((unit - 0.5) * std::ldexp(1.0, static_cast<int>(state % 64)));
        values.push_back(std::nearbyint(values.back()) + 0.5); // a tie
    }
    for (double v : values) {
        EXPECT_EQ(nearestEven(v), std::nearbyint(v)) << v;
        const double r = std::nearbyint(v);
        const bool fits = r >= -2147483648.0 && r <= 2147483647.0;
        const auto quick = tryRoundToInt32(v);
        ASSERT_EQ(quick.has_value(), fits) << v;
        if (fits) {
            EXPECT_EQ(*quick, static_cast<int32_t>(r)) << v;
        }
    }
}

namespace {
double nextFloatUp(float f) {
    return static_cast<double>(std::nextafter(f, INFINITY));
}
} // namespace

TEST(SameFloat, OnlyWhereNoValueWithinTheErrorCanRoundElsewhere) {
    const float one = 1.0f, three = 3.0f;
    const double halfwayUp = (1.0 + nextFloatUp(one)) / 2;            // 1 + 2^-24
    const double halfwayDown = (1.0 + std::nextafter(one, 0.0f)) / 2; // 1 - 2^-25
    const double threeUp = (3.0 + nextFloatUp(three)) / 2;            // 3 + 2^-23
    struct Case {
        double value, error;
        bool same;
    };
    const Case cases[] = {
        {1.0, 0x1p-30, true},
        {1.0, 0x1p-24, false}, // reaches the halfway point above
        {1.0, 0x1p-26, true},  // below 1 the gap is half as wide...
        {1.0, 0x1p-25, false}, // ...and this reaches its halfway point
        {-1.0, 0x1p-26, true}, // the same for negatives
        {-1.0, 0x1p-25, false},
        {halfwayUp, 0x1p-60, false},           // exactly halfway: ties may go either way
        {halfwayUp - 0x1p-40, 0x1p-41, true},  // clearly below halfway
        {halfwayUp - 0x1p-40, 0x1p-39, false}, // the error reaches past it
        {halfwayDown + 0x1p-45, 0x1p-46, true},
        {halfwayDown + 0x1p-45, 0x1p-44, false},
        {threeUp - 0x1p-30, 0x1p-31, true},
        {threeUp + 0x1p-30, 0x1p-31, true}, // rounds up to the next float, far from its halves
        {0.0, 0x1p-60, false},              // either side of zero are other floats
        {1e-40, 0x1p-200, true},            // subnormals round by the same rule
        {3.0e38, 1.0, true},                // far below the largest float
        {3.4028234e38, 0x1p104, false},     // may round to infinity
        {NAN, 0x1p-60, false},
        {INFINITY, 0x1p-60, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundsToSameFloat(c.value, c.error), c.same) << c.value << " " << c.error;
}
