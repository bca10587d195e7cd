// The jog-distance list, how a typed distance is read and clamped, and how far a jog may go
// within the soft limits.

#include "config/typed_number.h"
#include "ui/panel/jog_distances.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

using enum TControllerStatus;

TEST(JogDistances, ListOfConfiguredAndOperatorDistances) {
    ConfigSnapshot config; // JD1..JD5: 0.1, 0.5, 1, 10, 100
    config.IniJogDistValues = {0.25, 3, 0, 7, 0};
    JogDistCombo list;
    list.InitDistCombo(config);
    // The operator's distances stop at the first empty place.
    EXPECT_EQ(list.items(), (std::vector<std::string>{"0.100", "0.500", "1.000", "10.000",
                                                      "100.000", "0.250", "3.000"}));
    EXPECT_EQ(list.FindByValue("10"), 3);
    EXPECT_EQ(list.FindByValue("3.0"), 6);
    EXPECT_EQ(list.FindByValue("2"), -1);
    EXPECT_EQ(list.FindByValue("."), -1);
}

TEST(JogDistances, OperatorDistancesFirstInFirstOut) {
    ConfigSnapshot config;
    JogDistCombo list;
    list.InitDistCombo(config);
    for (const char* d : {"0.3", "0.7", "1.2", "2.5", "4.0"})
        EXPECT_TRUE(list.AddJogDistance(d)) << d;
    EXPECT_EQ(list.UpdateJogDistValues(), (std::array<double, 5>{0.3, 0.7, 1.2, 2.5, 4.0}));
    EXPECT_TRUE(list.AddJogDistance("6.0")); // the list is full: 0.3 goes
    EXPECT_EQ(list.UpdateJogDistValues(), (std::array<double, 5>{0.7, 1.2, 2.5, 4.0, 6.0}));
    EXPECT_EQ(list.items().size(), 10u);
    EXPECT_EQ(list.items()[4], "100.000");
    EXPECT_FALSE(list.AddJogDistance("1.2")); // known already
    EXPECT_FALSE(list.AddJogDistance("10"));  // a configured distance
    EXPECT_EQ(list.UpdateJogDistValues(), (std::array<double, 5>{0.7, 1.2, 2.5, 4.0, 6.0}));

    // Only numbers above 0 are distances: a 0 would be read back as the end
    // of the list and lose the distances after it.
    for (const char* notADistance : {"0", "0.000", ".", ""})
        EXPECT_FALSE(list.AddJogDistance(notADistance)) << notADistance;
    EXPECT_EQ(list.UpdateJogDistValues(), (std::array<double, 5>{0.7, 1.2, 2.5, 4.0, 6.0}));

    // Saved and loaded again, the same five come back.
    config.IniJogDistValues = list.UpdateJogDistValues();
    JogDistCombo again;
    again.InitDistCombo(config);
    EXPECT_EQ(again.UpdateJogDistValues(), config.IniJogDistValues);
}

// A distance is read by the rule of every typed number, and taken only when
// it is one the list could show, above 0 and within the maximum.
TEST(JogDistances, ATypedDistanceIsTakenByTheTypedNumberRule) {
    EXPECT_EQ(jogDistanceValue("2,5"), 2.5);
    EXPECT_EQ(jogDistanceValue("2.500"), 2.5);
    EXPECT_EQ(jogDistanceValue("2.5.1"), std::nullopt);
    EXPECT_EQ(jogDistanceValue("1 000"), std::nullopt);
    const NumberField field = jogDistanceField(50);
    struct Case {
        const char* text;
        TypedRefusal refusal;
    };
    const Case cases[] = {
        {"0,25", TypedRefusal::None},        {"50", TypedRefusal::None},
        {"0.001", TypedRefusal::None},       {"0", TypedRefusal::OutOfRange},
        {"-4,5", TypedRefusal::OutOfRange},  {"50.5", TypedRefusal::OutOfRange},
        {"1.0005", TypedRefusal::TooManyDecimals}, {".", TypedRefusal::NotANumber},
        {"", TypedRefusal::Empty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takeTyped(c.text, field).refusal, c.refusal) << c.text;
}

// Only an emptied box shows a number of its own; a distance over the maximum
// stands as typed, for the jog to refuse.
TEST(JogDistances, OnlyAnEmptyDistanceIsReplaced) {
    EXPECT_EQ(ComboChange(""), "0.000");
    for (const char* stands : {"75", "50.0001", "50", "0.5", "."})
        EXPECT_EQ(ComboChange(stands), std::nullopt) << stands;
}

ConfigSnapshot limitedX() {
    ConfigSnapshot c;
    c.Axis[0].resolution = 100;
    c.Axis[0].MinLim = -10;
    c.Axis[0].MaxLim = 100;
    c.Axis[1].resolution = 80;
    c.Axis[1].MinLim = c.Axis[1].MaxLim = 0; // no soft limits
    return c;
}

TEST(JogDistances, ContinuousJogRunsToTheSoftLimitAheadAndNeverBackwards) {
    const ConfigSnapshot config = limitedX();
    struct Case {
        int axis, dir;
        int32_t x, y;
        int32_t steps;
    };
    const Case cases[] = {
        {0, 1, 5000, 0, 5000},     // 50 mm to the upper limit
        {0, -1, 5000, 0, -6000},   // 60 mm to the lower limit
        {0, 1, 10000, 0, 0},       // standing on the limit
        {0, 1, 10500, 0, 0},       // beyond the upper limit: no jog, not back
        {0, -1, 10500, 0, -11500}, // back inside is allowed
        {0, -1, -1200, 0, 0},      // beyond the lower limit
        {0, 1, -1200, 0, 11200},   {1, 1, 0, 999999, 1000000}, // no soft limits
        {1, -1, 0, 5, -1000000},   {6, 1, 0, 0, 0},            // no such axis
    };
    for (const Case& c : cases) {
        TPosition p{};
        p.x = c.x;
        p.y = c.y;
        EXPECT_EQ(GetJogDistance(c.axis, c.dir, p, config), c.steps)
            << c.axis << " " << c.dir << " " << c.x;
    }
}

TEST(JogDistances, DistanceJogWithinTheSoftLimits) {
    ConfigSnapshot config = limitedX();
    TPosition p{};
    p.x = 9500; // 95 mm
    EXPECT_FALSE(CheckJogDist(0, 1, 10, p, csIdle, config));
    EXPECT_TRUE(CheckJogDist(0, 1, 10, p, csLimit, config)); // moving off a limit switch
    EXPECT_TRUE(CheckJogDist(0, 1, 5, p, csIdle, config));   // exactly to the limit
    EXPECT_TRUE(CheckJogDist(0, -1, 105, p, csIdle, config));
    EXPECT_FALSE(CheckJogDist(0, -1, 105.5, p, csIdle, config));
    EXPECT_TRUE(CheckJogDist(1, 1, 1e6, p, csIdle, config)); // no soft limits
}

} // namespace
} // namespace sparvel
