#pragma once
// Small types of the program-wide machine state that do not depend on the
// controller library's records: connection and interpreter modes, the polling
// thread's step, run progress, homing sequences and a few constants.

#include "interpreter/interpreter_mode.h"

#include <array>
#include <cstdint>
#include <string>

namespace sparvel {

// Connection state of the board; only the connection handler changes it.
enum class TSparvelComm : uint8_t { ccNone = 0, ccNotConnected = 1, ccConnected = 2, ccLost = 3 };

// The step the polling thread is in, kept so that a frozen thread can be
// located from the log at shut-down.
enum class TUpdateStatus : uint8_t {
    usIdle = 0,
    usUpdateLed = 1,
    uscheckVersion = 2,
    usDoUpdateLed = 3,
    usDoUpdatePosition = 4,
    usCheckConnection = 5,
    usCheckUpdatePosition = 6,
};

// Progress of the running program.
struct TProgramProgress {
    int32_t Count = 0;          // command records of the running program
    int32_t CMDSent = 0;        // records sent to the board so far
    uint32_t LastGrUpdate = 0;  // tick count of the last progress-bar update
    uint32_t LastMsgUpdate = 0; // tick count of the last message update
};

// One group of a homing sequence: the axes homed together and how.
struct TSearchHomeInfo {
    std::array<int32_t, 6> Axis{};
    int32_t count = 0; // entries of Axis in use
    std::array<int32_t, 6> speed{};
    std::array<int32_t, 6> divider{};
    std::array<int32_t, 6> direction{};
};

// Device notifications of a USB plug and unplug.
inline constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

// The firmware version the program requires, as the board reports it.
inline constexpr char cver1 = '0';
inline constexpr char cver2 = '0';
inline constexpr char cver3 = '4';
inline constexpr char cver4 = '9';

// The required version as shown to the operator: "0.049".
inline std::string requiredFirmwareDisplay() {
    return std::string{cver1, '.', cver2, cver3, cver4};
}

} // namespace sparvel
