/*
 * Checks the load and leave rules of the settings fields against listed cases. Loading a number
 * only rounds it to the field's decimals. Leaving a field clamps the value to its limits and
 * reports whether it did. Choices and track bars bring an out-of-range stored value back into
 * range as soon as it loads.
 */
#include "config/setting_fields.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(NumberField, LoadRoundsToTheFieldsDecimalsAndNeverClamps) {
    struct Case {
        NumberField field;
        double in;
        double out;
    };
    // The decimals each case pins are RadiusTolerance 3, SpindleStartTime 1, Contouring 0,
    // Resolution 7 and JogSpeed 2. The 5.0 lies above RadiusTolerance's upper limit of 0.1 from
    // the next test, yet it loads unchanged.
    const Case cases[] = {
        {fields::RadiusTolerance, 0.0123, 0.012}, // a hand-edited value, 3 decimals
        {fields::RadiusTolerance, 5.0, 5.0},      // out of range: kept until the field is left
        {fields::SpindleStartTime, 3.14159, 3.1},
        {fields::Contouring, 25.6, 26},
        {fields::Resolution, 400.123456789, 400.1234568},
        {fields::JogSpeed, -12.346, -12.35},
        {fields::HmVelDiv, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.field.load(c.in), c.out) << c.in;
}

TEST(NumberField, LeavingClampsToTheNearerLimitOnlyWhenLimited) {
    struct Case {
        NumberField field;
        double in;
        double out;
        bool clamped;
    };
    // RadiusTolerance's limits come out as 0.005 and 0.1, and TipSize's as 0 and 16. A value equal
    // to a limit is not counted as clamped.
    const Case cases[] = {
        {fields::RadiusTolerance, 0.001, 0.005, true},
        {fields::RadiusTolerance, 0.2, 0.1, true},
        {fields::RadiusTolerance, 0.05, 0.05, false},
        {fields::TipSize, 16, 16, false}, // the limit itself is inside
        {fields::TipSize, -1, 0, true},
        {fields::GridStep, -1e9, -1e9, false}, // 0..0 means no limit
    };
    for (const Case& c : cases) {
        NumberField::Left left = c.field.leave(c.in);
        EXPECT_DOUBLE_EQ(left.value, c.out) << c.in;
        EXPECT_EQ(left.clamped, c.clamped) << c.in;
    }
}

TEST(ChoiceAndTrackBar, OutOfRangeNeverSurvivesALoad) {
    EXPECT_EQ(fields::OutputChoice.load(8), 8);
    EXPECT_EQ(fields::OutputChoice.load(9), 0); // "None"
    EXPECT_EQ(fields::OutputChoice.load(-1), 0);
    EXPECT_EQ(fields::Language.load(3), 0);
    EXPECT_EQ(fields::InitialView.load(7), 1); // the setting's default
    // A track bar clamps to its limits, 5 and 20 here, where a choice such as InitialView falls
    // back to a set value instead.
    EXPECT_EQ(fields::ScanAccelOvr.load(100), 20);
    EXPECT_EQ(fields::ScanAccelOvr.load(0), 5);
    EXPECT_EQ(fields::THCAccel.load(50), 50);
}

} // namespace
} // namespace sparvel
