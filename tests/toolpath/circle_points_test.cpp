// Points of a circle turned step by step must land on the floats the library's
// cosine and sine of every angle give, whatever the circle.

#include "platform/numbers.h"
#include "toolpath/circle_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace sparvel::testing {
namespace {

// The two ways arcs turn their summed angle into radians: the drawn arc's and
// the cut arc's.
double drawnRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
double cutRadians(double degrees) {
    return degrees * kDegToRad;
}

struct Circle {
    double c1, c2, radius, off1, off2;
    bool offset;
    double startDegrees, stepDegrees;
    int points;
    bool cut; // the cut arc's radians and single-precision start direction
};

// Every point against the library's, as the arc summed its angle.
void expectLibraryPoints(CircleCosSinMemo& memo, const Circle& c) {
    double from1 = c.radius * std::cos(c.startDegrees * kDegToRad);
    double from2 = c.radius * std::sin(c.startDegrees * kDegToRad);
    if (c.cut) { // the cut arc measures its start from float differences
        from1 = static_cast<float>(from1);
        from2 = static_cast<float>(from2);
    }
    const double start = c.cut ? std::atan2(from2, from1) / kDegToRad
                               : std::atan2(from2, from1) * 180.0 / std::numbers::pi;
    auto radians = [&](double degrees) {
        return c.cut ? cutRadians(degrees) : drawnRadians(degrees);
    };
    CirclePoints points(memo, radians(c.stepDegrees), c.c1, c.c2, c.radius, from1, from2, c.offset,
                        c.off1, c.off2);
    double angle = start;
    for (int i = 1; i <= c.points; ++i) {
        angle += c.stepDegrees;
        const double rad = radians(angle);
        double first = c.c1 + c.radius * std::cos(rad), second = c.c2 + c.radius * std::sin(rad);
        if (c.offset)
            first += c.off1, second += c.off2;
        const auto [turned1, turned2] = points.next(angle, rad);
        ASSERT_EQ(static_cast<float>(turned1), static_cast<float>(first)) << i;
        ASSERT_EQ(static_cast<float>(turned2), static_cast<float>(second)) << i;
    }
}

// A circle of a radius 10^lowest to 10^(lowest + decades) about a centre up
// to 10^centreDecades out, cut (k even) or drawn, with an offset (every
// fourth), from a random start; its step and points are the caller's.
Circle randomCircle(std::mt19937_64& random, int k, double lowest, double decades,
                    double centreDecades) {
    std::uniform_real_distribution<double> unit(0, 1);
    Circle c;
    c.cut = k % 2 == 0;
    c.radius = std::pow(10.0, lowest + decades * unit(random));
    c.c1 = (unit(random) - 0.5) * std::pow(10.0, centreDecades * unit(random));
    c.c2 = (unit(random) - 0.5) * std::pow(10.0, centreDecades * unit(random));
    if (c.cut) { // the cut arc's centre is a float
        c.c1 = static_cast<float>(c.c1);
        c.c2 = static_cast<float>(c.c2);
    }
    c.offset = !c.cut && k % 4 == 1;
    c.off1 = c.offset ? (unit(random) - 0.5) * 100 : 0;
    c.off2 = c.offset ? (unit(random) - 0.5) * 100 : 0;
    c.startDegrees = 360 * unit(random);
    return c;
}

TEST(CirclePoints, RandomCirclesLandOnTheLibrarysFloats) {
    std::mt19937_64 random(4711);
    std::uniform_real_distribution<double> unit(0, 1);
    CircleCosSinMemo memo;
    for (int k = 0; k < 4000; ++k) {
        SCOPED_TRACE(k);
        Circle c = randomCircle(random, k, -3, 6, 4);
        const int points = 1 + static_cast<int>(unit(random) * 80);
        c.stepDegrees = (unit(random) < 0.5 ? -1 : 1) * 360 * unit(random) / points;
        c.points = points;
        expectLibraryPoints(memo, c);
    }
}

TEST(CirclePoints, StepsAHairApartLandOnTheLibrarysFloats) {
    // Arcs of a few sizes in turn, clockwise or not, whose steps differ by a
    // hair from arc to arc (ends rounded to floats) or by more: the pair of
    // a step near one taken before is turned from that one, every point still
    // the library's.
    std::mt19937_64 random(8128);
    std::uniform_real_distribution<double> unit(0, 1);
    const double sizes[] = {45, 22.5, 18, 180.0 / 13, 180.0 / 14, 3, 0.5};
    CircleCosSinMemo memo;
    for (int k = 0; k < 6000; ++k) {
        SCOPED_TRACE(k);
        Circle c = randomCircle(random, k, -2, 4, 3);
        // Mostly within 2^-14 radians of the size, now and then beyond it.
        const double hair = std::pow(10.0, -12 + 10 * unit(random));
        const double size = sizes[k % 7] * (1 + (unit(random) - 0.5) * hair);
        c.stepDegrees = (unit(random) < 0.5 ? -1 : 1) * size;
        c.points = 1 + static_cast<int>(unit(random) * 31);
        expectLibraryPoints(memo, c);
    }
}

TEST(CirclePoints, QuarterAnglesAndRepeatedStepsAreTheLibrarysToo) {
    // Arcs from and to quarter angles, where a coordinate passes through zero
    // and the library's value is taken (and kept), over and over; a centre
    // off zero by a hair, as centres from a radius are; long arcs that take
    // the library's pair afresh now and then; a step of zero.
    CircleCosSinMemo memo;
    const Circle circles[] = {
        {1, 6.123233995736766e-17, 1, 0, 0, false, 180, -22.5, 8, false},
        {1, -6.123233995736766e-17, 1, 0, 0, false, 360, -22.5, 8, false},
        {1, 0, 1, 0, 0, false, 180, -45, 4, true},
        {0, 0, 50, 0, 0, false, 0, 3, 120, false},
        {-20, 7.5, 0.25, 10, -10, true, 90, -11.25, 64, false},
        {0, 0, 3, 0, 0, false, 270, 90, 9, true},
        {5, 5, 2, 0, 0, false, 45, 0, 3, false},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Circle& c : circles) {
            SCOPED_TRACE(c.startDegrees);
            expectLibraryPoints(memo, c);
        }
    }
}

TEST(CirclePoints, AStartWithoutDirectionOrAHugeCircleTakesTheLibrarysPairs) {
    // A start at the centre gives no direction: the first pair is the
    // library's. A circle where a sum could overflow is never turned.
    CircleCosSinMemo memo;
    struct Case {
        Circle c;
        bool everyPairTheLibrarys;
    };
    for (const Case& k : {Case{{0, 0, 2, 0, 0, false, 0, 30, 5, false}, false},
                          Case{{1e305, -1e305, 1e304, 0, 0, false, 10, 20, 5, false}, true}}) {
        const Circle& c = k.c;
        CirclePoints points(memo, drawnRadians(c.stepDegrees), c.c1, c.c2, c.radius, 0, 0, false);
        double angle = c.startDegrees;
        for (int i = 1; i <= c.points; ++i) {
            angle += c.stepDegrees;
            const double rad = drawnRadians(angle);
            const double first = c.c1 + c.radius * std::cos(rad);
            const double second = c.c2 + c.radius * std::sin(rad);
            const auto [turned1, turned2] = points.next(angle, rad);
            if (i == 1 || k.everyPairTheLibrarys) {
                EXPECT_EQ(turned1, first) << i;
                EXPECT_EQ(turned2, second) << i;
            } else {
                EXPECT_EQ(static_cast<float>(turned1), static_cast<float>(first)) << i;
                EXPECT_EQ(static_cast<float>(turned2), static_cast<float>(second)) << i;
            }
        }
    }
}

} // namespace
} // namespace sparvel::testing
