/*
 * Checks the axis profile state behind a configuration page: a velocity slider running from its
 * fastest speed at position 0 to its slowest at 300, an acceleration slider set by ramp time,
 * typed values that skip the slider bounds, and the chart's time span built from the ramp.
 */
#include "ui/config_window/axis_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sparvel {
namespace {

// With 3000 mm/min and 400 steps per mm the slider spans 18.75 to 12000 mm/min, so TrackFactor is
// (12000 - 18.75) / 300 = 39.9375 per position.
TEST(AxisProfileTest, VelocitySliderSpansTheStepRatesOfTheAxis) {
    AxisProfileState p(333, 3000, 400);
    EXPECT_DOUBLE_EQ(p.velocity().Min, 18.75);
    EXPECT_DOUBLE_EQ(p.velocity().Max, 12000);
    EXPECT_DOUBLE_EQ(p.velocity().TrackFactor, 39.9375);
    EXPECT_DOUBLE_EQ(p.TrackPosToVelocity(0), 12000);
    EXPECT_DOUBLE_EQ(p.TrackPosToVelocity(300), 18.75);
}

TEST(AxisProfileTest, InitClampsTheVelocityIntoTheSlider) {
    EXPECT_DOUBLE_EQ(AxisProfileState(333, 50000, 400).Velocity(), 12000);
    EXPECT_DOUBLE_EQ(AxisProfileState(333, 1, 400).Velocity(), 18.75);
    EXPECT_EQ(AxisProfileState(333, 50000, 400).VelocityToTrackPos(), 0);
}

TEST(AxisProfileTest, LabelsAndTimesOfAKnownProfile) {
    AxisProfileState p(333, 3000, 400);
    EXPECT_NEAR(p.accelTime(), 0.15015, 1e-5);
    EXPECT_EQ(p.accelDistanceText(), "3.754 mm");
    EXPECT_EQ(p.stepRateText(), "20000 step/s");
    EXPECT_NEAR(p.timeRange(), 3 * p.accelTime(), 1e-12);
    EXPECT_DOUBLE_EQ(p.velocity().MaxRange, 6000);
    const auto t = p.trapezoid();
    EXPECT_DOUBLE_EQ(t[0].velocity, 0);
    EXPECT_DOUBLE_EQ(t[1].time, p.accelTime());
    EXPECT_DOUBLE_EQ(t[2].time, p.timeRange() - p.accelTime());
    EXPECT_DOUBLE_EQ(t[3].time, p.timeRange());
    EXPECT_DOUBLE_EQ(t[3].velocity, 0);
}

// Position 0 gives a 4 s ramp, -50 gives 2 s and -300 gives 0.0625 s; the acceleration is then 50
// mm/s over that time.
TEST(AxisProfileTest, AccelerationSliderEnds) {
    struct Case {
        int pos;
        double seconds;
    };
    for (const Case c : {Case{-300, 0.0625}, Case{-50, 2}, Case{0, 4}}) {
        EXPECT_DOUBLE_EQ(AxisProfileState::GetAccelerationTime(c.pos), c.seconds) << c.pos;
    }
    AxisProfileState p(333, 3000, 400);
    p.AccelerationChange(-50);
    EXPECT_DOUBLE_EQ(p.Acceleration(), 3000.0 / 60 / 2);
    EXPECT_EQ(p.AccelerationToTrackPos(), -50);
    // The span grew so that twice the ramp fits in three quarters of it.
    EXPECT_GE(p.timeRange(), 2 * p.accelTime() / 0.75 - 1e-9);
}

// The velocity slider keeps the 1 s ramp: 12000 mm/min is 200 mm/s, so the acceleration becomes
// 200 and the span three ramps.
TEST(AxisProfileTest, VelocitySliderKeepsTheAccelerationTime) {
    AxisProfileState p(333, 3000, 400);
    p.AccelerationChange(-100); // 1 s
    p.VelocityChange(0, -100);
    EXPECT_DOUBLE_EQ(p.Velocity(), 12000);
    EXPECT_DOUBLE_EQ(p.accelTime(), 1);
    EXPECT_DOUBLE_EQ(p.Acceleration(), 200);
    EXPECT_DOUBLE_EQ(p.timeRange(), 3);
}

TEST(AxisProfileTest, TypedValuesOfZeroOrBelowAreRefused) {
    AxisProfileState p(333, 3000, 400);
    const double before = p.accelTime();
    for (double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(p.SetAcceleration(bad)) << bad;
        EXPECT_FALSE(p.SetVelocity(bad)) << bad;
    }
    EXPECT_DOUBLE_EQ(p.accelTime(), before);
    EXPECT_TRUE(std::isfinite(p.accelTime()));
}

// A typed 20000 passes the slider's 12000 top; the chart's speed range doubles it.
TEST(AxisProfileTest, TypedVelocityIsNotClampedAndResetsTheRanges) {
    AxisProfileState p(333, 3000, 400);
    ASSERT_TRUE(p.SetVelocity(20000));
    EXPECT_DOUBLE_EQ(p.Velocity(), 20000);
    EXPECT_DOUBLE_EQ(p.velocity().MaxRange, 40000);
    EXPECT_DOUBLE_EQ(p.timeRange(), 3 * p.accelTime());
    ASSERT_TRUE(p.SetAcceleration(1000));
    EXPECT_DOUBLE_EQ(p.accelTime(), 20000.0 / 60 / 1000);
}

// Zero acceleration and resolution fall back to 333 and 400, so the ramp stays 50 / 333 s.
TEST(AxisProfileTest, AZeroRecordNeverGivesAnEndlessRamp) {
    AxisProfileState p(0, 3000, 0);
    EXPECT_TRUE(std::isfinite(p.accelTime()));
    EXPECT_GT(p.accelTime(), 0);
    EXPECT_DOUBLE_EQ(p.resolution(), 400);
    EXPECT_DOUBLE_EQ(p.Acceleration(), 333);
}

} // namespace
} // namespace sparvel

namespace sparvel {
namespace {

// The two ramps fit in three quarters of the span at the 4 s end and fill at least a quarter at
// the 0.0625 s end.
TEST(AxisProfileTest, TheChartSpanHoldsTheRampsAtTheExtremes) {
    AxisProfileState p(333, 3000, 400);
    p.AccelerationChange(0);
    EXPECT_LE(2 * p.accelTime(), 0.75 * p.timeRange());
    p.AccelerationChange(-300);
    EXPECT_GE(2 * p.accelTime(), 0.25 * p.timeRange());
    ASSERT_TRUE(p.SetVelocity(p.maxTypedVelocity()));
    EXPECT_TRUE(std::isfinite(p.timeRange()));
    EXPECT_FALSE(p.SetVelocity(p.maxTypedVelocity() * 1.0001));
    EXPECT_FALSE(p.SetVelocity(1e300));
}

} // namespace
} // namespace sparvel
