#pragma once
// The command record: one board command in motor steps, as the command generator
// builds it and the run queue and the SD program writer take it. A plain value,
// copied whole; its layout is fixed (120 bytes, natural alignment) so that it
// stays the record every part of the program agrees on.

#include <cstddef>
#include <cstdint>

namespace sparvel {

// A position in program units: millimetres for X, Y, Z, degrees for A, B, C.
struct TNCPosition {
    double x = 0, y = 0, z = 0, a = 0, b = 0, c = 0;
};

// A position in motor steps.
struct TIPosition {
    int32_t x = 0, y = 0, z = 0, a = 0, b = 0, c = 0;
};

// Commands the program handles itself rather than the board.
enum class TInternalCMD : uint8_t { ciNone = 0, ciWaitTool = 1 };

// The command codes.
enum class TCCommand : uint8_t {
    cmNone = 0,
    cmLinearF = 1,
    cmLinearT = 2,
    cmAcceleration = 3,
    cmHome = 4,
    cmSetPosition = 5,
    cmDelay = 6,
    cmToolSel = 7,
    cmFeed = 8,
    cmSetSpindleCW = 9,
    cmSetSpindleCCW = 10,
    cmSetSpindleOff = 11,
    cmPauseProg = 12,
    cmSetSpindleSpeed = 13,
    cmMistOn = 14,
    cmFloodOn = 15,
    cmMistOFF = 16,
    cmFloodOFF = 17,
    cmAuxON = 18,
    cmAuxOFF = 19,
    cmProbe = 20,
    cmReadProbe = 21,
    cmToolChange = 22,
    cmEndToolChange = 23,
    cmInternalCMD = 24,
    cmWaitInput = 25,
    cmUseToolOffset = 26,
    cmSetOrigin = 27,
    cmBacklashMove = 28,
    cmEnableTHC = 29,
};
inline constexpr int kCommandCodeCount = 30;

struct TSparvelCommand {
    int32_t speed = 0;    // steps/s of the main axis; homing speed; dwell ms; spindle S
    float fspeed = 0;     // not filled by the generator
    bool stop = false;    // come to rest at the end of this move
    int32_t lref = 0;     // source line that produced the record
    int32_t accel = 0;    // not filled by the generator
    uint8_t bits = 0;     // output, input or axis bits; 0/1 for cmEnableTHC
    uint8_t mask = 0;     // output or input mask
    uint8_t probedir = 0; // homing direction bits
    uint8_t maxis = 0;    // homing speed divider
    int32_t toolID = 0;   // tool number
    TInternalCMD ICmd = TInternalCMD::ciNone;
    double toolOffset = 0; // tool length offset of cmUseToolOffset
    TNCPosition Origin;    // origin offset in force (cmSetOrigin)
    int32_t CoSys = 0;     // coordinate system number (cmSetOrigin)
    TCCommand CMD = TCCommand::cmNone;
    uint8_t AxisFlags = 0; // axis flags of a rapid move, 0 for feed moves
    int32_t x = 0, y = 0, z = 0, a = 0, b = 0, c = 0; // target in steps (backlash: relative)
};
using PSparvelCommand = TSparvelCommand*;

static_assert(sizeof(bool) == 1);
static_assert(sizeof(TNCPosition) == 48);
static_assert(sizeof(TIPosition) == 24);
static_assert(sizeof(TSparvelCommand) == 120);
static_assert(offsetof(TSparvelCommand, speed) == 0);
static_assert(offsetof(TSparvelCommand, fspeed) == 4);
static_assert(offsetof(TSparvelCommand, stop) == 8);
static_assert(offsetof(TSparvelCommand, lref) == 12);
static_assert(offsetof(TSparvelCommand, accel) == 16);
static_assert(offsetof(TSparvelCommand, bits) == 20);
static_assert(offsetof(TSparvelCommand, mask) == 21);
static_assert(offsetof(TSparvelCommand, probedir) == 22);
static_assert(offsetof(TSparvelCommand, maxis) == 23);
static_assert(offsetof(TSparvelCommand, toolID) == 24);
static_assert(offsetof(TSparvelCommand, ICmd) == 28);
static_assert(offsetof(TSparvelCommand, toolOffset) == 32);
static_assert(offsetof(TSparvelCommand, Origin) == 40);
static_assert(offsetof(TSparvelCommand, CoSys) == 88);
static_assert(offsetof(TSparvelCommand, CMD) == 92);
static_assert(offsetof(TSparvelCommand, AxisFlags) == 93);
static_assert(offsetof(TSparvelCommand, x) == 96);
static_assert(offsetof(TSparvelCommand, c) == 116);

// The member name of a command code ("cmLinearF"), or "" for a value outside the list.
const char* commandName(TCCommand code);

} // namespace sparvel
