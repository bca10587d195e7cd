// The controller object's overrides, spindle, outputs, readings and scan start.

#include "machine/controller_com.h"

#include "machine/config_block.h"
#include "platform/numbers.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <string>

namespace sparvel {

namespace {

// Entries of the output choices (OutBitsCombo) by function.
constexpr int kSpindleCW = 0;
constexpr int kSpindleCCW = 1;
constexpr int kMist = 2;
constexpr int kFlood = 3;
// Auxiliary outputs 1..8.
constexpr std::array<int, 8> kAux = {4, 5, 6, 7, 9, 10, 11, 12};

// The output bit of a choice index, kept to its low byte.
uint8_t outputByte(int index) {
    // Only the low 8 bits are kept, because MVSetOutputsI takes byte-wide values and masks; a bit
    // above 0xFF comes out as 0.
    return static_cast<uint8_t>(outputChoiceBit(index) & 0xFF);
}

} // namespace

// Short-circuiting decides which change flags are consulted. The feed flag is taken even when
// UseADFOverride is set, and then nothing is sent. The spindle flag is taken only when spindle is
// true.
void TControllerCom::ProcessOverride(bool spindle) {
    ++feedOverrideSends_;
    if (host_.takeOverrideChanged() && !config()->UseADFOverride) {
        BoardCall call(state_);
        board_.MVSetFeedOverride(static_cast<uint8_t>(host_.OverrideValue()), call.info());
    }
    ++feedOverrideSends_;
    if (spindle && host_.takeSOverrideChanged()) {
        BoardCall call(state_);
        board_.MVSetSpindleOverride(static_cast<uint8_t>(host_.SoverrideValue()), *call);
    }
}

// The change flag is consulted before the connection check. When connected, the DAC value from the
// current spindle speed and the spindle override go to the board within one BoardCall.
void TControllerCom::ProcSpindleOvr() {
    if (!host_.takeSOverrideChanged())
        return;
    if (!connected())
        return;
    const uint8_t dac = CalculateSpindleSpeed(static_cast<float>(host_.currentSpindleSpeed()));
    BoardCall call(state_);
    board_.MVSetDAC(dac, *call);
    board_.MVSetSpindleOverride(static_cast<uint8_t>(host_.SoverrideValue()), *call);
}

uint8_t TControllerCom::CalculateSpindleSpeed(float speed) const {
    // A negative speed gives 0 rather than the high byte values that cutting
    // its negative step count to 8 bits would give.
    return spindleAnalogValue(speed, config()->SpindleSpeedMax);
}

// The mask covers both direction outputs, so setting one direction also clears the other in the
// same call. For example, with CW on bit 0x01 and CCW on 0x02, the mask is 0x03 and turning CW on
// sends value 0x01.
void TControllerCom::SetSpindle(bool cw, bool ccw) {
    if (!connected())
        return;
    const auto config = this->config();
    const int cwIndex = config->OutBitsCombo[kSpindleCW];
    const int ccwIndex = config->OutBitsCombo[kSpindleCCW];
    // OR, not a sum: two functions on the same output must not add up to the
    // bit of another output.
    const uint8_t mask = static_cast<uint8_t>(outputByte(cwIndex) | outputByte(ccwIndex));
    if (!cw && !ccw) {
        // Neither direction maps to a bit, so turning off has nothing to clear and no board call
        // is made.
        if (mask == 0)
            return;
        BoardCall call(state_);
        board_.MVSetOutputsI(0, mask, call.info());
        return;
    }
    // Raising the flag makes ProcSpindleOvr send the speed and override before the direction
    // output is switched on.
    host_.raiseSOverrideChanged();
    ProcSpindleOvr();
    if (cw) {
        // A negative index means no output is assigned. The speed has already been sent, but no
        // output changes.
        if (cwIndex < 0)
            return;
        BoardCall call(state_);
        board_.MVSetOutputsI(outputByte(cwIndex), mask, call.info());
    } else {
        if (ccwIndex < 0)
            return;
        BoardCall call(state_);
        board_.MVSetOutputsI(outputByte(ccwIndex), mask, call.info());
    }
}

// The mask is the output's own bit, so only that output changes: its value is the bit to switch
// on, or 0 to switch off. A negative index means no output is assigned, and nothing is sent.
void TControllerCom::setOutput(int comboIndex, bool ison) {
    if (!connected())
        return;
    const int index = config()->OutBitsCombo[comboIndex];
    if (index < 0)
        return;
    const uint8_t bit = outputByte(index);
    BoardCall call(state_);
    board_.MVSetOutputsI(ison ? bit : 0, bit, call.info());
}

void TControllerCom::SetMist(bool ison) {
    setOutput(kMist, ison);
}

void TControllerCom::SetFlood(bool ison) {
    setOutput(kFlood, ison);
}

void TControllerCom::SetAux(int number, bool ison) {
    if (number < 1 || number > 8)
        return;
    // Aux numbers 1..8 map through kAux. Aux 5 uses kAux[4], which is choice 9. Numbers outside
    // 1..8 are ignored.
    setOutput(kAux[number - 1], ison);
}

// The output bits cached from the last board info are read, with no board call. An output without
// a bit always reads as off.
bool TControllerCom::outputIsOn(int comboIndex) const {
    const uint8_t bit = outputByte(config()->OutBitsCombo[comboIndex]);
    return bit != 0 && (state_.CInfo().outbits & bit) != 0;
}

bool TControllerCom::CWON() const {
    return outputIsOn(kSpindleCW);
}

bool TControllerCom::CCWON() const {
    return outputIsOn(kSpindleCCW);
}

bool TControllerCom::AuxOn(int number) const {
    if (number < 1 || number > 8)
        return false;
    return outputIsOn(kAux[number - 1]);
}

int32_t TControllerCom::Flood() const {
    return outputIsOn(kFlood) ? 1 : 0;
}

int32_t TControllerCom::Mist() const {
    return outputIsOn(kMist) ? 1 : 0;
}

int32_t TControllerCom::SpindleStatus() const {
    // CW is checked first, so it wins if both bits are set. The result is 2 for CW, 3 for CCW and
    // 1 for off.
    if (CWON())
        return 2;
    if (CCWON())
        return 3;
    return 1;
}

void TControllerCom::ReadInputs() {
    if (!connected())
        return;
    BoardCall call(state_);
    board_.MVReadInputs(call.info());
}

bool TControllerCom::ReadSpindleVal(uint8_t& dac, uint8_t& soverride) {
    if (!connected())
        return false;
    // The outputs change only when the read succeeds; on failure the caller keeps its previous
    // values.
    uint8_t readDac = dac, readOverride = soverride;
    BoardCall call(state_);
    if (!board_.MVGetSpindleValues(&readDac, &readOverride, call.info()))
        return false;
    dac = readDac;
    soverride = readOverride;
    return true;
}

bool TControllerCom::THCIsEnabled() const {
    return state_.CInfo().THCEnabled != 0;
}

void TControllerCom::SetTHC(bool ison) {
    if (!connected())
        return;
    BoardCall call(state_);
    board_.MVSetTHC(ison ? 1 : 0, *call);
}

bool TControllerCom::GetUpdatePosition() {
    BoardCall call(state_);
    // The result is false without a connection or an attached USB device; otherwise it is the
    // board call's own result.
    if (!connected() || !IsUSBAttached())
        return false;
    return board_.MVGetPosition(call.info());
}

namespace {

// The int64_t parameter holds any int32_t, so for the scan fields only a negative value can fail.
// For example, -5 throws range_error naming the field.
uint32_t unsignedField(int64_t value, const char* field) {
    if (value < 0 || value > std::numeric_limits<uint32_t>::max())
        throw std::range_error(std::string("scan value out of range: ") + field);
    return static_cast<uint32_t>(value);
}

} // namespace

void TControllerCom::Start3DScan(uint8_t scanaxis, int32_t approachvel, int32_t detachvel,
                                 int32_t origx, int32_t origy, int32_t origz, int32_t maxz,
                                 int32_t xstep, int32_t ystep, int32_t zstep45, int32_t xcount,
                                 int32_t ycount) {
    // A nonzero scanaxis swaps the axes: the C values come from Y and the R values from X. For
    // example, scanaxis 1 with xstep 10 and ystep 20 gives CStep 20 and RStep 10.
    const bool swap = scanaxis != 0;
    TScanConfig scan{};
    scan.scanAxis = scanaxis;
    scan.ApproachVelocity = unsignedField(approachvel, "ApproachVelocity");
    scan.DetachVelocity = unsignedField(detachvel, "DetachVelocity");
    scan.CStep = unsignedField(swap ? ystep : xstep, "CStep");
    scan.RStep = unsignedField(swap ? xstep : ystep, "RStep");
    scan.ZStep45 = unsignedField(zstep45, "ZStep45");
    scan.CCount = unsignedField(swap ? ycount : xcount, "CCount");
    scan.RCount = unsignedField(swap ? xcount : ycount, "RCount");
    scan.ScanOrigC = swap ? origy : origx;
    scan.ScanOrigR = swap ? origx : origy;
    scan.ScanOrigZ = origz;
    scan.MaxZ = maxz;
    // The acceleration override from the configuration must fit 0..65535. Every check runs before
    // ScanConfig, so a bad value throws before anything reaches the board.
    const int accel = config()->ScanAccelOvr;
    if (accel < 0 || accel > std::numeric_limits<uint16_t>::max())
        throw std::range_error("scan value out of range: AccelOVR");
    scan.AccelOVR = static_cast<uint16_t>(accel);

    ScanConfig(scan);
    if (!connected())
        return;
    BoardCall call(state_);
    board_.MVDo3DScan(call.info());
}

void TControllerCom::ScanConfig(const TScanConfig& config) {
    if (!connected())
        return;
    BoardCall call(state_);
    board_.MVScanConfig(config, call.info());
}

bool TControllerCom::ReadScanData() {
    if (!connected())
        return false;
    // The board fills a copy of the current points. The copy is stored back only when the read
    // succeeded, so a failed read leaves the previous points in place. The BoardCall ends before
    // the store.
    auto points = state_.ScanDataPoints.get();
    bool read;
    {
        BoardCall call(state_);
        read = board_.MVReadScanData(points.data(), 40, call.info());
    }
    if (read)
        state_.ScanDataPoints.set(points);
    return read;
}

} // namespace sparvel
