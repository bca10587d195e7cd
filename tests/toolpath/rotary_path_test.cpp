#include "toolpath/path_analyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace sparvel {
namespace {

class RotaryPath : public ::testing::Test {
protected:
    RotaryPath() {
        path.PathInitContouring(30);
        path.InitializePath(0, 0, 0, 0, 0, 0);
    }
    PathAnalyzer path;
};

TEST_F(RotaryPath, CartesianCornersAndLengths) {
    EXPECT_FALSE(path.AddPosition(10, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(path.LastDistance(), 10);
    EXPECT_FALSE(path.AddPosition(20, 0, 0, 0, 0, 0)); // straight on
    EXPECT_DOUBLE_EQ(path.vertexFromEnd(2).angle(), 0);
    EXPECT_TRUE(path.AddPosition(20, 5, 0, 0, 0, 0)); // 90 degrees
    EXPECT_DOUBLE_EQ(path.vertexFromEnd(2).angle(), 90);
    EXPECT_DOUBLE_EQ(path.LastDistance(), 5);
    EXPECT_DOUBLE_EQ(path.vertexFromEnd(1).length, 5);
}

TEST_F(RotaryPath, ThresholdAndReversal) {
    struct Case {
        double x, y, z;
        double angle;
        bool corner;
    };
    // After a move along +X from the origin to (10, 0, 0).
    const Case cases[] = {
        {20, 10, 0, 45, true},     {20, 5, 0, 26.565051177077994, false},
        {0, 0, 0, 180, true},      // straight back
        {0.3, 0.1, 0.7, -1, true}, // almost back, in 3D
        {10, 0, 0, 0, false},      // no move: zero direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        PathAnalyzer p;
        p.PathInitContouring(30);
        p.InitializePath(0, 0, 0, 0, 0, 0);
        p.AddPosition(10, 0, 0, 0, 0, 0);
        EXPECT_EQ(p.AddPosition(c.x, c.y, c.z, 0, 0, 0), c.corner);
        const double angle = p.vertexFromEnd(2).angle();
        EXPECT_FALSE(std::isnan(angle));
        if (c.angle >= 0) {
            EXPECT_NEAR(angle, c.angle, 1e-4);
        }
    }
}

TEST_F(RotaryPath, ReversalsNeverGiveNaN) {
    // Directions whose single-precision cosine can land just beyond -1.
    for (int i = 1; i < 200; ++i) {
        const double x = 0.1 * i, y = 0.37 * i, z = 0.011 * i * i;
        PathAnalyzer p;
        p.PathInitContouring(179);
        p.InitializePath(0, 0, 0, 0, 0, 0);
        p.AddPosition(x, y, z, 0, 0, 0);
        EXPECT_TRUE(p.AddPosition(0, 0, 0, 0, 0, 0)) << i;
        EXPECT_NEAR(p.vertexFromEnd(2).angle(), 180, 0.05) << i;
    }
}

TEST_F(RotaryPath, ARotaryMoveIsFollowedDegreeByDegree) {
    // A turns about X through the origin; the tool sits 10 mm off the axis.
    path.AddPosition(0, 10, 0, 0, 0, 0);
    // The surface turns away under the tool at right angles to the approach.
    EXPECT_TRUE(path.AddPosition(0, 10, 0, 90, 0, 0));
    // 90 chords of one degree on a 10 mm radius.
    const double expected = 90 * 2 * 10 * std::sin(std::numbers::pi / 360);
    EXPECT_NEAR(path.LastDistance(), expected, 1e-3);
    EXPECT_NEAR(path.LastDistance(), 15.708, 0.01);
}

TEST_F(RotaryPath, RotationCentreAndSenseAndDisabledAxes) {
    struct Case {
        const char* name;
        TRotationSense sense;
        TVector3f centre;
        double length;
    };
    const double arc = 90 * 2 * 10 * std::sin(std::numbers::pi / 360);
    const Case cases[] = {
        {"about a centre at y 10: the tool on the axis", {}, {0, 10, 0}, 0},
        {"about a centre at y 20", {}, {0, 20, 0}, arc},
        {"inverted sense, same length", {-1, 1, 1, false, false, false}, {0, 0, 0}, arc},
        {"rotation not interpolated", {1, 1, 1, true, false, false}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathAnalyzer p;
        p.setRotationSense(c.sense);
        p.InitRotaryParameters(0, 1, 2, c.centre, {}, {});
        p.InitializePath(0, 10, 0, 0, 0, 0);
        p.AddPosition(0, 10, 0, 90, 0, 0);
        EXPECT_NEAR(p.LastDistance(), c.length, 1e-3);
    }
}

TEST_F(RotaryPath, TheCornerAfterARotaryMoveUsesItsLastStep) {
    // C turns about Z with the tool at x 10: the workpiece point travels a
    // quarter circle. A straight move continuing along the circle's last
    // tangent has no corner; one going straight back out has 90 degrees.
    PathAnalyzer p;
    p.PathInitContouring(30);
    p.InitializePath(10, 0, 0, 0, 0, 0);
    p.AddPosition(10, 0, 0, 0, 0, 90);
    // The point (10, 0) turned by 90 degrees about Z lies at (0, -10); its
    // last step heads along -X there. Unturned, a move at C 90 along -Y
    // runs along -X on the workpiece too: only the last step's half degree.
    EXPECT_FALSE(p.AddPosition(10, -2, 0, 0, 0, 90));
    EXPECT_NEAR(p.vertexFromEnd(2).angle(), 0.5, 0.05);
}

TEST_F(RotaryPath, RotationFormulas) {
    const TVector3f point{1, 2, 3};
    const double quarter = std::numbers::pi / 2;
    struct Case {
        TRotationAxis axis;
        TVector3f expected;
    };
    // x' = x, y' = c y + s z, z' = c z - s y about X, and so on.
    for (const Case c :
         {Case{TRotationAxis::aboutX, {1, 3, -2}}, Case{TRotationAxis::aboutY, {3, 2, -1}},
          Case{TRotationAxis::aboutZ, {2, -1, 3}}}) {
        const TVector3f r = rotateAbout(point, c.axis, quarter, {});
        EXPECT_NEAR(r.x, c.expected.x, 1e-6);
        EXPECT_NEAR(r.y, c.expected.y, 1e-6);
        EXPECT_NEAR(r.z, c.expected.z, 1e-6);
    }
    const TVector3f r = rotateAbout(point, TRotationAxis::aboutZ, quarter, {1, 1, 0});
    EXPECT_NEAR(r.x, 2, 1e-6); // (0, 1) about the centre turns to (1, 0)
    EXPECT_NEAR(r.y, 1, 1e-6);
}

// The stop decision at a corner is exactly "angle >= Contouring", also for a
// contouring angle equal to the corner's to the last bit, for the ends of the
// range and for settings no corner reaches.
TEST(CornerStop, DecisionMatchesTheAngleAtTheBoundary) {
    const struct {
        double x, y; // the second move's end after (0,0) -> (10,0)
    } corners[] = {{20, 0}, {20, 0.001}, {20, 3}, {10, 7}, {3, 5}, {0, 0.0001}, {0, 0}};
    for (const auto& corner : corners) {
        PathAnalyzer probe;
        probe.InitializePath(0, 0, 0, 0, 0, 0);
        probe.AddPosition(10, 0, 0, 0, 0, 0);
        probe.AddPosition(corner.x, corner.y, 0, 0, 0, 0);
        const double angle = probe.vertexFromEnd(2).angle();
        const double inf = std::numeric_limits<double>::infinity();
        for (const double contouring :
             {angle, std::nextafter(angle, inf), std::nextafter(angle, -inf), 0.0, -1.0, 30.0,
              180.0, 181.0, std::numeric_limits<double>::quiet_NaN()}) {
            SCOPED_TRACE(::testing::Message() << corner.x << "," << corner.y << " at " << contouring);
            PathAnalyzer p;
            p.PathInitContouring(contouring);
            p.InitializePath(0, 0, 0, 0, 0, 0);
            p.AddPosition(10, 0, 0, 0, 0, 0);
            EXPECT_EQ(p.AddPosition(corner.x, corner.y, 0, 0, 0, 0), angle >= contouring);
        }
    }
}

} // namespace
} // namespace sparvel
