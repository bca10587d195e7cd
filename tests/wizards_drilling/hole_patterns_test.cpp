// Hole positions of both wizards: serpentine order, row offsets, rotation,
// angles on a circle and arc, the single hole on an arc.

#include <gtest/gtest.h>

#include <cmath>

#include "wizards/drilling/hole_patterns.h"

namespace sparvel::drilling {
namespace {

void expectNear(const std::vector<HolePoint>& actual, const std::vector<HolePoint>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k) {
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-9) << "hole " << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-9) << "hole " << k;
    }
}

TEST(LinearHoles, RowsRunForwardAndBackInSerpentineOrder) {
    // 3 rows, 2 columns, steps 10 and 20 from (1, 2): (0,0) (1,0) (1,1) (0,1) (0,2) (1,2)
    // in column and row steps.
    const LinearGrid grid{
        .cx = 1, .cy = 2, .colIncrem = 10, .rowIncrem = 20, .colNumber = 2, .rowNumber = 3};
    expectNear(linearHoles(grid), {{1, 2}, {11, 2}, {11, 22}, {1, 22}, {1, 42}, {11, 42}});
}

TEST(LinearHoles, RowOffsetGrowsEveryRowOrAlternates) {
    struct Case {
        bool alternate;
        double offsets[4];
    };
    for (const Case& c : {Case{false, {0, 5, 10, 15}}, Case{true, {0, 5, 0, 5}}}) {
        const LinearGrid grid{.colIncrem = 10,
                              .rowIncrem = 10,
                              .rowOffset = 5,
                              .alternate = c.alternate,
                              .colNumber = 1,
                              .rowNumber = 4};
        const auto holes = linearHoles(grid);
        ASSERT_EQ(holes.size(), 4u);
        for (size_t row = 0; row < 4; ++row)
            EXPECT_DOUBLE_EQ(holes[row].x, c.offsets[row])
                << "row " << row << " alternate " << c.alternate;
    }
}

// 90 degrees puts the second column above the first hole, -90 below it: an
// angle below 0 turns the grid clockwise.
TEST(LinearHoles, TheAngleTurnsTheGridEitherWayAboutTheFirstHole) {
    struct Case {
        double angle;
        std::vector<HolePoint> holes;
    };
    const Case cases[] = {
        // Row 1 (back toward the first column) turns to the left of the first hole.
        {90, {{5, 7}, {5, 17}, {1, 17}, {1, 7}}},
        {-90, {{5, 7}, {5, -3}, {9, -3}, {9, 7}}},
        {-360, {{5, 7}, {15, 7}, {15, 11}, {5, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const LinearGrid grid{.cx = 5,
                              .cy = 7,
                              .colIncrem = 10,
                              .rowIncrem = 4,
                              .colNumber = 2,
                              .rowNumber = 2,
                              .angle = c.angle};
        expectNear(linearHoles(grid), c.holes);
    }
}

TEST(LinearHoles, AGridPastTheLimitGivesNoHoles) {
    const LinearGrid grid{.colNumber = 99999, .rowNumber = 99999};
    EXPECT_EQ(gridHoleCount(grid), int64_t{99999} * 99999);
    EXPECT_TRUE(linearHoles(grid).empty());
}

TEST(CircularHoles, AnglesOnTheFullCircleAndOnArcs) {
    struct Case {
        double a1, a2;
        int32_t n;
        std::vector<double> angles;
    };
    const Case cases[] = {
        {0, 0, 4, {0, 90, 180, 270}},
        {0, 360, 4, {0, 90, 180, 270}},
        {0, 90, 4, {0, 30, 60, 90}},
        {90, 0, 4, {90, 180, 270, 360}}, // counter-clockwise the long way
        {-90, 270, 2, {-90, 90}},        // the same angle: a full circle
        {350, 10, 3, {350, 360, 370}},   // across 0
        {30, 120, 1, {30}},              // one hole on an arc lies at a1, no division by 0
        {30, 30, 1, {30}},
    };
    for (const Case& c : cases) {
        const auto angles =
            circularHoleAngles({.diameter = 10, .a1 = c.a1, .a2 = c.a2, .holeCount = c.n});
        ASSERT_EQ(angles.size(), c.angles.size()) << c.a1 << " to " << c.a2;
        for (size_t k = 0; k < angles.size(); ++k)
            EXPECT_NEAR(angles[k], c.angles[k], 1e-4) << c.a1 << " to " << c.a2 << " hole " << k;
    }
}

TEST(CircularHoles, PositionsAboutTheCentre) {
    const auto holes =
        circularHoles({.cx = 10, .cy = -5, .diameter = 20, .a1 = 0, .a2 = 90, .holeCount = 1});
    expectNear(holes, {{20, -5}});
    for (double diameter : {20.0, -20.0})
        expectNear(circularHoles({.cx = 10, .cy = -5, .diameter = diameter, .holeCount = 4}),
                   {{20, -5}, {10, 5}, {0, -5}, {10, -15}});
    EXPECT_TRUE(isFullCircle(-180, 180));
    EXPECT_FALSE(isFullCircle(0, 90));
    EXPECT_DOUBLE_EQ(angleBetween(0, 0), 360);
    EXPECT_DOUBLE_EQ(angleBetween(270, -180), 270);
}

} // namespace
} // namespace sparvel::drilling
