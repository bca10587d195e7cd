#pragma once
// The board's inputs as LEDs on the configuration's inputs page: user inputs,
// home switches and control inputs, each drawn lit when the input is active.
// The normally-closed masks of the configuration make "lit" mean "active"
// whatever the wiring.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

// SmallLed picture numbers: 0 off, 1 on; the disabled pictures of the three
// columns when no board is connected.
inline constexpr int kLedOff = 0;
inline constexpr int kLedOn = 1;
inline constexpr int kLedDisabledUser = 8;
inline constexpr int kLedDisabledHome = 6;
inline constexpr int kLedDisabledControl = 4;

struct InputLed {
    std::string_view label; // "UI0" .. "LIM"
    int x = 0, y = 0;       // pixels of the LED paint box
    int image = kLedOff;
};

// The input bytes of the status record.
struct InputBits {
    uint8_t inbits = 0;
    uint8_t homebits = 0;
    uint8_t ctrlbits = 0;
};

// All 18 LEDs: the user inputs, then the home switches XOR HomeOpt, then the
// control inputs XOR CtrlInOpt; the disabled pictures when not connected.
std::vector<InputLed> inputLeds(const InputBits& bits, uint8_t HomeOpt, uint8_t CtrlInOpt,
                                bool connected);

// An analog input's raw 10-bit reading in volts (5 V full scale), "%.2fV".
std::string analogVolts(uint16_t raw);

} // namespace sparvel
