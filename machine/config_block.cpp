/*
 * Turns a configuration snapshot into the board's configuration block. Per-axis values are scaled
 * by the axis resolution into steps, and other settings are truncated or mapped to bits and bytes.
 * Each conversion goes through a helper that throws ConfigRangeError naming the field, and the
 * axis where there is one. The block is zeroed first, so any field not assigned stays zero for
 * sameConfigBlock's byte comparison.
 */
#include "machine/config_block.h"

#include "platform/numbers.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace sparvel {

namespace {

// Every range check throws from here; axis -1 marks a field that is not per axis.
[[noreturn]] void outOfRange(const char* field, int axis = -1) {
    throw ConfigRangeError(field, axis);
}

// R(v) into a 32-bit field.
int32_t stepsField(double value, const char* field, int axis) {
    // When tryRoundSingle returns no value, the field is reported out of range for this axis.
    auto steps = tryRoundSingle(value);
    if (!steps)
        outOfRange(field, axis);
    return *steps;
}

// The value of a numeric field truncated toward zero, within [lo, hi].
int64_t truncatedField(double value, int64_t lo, int64_t hi, const char* field) {
    // NaN and infinities are rejected first, since comparisons with NaN are false and would let it
    // pass the bounds check.
    if (!std::isfinite(value))
        outOfRange(field);
    // Example: 12.9 becomes 12 and -3.7 becomes -3. Bounds apply after truncation, so 255.9 passes
    // a [0, 255] range.
    double t = std::trunc(value);
    if (t < static_cast<double>(lo) || t > static_cast<double>(hi))
        outOfRange(field);
    return static_cast<int64_t>(t);
}

uint8_t byteField(int64_t value, const char* field) {
    if (value < 0 || value > 255)
        outOfRange(field);
    return static_cast<uint8_t>(value);
}

// The bit of an output choice as a byte field; `none` when it has no output.
uint8_t outputBitField(int index, uint8_t none, const char* field) {
    // Item indices 0 and below mean no output and give the caller's `none` (0 or 255 below)
    // without error.
    if (index < 1)
        return none;
    if (index > 8) // the bit would not fit the byte
        outOfRange(field);
    // Example: index 3 gives 1 << 2 = 4.
    return static_cast<uint8_t>(outputChoiceBit(index));
}

// Integer division truncating toward zero (C++ division does).
uint8_t debounceField(int32_t filterValue, const char* field) {
    // The byte holds the filter value in quarters: 10 gives 2 and 1023 gives 255, while 1024 gives
    // 256 and throws.
    return byteField(filterValue / 4, field);
}

} // namespace

// The axis is appended in brackets only for per-axis fields, e.g. "MaxSpeed[2]".
ConfigRangeError::ConfigRangeError(std::string field, int axis)
    : std::range_error("configuration value out of range: " + field +
                       (axis >= 0 ? "[" + std::to_string(axis) + "]" : std::string())),
      field_(std::move(field)), axis_(axis) {}

uint32_t outputChoiceBit(int index) {
    // Indices past 32 would shift beyond the 32-bit width, so they give 0 like "None".
    if (index < 1 || index > 32)
        return 0;
    return uint32_t{1} << (index - 1);
}

TConfigData BuildConfigData(const ConfigSnapshot& config, uint8_t homeDelay) {
    TConfigData block;
    std::memset(&block, 0, sizeof block);

    for (int i = 0; i < kAxisCount; ++i) {
        const TAxis& axis = config.Axis[i];
        const double res = axis.resolution;
        // MaxVelocity is divided by 60 before scaling: 600 with resolution 200 gives 10 * 200 =
        // 2000.
        block.MaxSpeed[i] = stepsField(axis.MaxVelocity / 60 * res, "MaxSpeed", i);
        block.MaxAccel[i] = stepsField(axis.Acceleration * res, "MaxAccel", i);
        block.MaxLimits[i] = stepsField(axis.MaxLim * res, "MaxLimits", i);
        block.MinLimits[i] = stepsField(axis.MinLim * res, "MinLimits", i);
        block.AxisResolution[i] = static_cast<float>(res);
        block.HomeOffset[i] = stepsField(axis.HomeOffset * res, "HomeOffset", i);
        block.HomePosition[i] = stepsField(axis.HomePosition * res, "HomePosition", i);
        // Only the low byte of the rounded home velocity is kept, so 300 becomes 44 rather than
        // throwing.
        block.HomeVelocity[i] =
            static_cast<uint8_t>(stepsField(axis.HomeVelocity1, "HomeVelocity", i) & 0xFF);
        // The same HmVelDiv is written to every axis: checked against the int32 range, then cut to
        // its low byte.
        block.HomeVelocityRatio[i] = static_cast<uint8_t>(
            truncatedField(config.HmVelDiv, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max(), "HomeVelocityRatio") &
            0xFF);
        // Bit i is set for each axis whose home is not reversed; for example, axis 2 sets 0x04.
        if (!axis.ReverseHome)
            block.HomeDir |= static_cast<uint8_t>(1u << i);
        // Backlash must also fit the 16-bit field, so a rounded value outside 0..65535 throws for
        // that axis.
        int32_t lash = stepsField(axis.Backlash * res, "Backlash", i);
        if (lash < 0 || lash > 65535)
            outOfRange("Backlash", i);
        block.Backlash[i] = static_cast<uint16_t>(lash);
    }

    const auto speeds = ConfigSnapshot::jogSpeeds();
    const auto distances = ConfigSnapshot::jogDistances();
    for (int j = 0; j < 5; ++j) {
        block.JogVel[j] = static_cast<float>(config.*speeds[j]);
        block.JogDist[j] = static_cast<float>(config.*distances[j]);
    }

    block.DebounceI = debounceField(config.UserFilterValue, "DebounceI");
    block.DebounceH = debounceField(config.HomeFilterValue, "DebounceH");
    block.DebounceC = debounceField(config.CtrlFilterValue, "DebounceC");

    const auto& combo = config.OutBitsCombo;
    // The bits of the first four output choices are ORed; a choice with no output adds 0.
    block.SpindleBits = static_cast<uint8_t>(
        outputBitField(combo[0], 0, "SpindleBits") | outputBitField(combo[1], 0, "SpindleBits") |
        outputBitField(combo[2], 0, "SpindleBits") | outputBitField(combo[3], 0, "SpindleBits"));
    block.CtrlInDir = config.CtrlInOpt;
    block.HomeInDir = config.HomeOpt;
    block.HomeLim = config.HomeLImOpt;
    block.ModbusEnabled = config.EnableModbus ? 1 : 0;
    block.HomeDecel =
        byteField(truncatedField(config.HomeDecDist, 0, 255, "HomeDecel"), "HomeDecel");
    block.BacklashEnabled = config.EnableBacklash ? 1 : 0;
    block.UseADFOverride = config.UseADFOverride ? 1 : 0;
    block.KeypadBits = static_cast<uint8_t>(
        (config.EnableKeypadStart ? 1 : 0) | (config.EnableKeypadZero ? 2 : 0) |
        (config.EnableKeypadF1 ? 4 : 0) | (config.EnableKeypadF2 ? 8 : 0));
    // These two use 255 rather than 0 when the choice has no output.
    block.M3Bit = outputBitField(combo[0], 255, "M3Bit");
    block.M8bit = outputBitField(combo[3], 255, "M8bit");
    block.HomeDelay = homeDelay;
    // With F3/F5 start emulated, 128 is added, so the input must then be at most 127 or the byte
    // check throws.
    block.StartInputBit = byteField(
        int64_t{config.cbStartInput} + (config.EmulateF3F5Start ? 128 : 0), "StartInputBit");
    block.AccelOutput = outputBitField(config.accelOutputChoice(), 0, "AccelOutput");
    block.THCMaxVel =
        static_cast<int32_t>(truncatedField(config.THCZMaxVel, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max(), "THCMaxVel"));
    block.THCAccel = byteField(config.THCAccel, "THCAccel");
    return block;
}

bool sameConfigBlock(const TConfigData& a, const TConfigData& b) {
    return std::memcmp(&a, &b, sizeof(TConfigData)) == 0;
}

} // namespace sparvel
