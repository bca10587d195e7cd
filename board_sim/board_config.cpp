/*
 * Builds the factory configuration and keeps the active and flash copies of it. A store with no
 * flash copy falls back to the factory block both when comparing and when reloading, so a flash
 * that was never written behaves exactly as if it held the factory block.
 */
#include "board_sim/board_config.h"

#include <cstring>

namespace sparvel::board {

namespace {
constexpr float kStepsPerUnit = 100.0f;
constexpr int32_t kMaxSpeedStepsPerS = 10000;  // 6000 mm/min
constexpr int32_t kMaxAccelStepsPerS2 = 50000; // 500 mm/s^2
constexpr int32_t kLinearTravelSteps = 100000; // 1000 mm each way
} // namespace

TConfigData factoryConfig() {
    TConfigData c;
    // Zeroed first so that padding bytes and every field not set below are equal in any two
    // factory blocks, since sameBytes compares raw bytes.
    std::memset(&c, 0, sizeof c);
    for (int i = 0; i < 6; ++i) {
        bool linear = i < 3;
        c.MaxSpeed[i] = kMaxSpeedStepsPerS;
        c.MaxAccel[i] = kMaxAccelStepsPerS2;
        // Rotary axes (index 3 and up) get a minimum equal to the maximum, which the machine code
        // treats as an axis without soft limits.
        c.MaxLimits[i] = linear ? kLinearTravelSteps : 0;
        c.MinLimits[i] = linear ? -kLinearTravelSteps : 0;
        c.AxisResolution[i] = kStepsPerUnit;
        c.HomeOffset[i] = 0;
        // Linear axes home at their maximum, 100000 steps, which is 1000 mm at 100 steps per unit.
        c.HomePosition[i] = linear ? kLinearTravelSteps : 0;
        c.HomeVelocity[i] = 50;
        c.HomeVelocityRatio[i] = 10;
    }
    const float jogVel[5] = {100, 500, 1000, 3000, 6000};
    const float jogDist[5] = {0.01f, 0.1f, 1, 10, 100};
    for (int i = 0; i < 5; ++i) {
        c.JogVel[i] = jogVel[i];
        c.JogDist[i] = jogDist[i];
    }
    c.HomeDir = 0x3F;
    c.M3Bit = 255;
    c.M8bit = 255;
    c.THCMaxVel = 10;
    c.THCAccel = 50;
    return c;
}

bool sameBytes(const TConfigData& a, const TConfigData& b) {
    return std::memcmp(&a, &b, sizeof(TConfigData)) == 0;
}

ConfigStore::ConfigStore(std::optional<TConfigData> flash)
    : active_(flash ? *flash : factoryConfig()), flash_(flash) {}

void ConfigStore::store(const TConfigData& config, bool inFlash) {
    active_ = config;
    if (inFlash)
        flash_ = config;
}

// A flash that was never written holds what the board was delivered with.
bool ConfigStore::matches() const {
    return sameBytes(active_, flash_ ? *flash_ : factoryConfig());
}

void ConfigStore::reloadFromFlash() {
    active_ = flash_ ? *flash_ : factoryConfig();
}

} // namespace sparvel::board
