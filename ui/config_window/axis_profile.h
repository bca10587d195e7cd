#pragma once
// The state of the axis velocity-profile editor, without its controls: the two
// sliders, the typed fields and the trapezoid they draw. The editor widget
// forwards each act of the operator here and shows what comes back.

#include <array>
#include <optional>
#include <string>

namespace sparvel {

struct TProfileValue {
    double Value = 0;
    double Min = 0;
    double Max = 0;
    double TrackFactor = 0; // value per slider step
    double MaxRange = 0;    // chart range
};

struct ProfilePoint {
    double time = 0;     // s
    double velocity = 0; // units/min
};

class AxisProfileState {
public:
    static constexpr double kMinStepRate = 125;   // steps/s at the slider's bottom
    static constexpr double kMaxStepRate = 80000; // steps/s at the slider's top
    static constexpr int kTrackSteps = 300;
    static constexpr int kAccelTrackMin = -300; // 0.0625 s
    static constexpr int kAccelTrackMax = 0;    // 4 s

    // Init: a resolution or acceleration of zero or below cannot give a time;
    // they take the factory values the profile reader uses for them.
    AxisProfileState(double acceleration, double velocity, double resolution);

    // The sliders moved.
    void AccelerationChange(int accelTrackPos);
    void VelocityChange(int velTrackPos, int accelTrackPos);
    // Typed values; false (and nothing changed) for zero, below, not a number,
    // or more than the board's step fields take at this resolution.
    bool SetAcceleration(double acceleration);
    bool SetVelocity(double velocity);
    // The largest values SetAcceleration and SetVelocity take.
    double maxTypedAcceleration() const;
    double maxTypedVelocity() const;

    double Velocity() const { return Vel.Value; }
    double Acceleration() const { return Acc.Value; }
    double accelTime() const { return AccelTime; }
    double timeRange() const { return TimeRange; }
    const TProfileValue& velocity() const { return Vel; }
    double resolution() const { return Resolution; }

    int VelocityToTrackPos() const;
    int AccelerationToTrackPos() const;
    double TrackPosToVelocity(int pos) const;
    static double GetAccelerationTime(int accelTrackPos);

    // The chart: the trapezoid and the mark at the end of the acceleration.
    std::array<ProfilePoint, 4> trapezoid() const;
    ProfilePoint mark() const { return {AccelTime, Vel.Value}; }
    // The time axis' ticks, about one per ramp as the chart's desired
    // increment, and their labels' decimals: enough to tell them apart.
    int timeTicks() const;
    int timeDecimals() const;
    // "20000 step/s" and "3.754 mm".
    std::string stepRateText() const;
    std::string accelDistanceText() const;

private:
    void CalcVelocityMinMax();
    void adaptTimeRange();
    void adaptVelocityRange();

    TProfileValue Acc;
    TProfileValue Vel;
    double Resolution = 0;
    double TimeRange = 0;
    double AccelTime = 0;
};

} // namespace sparvel
