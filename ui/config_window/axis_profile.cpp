#include "ui/config_window/axis_profile.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>

namespace sparvel {

namespace {

constexpr double kFactoryResolution = 400;
constexpr double kFactoryAcceleration = 333;

// Ranges are scaled by three at a time; this many steps cover any typed value.
constexpr int kMaxSteps = 1000;

// The board keeps an axis' speed and acceleration in steps as 32-bit fields,
// reduced to single precision first: this is the largest such value below 2^31.
constexpr double kLargestSteps = 2147483520.0;

// A typed value so large that twice it overflows would leave no chart range.
bool usable(double v) {
    return std::isfinite(v) && v > 0 && v < 1e100;
}

} // namespace

AxisProfileState::AxisProfileState(double acceleration, double velocity, double resolution) {
    Acc.Value = usable(acceleration) ? acceleration : kFactoryAcceleration;
    Resolution = usable(resolution) ? resolution : kFactoryResolution;
    CalcVelocityMinMax();
    Vel.Value = std::clamp(std::isfinite(velocity) ? velocity : Vel.Min, Vel.Min, Vel.Max);
    AccelTime = Vel.Value / 60 / Acc.Value;
    Vel.MaxRange = 2 * Vel.Value;
    TimeRange = 3 * AccelTime;
}

void AxisProfileState::CalcVelocityMinMax() {
    Vel.Min = kMinStepRate / Resolution * 60;
    Vel.Max = kMaxStepRate / Resolution * 60;
    Vel.TrackFactor = (Vel.Max - Vel.Min) / kTrackSteps;
}

double AxisProfileState::TrackPosToVelocity(int pos) const {
    return (kTrackSteps - pos) * Vel.TrackFactor + Vel.Min;
}

int AxisProfileState::VelocityToTrackPos() const {
    return kTrackSteps - roundToInt32((Vel.Value - Vel.Min) / Vel.TrackFactor);
}

double AxisProfileState::GetAccelerationTime(int accelTrackPos) {
    return 4 * std::exp2(accelTrackPos / 50.0);
}

int AxisProfileState::AccelerationToTrackPos() const {
    return roundToInt32(50 * std::log2(AccelTime / 4));
}

// One step of three is not always enough: a slider dragged from one end to
// the other would leave the ramp longer than the chart, drawn running back in
// time. The steps repeat until the ramps take a quarter to three quarters.
void AxisProfileState::adaptTimeRange() {
    for (int i = 0; i < kMaxSteps && 2 * AccelTime > 0.75 * TimeRange; ++i) {
        TimeRange *= 3;
    }
    for (int i = 0; i < kMaxSteps && 2 * AccelTime < 0.25 * TimeRange; ++i) {
        TimeRange /= 3;
    }
}

void AxisProfileState::adaptVelocityRange() {
    for (int i = 0; i < kMaxSteps && Vel.Value > 0.75 * Vel.MaxRange; ++i) {
        Vel.MaxRange *= 3;
    }
    for (int i = 0; i < kMaxSteps && Vel.Value < 0.25 * Vel.MaxRange; ++i) {
        Vel.MaxRange /= 3;
    }
}

void AxisProfileState::AccelerationChange(int accelTrackPos) {
    AccelTime = GetAccelerationTime(accelTrackPos);
    Acc.Value = Vel.Value / 60 / AccelTime;
    adaptTimeRange();
}

void AxisProfileState::VelocityChange(int velTrackPos, int accelTrackPos) {
    Vel.Value = TrackPosToVelocity(velTrackPos);
    adaptVelocityRange();
    AccelTime = GetAccelerationTime(accelTrackPos);
    Acc.Value = Vel.Value / 60 / AccelTime;
    TimeRange = 3 * AccelTime;
}

double AxisProfileState::maxTypedAcceleration() const {
    return kLargestSteps / Resolution;
}

double AxisProfileState::maxTypedVelocity() const {
    return kLargestSteps / Resolution * 60;
}

bool AxisProfileState::SetAcceleration(double acceleration) {
    if (!usable(acceleration) || acceleration > maxTypedAcceleration()) {
        return false;
    }
    Acc.Value = acceleration;
    AccelTime = Vel.Value / 60 / Acc.Value;
    adaptTimeRange();
    return true;
}

bool AxisProfileState::SetVelocity(double velocity) {
    if (!usable(velocity) || velocity > maxTypedVelocity()) {
        return false;
    }
    Vel.Value = velocity;
    AccelTime = Vel.Value / 60 / Acc.Value;
    Vel.MaxRange = 2 * Vel.Value;
    TimeRange = 3 * AccelTime;
    return true;
}

std::array<ProfilePoint, 4> AxisProfileState::trapezoid() const {
    return {{{0, 0}, {AccelTime, Vel.Value}, {TimeRange - AccelTime, Vel.Value}, {TimeRange, 0}}};
}

namespace {

// Decimals that tell ticks `step` apart: three at least, as for ramps of a
// tenth of a second; a steep ramp lasts microseconds and would show 0.000.
int decimalsFor(double step) {
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 3, 9);
}

} // namespace

int AxisProfileState::timeTicks() const {
    const int ticks = std::clamp(static_cast<int>(TimeRange / AccelTime) + 1, 2, 12);
    // Longer labels need room: fewer of them.
    if (decimalsFor(TimeRange / (ticks - 1)) > 3) {
        return std::min(ticks, 5);
    }
    return ticks;
}

int AxisProfileState::timeDecimals() const {
    return decimalsFor(TimeRange / (timeTicks() - 1));
}

std::string AxisProfileState::stepRateText() const {
    return formatFixed(Resolution * Vel.Value / 60, 0) + " step/s";
}

std::string AxisProfileState::accelDistanceText() const {
    return formatFixed(AccelTime * AccelTime * Acc.Value / 2, 3) + " mm";
}

} // namespace sparvel
