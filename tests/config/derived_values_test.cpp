/*
 * Checks the fields that a ConfigSnapshot derives from its stored settings: the input option bit
 * masks, the acceleration output's combo choice, the filter steps, the rotation check boxes, the
 * analog input text and the tool line colours. Each test sets stored values, calls one helper and
 * compares the derived fields it fills.
 */
#include "config/config_snapshot.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(DerivedValues, InputOptionBitsFollowTheContactTypesAndLimitBoxes) {
    ConfigSnapshot s;
    s.HomeXLim = s.HomeYLim = s.HomeZLim = false;
    GetInOptions(s);
    EXPECT_EQ(s.CtrlInOpt, 0);
    EXPECT_EQ(s.HomeOpt, 0);
    EXPECT_EQ(s.HomeLImOpt, 0);

    s.PauseIT = s.ProbeIT = s.EStopIT = s.LIMITIT = 1;
    s.HomeXIT = s.HomeYIT = s.HomeZIT = s.HomeAIT = s.HomeBIT = s.HomeCIT = 1;
    s.HomeXLim = s.HomeCLim = true;
    GetInOptions(s);
    // With all four control inputs set, the mask is 4+8+16+32; the e-stop input alone, further
    // down, gives 16.
    EXPECT_EQ(s.CtrlInOpt, 4 + 8 + 16 + 32);
    EXPECT_EQ(s.HomeOpt, 16 + 32 + 64 + 128 + 1 + 2);
    // Only the X and C limit boxes are on, and they give 16 and 2.
    EXPECT_EQ(s.HomeLImOpt, 16 + 2);

    // A fresh snapshot brings back the factory limit boxes, so HomeLImOpt is not 0 here.
    s = ConfigSnapshot();
    s.EStopIT = 1;
    s.HomeBIT = 1;
    GetInOptions(s);
    EXPECT_EQ(s.CtrlInOpt, 16);
    EXPECT_EQ(s.HomeOpt, 1);
    EXPECT_EQ(s.HomeLImOpt, 16 + 32 + 64); // factory: X, Y, Z switches are limits
}

TEST(DerivedValues, AccelerationOutputLandsInBothFieldsAfterASave) {
    ConfigSnapshot s;
    s.OutputBits[8] = 5;
    s.AccelOutputBit = 2;
    // The combo choice is the output number plus one, so output 2 shows as choice 3.
    SetupOutputBits(s);
    // The control shows the acceleration output, entry 8 keeps its own value.
    EXPECT_EQ(s.accelOutputChoice(), 3);
    EXPECT_EQ(s.OutputBits[8], 5);
    EXPECT_EQ(s.outputOf(0), 0);

    s.OutBitsCombo[8] = 7; // the operator picks output 6
    GetOutputBits(s);
    // GetOutputBits turns choice 7 back into output 6 and stores it in both the acceleration field
    // and entry 8.
    EXPECT_EQ(s.AccelOutputBit, 6);
    EXPECT_EQ(s.OutputBits[8], 6);
}

TEST(DerivedValues, FilterValuesShowTheLowerStep) {
    ConfigSnapshot s;
    s.HomeFilterValue = 10;
    s.CtrlFilterValue = 60;
    s.UserFilterValue = 1000; // beyond the list: the factory step
    GetFilterValues(s);
    // 10 lies between two steps and takes the lower one, 2, which writes back as 8; 60 is exactly
    // step 15 and writes back unchanged.
    EXPECT_EQ(s.homeFilterStep, 2);
    EXPECT_EQ(s.controlFilterStep, 15);
    EXPECT_EQ(s.userFilterStep, 12);
    SetFilterValues(s);
    EXPECT_EQ(s.HomeFilterValue, 8);
    EXPECT_EQ(s.CtrlFilterValue, 60);
    EXPECT_EQ(s.UserFilterValue, 48);
}

// Index 1 stands for B and index 2 for C; a box is on exactly when its rotation field is -1.
TEST(DerivedValues, RotationBoxesMirrorTheRotationFields) {
    ConfigSnapshot s;
    s.BAxisRotation = -1;
    SetRotationBoxes(s);
    EXPECT_FALSE(s.invertRotationA);
    EXPECT_TRUE(s.invertRotationB);
    SetRotationInverted(s, 2, true);
    EXPECT_EQ(s.CAxisRotation, -1);
    SetRotationInverted(s, 1, false);
    EXPECT_EQ(s.BAxisRotation, 1);
    EXPECT_FALSE(s.invertRotationB);
}

TEST(DerivedValues, AnalogTextAndLineColours) {
    EXPECT_EQ(analogInputText(0), "0.00V");
    // Readings are shown in volts with two decimals over a 0 to 5 V span.
    EXPECT_EQ(analogInputText(512), "2.50V");
    EXPECT_EQ(analogInputText(1023), "5.00V");

    ConfigSnapshot s;
    EXPECT_EQ(s.GetLineColor(2), 16711680); // tool 2's factory blue
    EXPECT_EQ(s.GetLineColor(8), RGBToInt(128, 0, 0));
    // Tool numbers 0 and 9 both get 255.
    EXPECT_EQ(s.GetLineColor(0), 255);
    EXPECT_EQ(s.GetLineColor(9), 255);
}

} // namespace
} // namespace sparvel
