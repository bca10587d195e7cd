// The input LEDs: which bit lights which LED, the normally-closed masks and
// the disabled pictures.

#include "ui/panel/input_leds.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace sparvel {
namespace {

std::map<std::string, InputLed> byLabel(const std::vector<InputLed>& leds) {
    std::map<std::string, InputLed> m;
    for (const InputLed& led : leds)
        m.emplace(std::string(led.label), led);
    return m;
}

TEST(InputLeds, PositionsOfTheThreeColumns) {
    const auto leds = inputLeds({}, 0, 0, true);
    ASSERT_EQ(leds.size(), 18u);
    const auto m = byLabel(leds);
    struct Case {
        const char* label;
        int x, y;
    };
    for (const Case& c : {Case{"UI0", 34, 15}, Case{"UI7", 34, 183}, Case{"HMX", 100, 15},
                          Case{"HMC", 100, 135}, Case{"PAU", 160, 15}, Case{"LIM", 160, 87}}) {
        ASSERT_TRUE(m.count(c.label)) << c.label;
        EXPECT_EQ(m.at(c.label).x, c.x) << c.label;
        EXPECT_EQ(m.at(c.label).y, c.y) << c.label;
    }
}

TEST(InputLeds, BitsAndNormallyClosedMasks) {
    struct Case {
        InputBits bits;
        uint8_t homeOpt, ctrlOpt;
        std::vector<std::string> lit;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0, {}},
        {{0b10000001, 0, 0}, 0, 0, {"UI0", "UI7"}},
        {{0, 0b00010001, 0}, 0, 0, {"HMX", "HMB"}},
        {{0, 0b00000010, 0}, 0, 0, {"HMC"}},
        {{0, 0, 0b00111100}, 0, 0, {"PAU", "PRB", "EST", "LIM"}},
        // A normally-closed home switch that is open (bit clear) is active.
        {{0, 0, 0}, 0b00100000, 0, {"HMY"}},
        // A normally-closed emergency stop whose contact is closed is inactive.
        {{0, 0, 0b00010000}, 0, 0b00010000, {}},
        {{0, 0, 0}, 0, 0b00100000, {"LIM"}},
        // Bits without an LED light nothing.
        {{0, 0b00001100, 0b11000011}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lit;
        for (const InputLed& led : inputLeds(c.bits, c.homeOpt, c.ctrlOpt, true)) {
            EXPECT_TRUE(led.image == kLedOff || led.image == kLedOn);
            if (led.image == kLedOn)
                lit.emplace_back(led.label);
        }
        EXPECT_EQ(lit, c.lit);
    }
}

TEST(InputLeds, DisabledPicturesWithoutABoard) {
    for (const InputLed& led : inputLeds({0xFF, 0xFF, 0xFF}, 0xFF, 0, false)) {
        const int expected = led.x == 34 ? 8 : led.x == 100 ? 6 : 4;
        EXPECT_EQ(led.image, expected) << led.label;
    }
}

} // namespace
} // namespace sparvel
