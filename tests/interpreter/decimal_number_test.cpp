#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "interpreter/decimal_number.h"

namespace sparvel::interp {
namespace {

// The text as strtod reads it, sign included; the C locale reads the point.
double expectedOf(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// Reads `text` (a sign first, if any) as the line reader does.
DecimalRead readText(const std::string& text, double& value, size_t& used) {
    const bool negative = !text.empty() && text[0] == '-';
    const bool sign = !text.empty() && (text[0] == '-' || text[0] == '+');
    const char* at = text.data() + (sign ? 1 : 0);
    const DecimalRead read = readDecimal(at, text.data() + text.size(), negative, value);
    used = static_cast<size_t>(at - text.data());
    return read;
}

void expectSameBits(const std::string& text) {
    double value = 0;
    size_t used = 0;
    ASSERT_EQ(readText(text, value, used), DecimalRead::ok) << text;
    ASSERT_EQ(used, text.size()) << text;
    ASSERT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expectedOf(text))) << text;
}

class DecimalNumber : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C"); }
};

TEST_F(DecimalNumber, HardCasesGiveTheNearestDouble) {
    const std::string cases[] = {
        // Zeros, signs and points at either end.
        "0", "-0", "+0", "0.", ".0", "-.0", "-0.000", "7.", ".5", "-.5", "000.250",
        // Not exact in binary; the classic rounding traps.
        "0.1", "0.2", "0.3", "2.675", "1.005", "0.1234567890123456789",
        // The edge of an exact whole part: 2^53, and 2^53 + 1 (a tie, to even),
        // + 3 (a tie, up to even).
        "9007199254740992", "9007199254740993", "9007199254740995", "-9007199254740993",
        "900719925474099.3", "0.9007199254740993",
        // 19 digits (the most the whole number holds), and 20 (it would wrap).
        "1234567890123456789", "9999999999999999999", "12345678901234567890",
        "18446744073709551615", "18446744073709551616", "0.0000000000000000001",
        "0.00000000000000000001", "00000000000000000001.5",
        // Exactly halfway between two doubles, and a hair either side.
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        "9007199254740993.0000000000000000000000000000000000001",
        // Decimals as CAM programs write them, long and short.
        "123.456", "-0.001", "99999.9999", "0.50000000000000005", "4503599627370496.5",
        "4503599627370497.5"};
    for (const std::string& text : cases)
        expectSameBits(text);
}

TEST_F(DecimalNumber, LongestLinesStillReadExactly) {
    // A program line holds up to 254 characters; a number may fill it.
    expectSameBits(std::string(254, '9'));
    expectSameBits("0." + std::string(251, '0') + "7");
    expectSameBits("1." + std::string(200, '0') + "1");
    expectSameBits(std::string(120, '3') + "." + std::string(120, '6'));
}

TEST_F(DecimalNumber, StopsWhereTheNumberEnds) {
    struct Case {
        std::string text;
        DecimalRead read;
        size_t used;
        double value;
    };
    const Case cases[] = {
        {"12x5", DecimalRead::ok, 2, 12.0},   {"1.2.3", DecimalRead::ok, 3, 1.2},
        {"-4.5y", DecimalRead::ok, 4, -4.5},  {"5.z", DecimalRead::ok, 2, 5.0},
        {".", DecimalRead::noDigits, 1, 0},   {"", DecimalRead::noDigits, 0, 0},
        {"-", DecimalRead::noDigits, 1, 0},   {"-x", DecimalRead::noDigits, 1, 0},
        {"..5", DecimalRead::noDigits, 1, 0}, {"+.", DecimalRead::noDigits, 2, 0},
    };
    for (const Case& c : cases) {
        double value = -99;
        size_t used = 0;
        EXPECT_EQ(readText(c.text, value, used), c.read) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        if (c.read == DecimalRead::ok)
            EXPECT_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -99) << c.text; // untouched
    }
    // The end given is respected even where the text goes on.
    const std::string text = "12345";
    const char* at = text.data();
    double value = 0;
    ASSERT_EQ(readDecimal(at, text.data() + 3, false, value), DecimalRead::ok);
    EXPECT_EQ(value, 123.0);
    EXPECT_EQ(at, text.data() + 3);
}

TEST_F(DecimalNumber, RandomTextsReadAsStrtodReadsThem) {
    std::mt19937_64 random(61);
    // Digits drawn mostly uniformly, sometimes as runs of 0 or 9 that put the
    // value next to a power of ten or a rounding boundary.
    auto digit = [&](int run) -> char {
        if (run == 1)
            return '0';
        if (run == 2)
            return '9';
        return static_cast<char>('0' + random() % 10);
    };
    for (int i = 0; i < 200000; ++i) {
        const int run = static_cast<int>(random() % 6);
        const int before = static_cast<int>(random() % (i % 5 == 0 ? 40 : 17));
        const int after = static_cast<int>(random() % (i % 7 == 0 ? 40 : 17));
        std::string text = random() % 2 ? "-" : "";
        for (int k = 0; k < before; ++k)
            text += digit(k == 0 ? 0 : run);
        if (after > 0 || random() % 3 == 0 || before == 0)
            text += '.';
        for (int k = 0; k < after; ++k)
            text += digit(k + 1 == after ? 0 : run);
        if (before + after == 0)
            text += '1';
        expectSameBits(text);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace sparvel::interp
