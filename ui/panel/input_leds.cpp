/*
 * Builds the 18 input LEDs from a fixed table of three columns. Each LED's picture is its bit in
 * the column's input byte, with the home and control bytes first XORed with their normally-closed
 * masks, or the column's disabled picture when no board is connected.
 */
#include "ui/panel/input_leds.h"

#include "platform/numbers.h"

#include <array>

namespace sparvel {

namespace {

constexpr std::array<int, 8> kRowY = {15, 39, 63, 87, 111, 135, 159, 183};

struct Column {
    int x;
    int disabledImage;
    std::vector<std::pair<std::string_view, int>> leds; // label, bit
};

const std::array<Column, 3>& columns() {
    static const std::array<Column, 3> c = {{
        {34,
         kLedDisabledUser,
         {{"UI0", 0},
          {"UI1", 1},
          {"UI2", 2},
          {"UI3", 3},
          {"UI4", 4},
          {"UI5", 5},
          {"UI6", 6},
          {"UI7", 7}}},
        {100,
         kLedDisabledHome,
         {{"HMX", 4}, {"HMY", 5}, {"HMZ", 6}, {"HMA", 7}, {"HMB", 0}, {"HMC", 1}}},
        {160, kLedDisabledControl, {{"PAU", 2}, {"PRB", 3}, {"EST", 4}, {"LIM", 5}}},
    }};
    return c;
}

} // namespace

std::vector<InputLed> inputLeds(const InputBits& bits, uint8_t HomeOpt, uint8_t CtrlInOpt,
                                bool connected) {
    // Example: homebits 0x10 with HomeOpt 0x10 gives 0, so HMX (bit 4) shows off; the user inputs
    // take no mask.
    const std::array<uint8_t, 3> sources = {bits.inbits,
                                            static_cast<uint8_t>(bits.homebits ^ HomeOpt),
                                            static_cast<uint8_t>(bits.ctrlbits ^ CtrlInOpt)};
    std::vector<InputLed> leds;
    for (std::size_t c = 0; c < columns().size(); ++c) {
        const Column& column = columns()[c];
        for (std::size_t row = 0; row < column.leds.size(); ++row) {
            const auto [label, bit] = column.leds[row];
            // The shifted bit is 0 or 1, which are kLedOff and kLedOn.
            const int image = connected ? (sources[c] >> bit) & 1 : column.disabledImage;
            leds.push_back({label, column.x, kRowY[row], image});
        }
    }
    return leds;
}

std::string analogVolts(uint16_t raw) {
    // Scales 0..1023 to 0..5 V: 512 gives 2.502, shown as "2.50V".
    return formatFixed(raw * 5.0 / 1023.0, 2) + "V";
}

} // namespace sparvel
