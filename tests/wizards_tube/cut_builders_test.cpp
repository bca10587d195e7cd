// The cut builders: every point on the tube's wall and on the surface that
// makes the cut, the angular step, and the bridges of holes.

#include "wizards/tube/cut_builders.h"
#include "wizards/tube/tube_cylinder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sparvel::tube {
namespace {

constexpr double kTol = 1e-3;

void expectOnTube(const CutPath& path, double r) {
    for (size_t i = 0; i < path.points.size(); ++i) {
        const PointF& p = path.points[i];
        EXPECT_NEAR(std::hypot(p.y, p.z), r, kTol) << "point " << i;
    }
}

TEST(CutResolution, StepsByRadius) {
    const struct {
        double radius, step;
    } cases[] = {{100, 0.5}, {20.0001, 0.5}, {20, 1}, {10.5, 1}, {10, 2}, {5.5, 2}, {5, 4}, {0, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(GetCutResolution(c.radius), c.step) << c.radius;
}

TEST(CappedCylinder, SideCapsAndMisses) {
    const CappedCylinder cyl{10, 100};
    // Down onto the side from above.
    EXPECT_NEAR(*cyl.hit({0, 0, 30}, {0, 0, -1}), 20, 1e-12);
    // Along the axis from outside: the cap at x = 50.
    EXPECT_NEAR(*cyl.hit({80, 3, 0}, {-1, 0, 0}), 30, 1e-12);
    // From inside: the far wall.
    EXPECT_NEAR(*cyl.hit({0, 0, 0}, {0, 1, 0}), 10, 1e-12);
    // Passing beside, beyond the caps, and pointing away.
    EXPECT_FALSE(cyl.hit({0, 11, 30}, {0, 0, -1}));
    EXPECT_FALSE(cyl.hit({60, 0, 30}, {0, 0, -1}));
    EXPECT_FALSE(cyl.hit({0, 0, 30}, {0, 0, 1}));
    // Grazing the flank still touches it.
    EXPECT_TRUE(cyl.hit({0, 10, 30}, {0, 0, -1}));
}

TEST(AngledCut, PointsInTheInclinedPlaneAndOnTheTube) {
    for (const double angle : {0.0, 22.5, 60.0}) {
        TubeCutFields f;
        f.CutAngle = angle;
        f.CutRadius = 40;
        f.CutPositionX = 250;
        const Cut cut = BuildAngledCut(f, 40);
        EXPECT_EQ(cut.info.ctype, angle == 0 ? TCutType::ctright : TCutType::ctanglecut);
        EXPECT_EQ(cut.info.angle, angle);
        EXPECT_EQ(cut.path.xPosition, 250);
        ASSERT_EQ(cut.path.points.size(), 721u); // 90 to 450 by 0.5
        expectOnTube(cut.path, 40);
        for (const PointF& p : cut.path.points)
            EXPECT_NEAR(p.x, -std::tan(radians(angle)) * p.y, kTol);
        // It starts and ends at the top of the tube.
        EXPECT_NEAR(cut.path.points.front().z, 40, kTol);
        EXPECT_NEAR(cut.path.points.back().z, 40, kTol);
    }
}

TEST(AngledCut, StepFollowsTheTubeNotThePreviousCut) {
    TubeCutFields f;
    f.CutRadius = 15; // diameter 30: 1 degree
    EXPECT_EQ(BuildAngledCut(f, 15).path.points.size(), 361u);
}

TEST(BiangledCut, TwoHalfPlanesMeetingOnTheMiddleLine) {
    TubeCutFields f;
    f.CutAngle = 22.5;
    f.secondCutAngle = 45;
    f.CutRadius = 40;
    const Cut cut = BuildBiangledCut(f, 40);
    EXPECT_EQ(cut.info, (TCutInfo{TCutType::ctanglecut, 90}));
    expectOnTube(cut.path, 40);
    ASSERT_EQ(cut.path.points.size(), 721u);
    for (const PointF& p : cut.path.points) {
        EXPECT_GE(p.x, -kTol);
        const double t = p.y > 0 ? std::tan(radians(22.5)) : std::tan(radians(45));
        EXPECT_NEAR(p.x, t * std::abs(p.y), kTol) << p.y;
    }
}

TEST(RectangleCut, OutlineOnTheWallClosedAtTheTop) {
    TubeCutFields f;
    f.CutRadius = 40;
    const double r = 40;
    for (const double sizeY : {10.0, 2 * kPi * r - 1}) {
        const CutResult result = BuildRectangleCut(f, r, 30, sizeY);
        ASSERT_TRUE(result.cut);
        const CutPath& path = result.cut->path;
        expectOnTube(path, r);
        // Only the two edges across the tube.
        for (const PointF& p : path.points)
            EXPECT_TRUE(std::abs(p.x) < kTol || std::abs(p.x + 30) < kTol) << p.x;
        const PointF top{0, 0, 40};
        EXPECT_NEAR(path.points.front().y, top.y, kTol);
        EXPECT_NEAR(path.points.back().y, top.y, kTol);
        EXPECT_NEAR(path.points.back().z, top.z, kTol);
        // Every point lies within the angular width either side of the top.
        const double half = sizeY / (2 * kPi * r) * 180;
        for (const PointF& p : path.points)
            EXPECT_LE(std::abs(degrees(std::atan2(p.y, p.z))), half + 1e-3);
    }
}

TEST(RectangleCut, AsWideAsTheTubeIsRefused) {
    TubeCutFields f;
    f.CutRadius = 40;
    const CutResult result = BuildRectangleCut(f, 40, 30, 2 * kPi * 40);
    EXPECT_FALSE(result.cut);
    EXPECT_FALSE(result.message.empty());
}

// The saddle's points, taken back into the frame the rays were cast in, lie on
// the other pipe: y^2 + z^2 = R^2 there.
double otherPipeRadius(const PointF& p, const TubeCutFields& f, double h) {
    const Vec3 q = rotateAboutY({p.y, f.CutOffset - p.z, h + p.x}, -radians(f.CutAngle));
    return std::hypot(q.y, q.z);
}

TEST(SaddleCut, PointsOnTheTubeAndOnTheOtherPipe) {
    const double r = 20;
    const struct {
        double R, offset, angle;
    } cases[] = {{30, 0, 0}, {30, 9.5, 0}, {50, -10, 0}, {20, 0, 0}, {30, 5, 45}, {25, 0, 30}};
    for (const auto& c : cases) {
        TubeCutFields f;
        f.CutRadius = c.R;
        f.CutOffset = c.offset;
        f.CutAngle = c.angle;
        f.CutPositionX = 100;
        const Cut cut = BuildCutIntersection(f, r);
        EXPECT_EQ(cut.info.ctype, TCutType::ctCut);
        const double bigR = c.R == r ? r + 0.005 : c.R;
        const double step = GetCutResolution(c.R);
        ASSERT_EQ(cut.path.points.size(), static_cast<size_t>(360 / step) + 1) << c.R;
        expectOnTube(cut.path, r);
        const double a = radians(c.angle);
        const double h = c.angle == 0 ? bigR : std::tan(a) * r + bigR / std::cos(a) + 0.01;
        for (const PointF& p : cut.path.points) {
            EXPECT_NEAR(otherPipeRadius(p, f, h), bigR, kTol);
            EXPECT_LE(p.x, 0);
        }
    }
}

TEST(SaddleCut, PlainTSaddleDepthsByHand) {
    // Tube r 20 on a pipe R 30 whose axis runs along the path's Y: at the
    // tube's top (a = 270) the ray meets the pipe 20 mm off its crest and runs
    // 30 - sqrt(900 - 400); on the flank (a = 360) it starts on the crest.
    TubeCutFields f;
    f.CutRadius = 30;
    const Cut cut = BuildCutIntersection(f, 20);
    const auto& pts = cut.path.points;
    EXPECT_NEAR(pts[0].x, -(30 - std::sqrt(500.0)), 1e-4);
    EXPECT_NEAR(pts[0].z, 20, 1e-5);
    EXPECT_NEAR(pts[180].x, 0, 1e-5); // a = 360
    EXPECT_NEAR(pts[180].y, 20, 1e-4);
}

// A hole's outline, taken back into the frame of the joining pipe, lies on
// its (possibly widened) section.
void expectOnJoiningPipe(const CutPath& path, const TubeCutFields& f, double r, size_t from,
                         size_t to) {
    const double R = f.CutRadius == r ? r - 0.005 : f.CutRadius;
    const double shift = f.CutAngle == 0 ? 0 : -r * std::tan(radians(f.CutAngle));
    for (size_t i = from; i < to; ++i) {
        const PointF& p = path.points[i];
        const Vec3 q = rotateAboutY({p.x - shift, p.y, p.z}, -radians(f.CutAngle));
        const double u = q.x / R, v = (q.y - f.CutOffset) / (R + f.deformaY);
        EXPECT_NEAR(u * u + v * v, 1, 1e-4) << "point " << i;
    }
}

TEST(HoleCut, PointsOnTheTubeAndOnTheJoiningPipe) {
    const double r = 40;
    const struct {
        double R, offset, deform, angle;
    } cases[] = {{15, 0, 0, 0},  {15, 10, 0, 0},  {15, -10, 15, 0},
                 {40, 0, 0, 0},  {25, 5, -5, 45}, {10, 0, 0, 60}};
    for (const auto& c : cases) {
        TubeCutFields f;
        f.CutRadius = c.R;
        f.CutOffset = c.offset;
        f.deformaY = c.deform;
        f.CutAngle = c.angle;
        const CutResult result = BuildHoleIntersection(f, {r, 0, 0});
        ASSERT_TRUE(result.cut);
        EXPECT_TRUE(result.message.empty());
        const CutPath& path = result.cut->path;
        EXPECT_EQ(path.points.size(), static_cast<size_t>(360 / GetCutResolution(c.R)) + 1);
        expectOnTube(path, r);
        expectOnJoiningPipe(path, f, r, 0, path.points.size());
        // Every hole is cut in the upper half of the tube.
        for (const PointF& p : path.points)
            EXPECT_GE(p.z, -kTol);
    }
}

TEST(HoleCut, SupportsPullTheEndsInwards) {
    // r 40, R 15 (1 degree): the outline's ends sit at x = +-15.
    TubeCutFields f;
    f.CutRadius = 15;
    const CutResult result = BuildHoleIntersection(f, {40, 5, 4});
    ASSERT_TRUE(result.cut);
    EXPECT_TRUE(result.message.empty());
    const auto& pts = result.cut->path.points;
    ASSERT_EQ(pts.size(), 361u);
    // Points within 2 mm of the first one: a = 0..7 (15 x 2 sin(3.5 deg) ~ 1.83,
    // 15 x 2 sin(4 deg) ~ 2.09); the count goes one past that, to 9.
    // The far bridge starts from the point 9 before half way (a = 171).
    const size_t count = 9;
    const double xm = 15 * std::cos(radians(171)) + 5;
    for (size_t i = 0; i <= count; ++i) {
        EXPECT_NEAR(pts[i].x, 15 - 5, 1e-4) << i;
        EXPECT_NEAR(pts[360 - i].x, 15 - 5, 1e-4) << i;
        EXPECT_NEAR(pts[180 - count + i].x, xm, 1e-4) << i;
        EXPECT_NEAR(pts[180 + count - i].x, xm, 1e-4) << i;
    }
    // The rest of the outline is untouched.
    expectOnJoiningPipe(result.cut->path, f, 40, count + 1, 180 - count);
    expectOnJoiningPipe(result.cut->path, f, 40, 180 + count + 1, 360 - count);
}

TEST(HoleCut, WithoutSupportSizeNoSupports) {
    TubeCutFields f;
    f.CutRadius = 15;
    for (const TubeDimensions tube : {TubeDimensions{40, 0, 4}, TubeDimensions{40, 5, 0}}) {
        const CutResult result = BuildHoleIntersection(f, tube);
        ASSERT_TRUE(result.cut);
        EXPECT_TRUE(result.message.empty());
        expectOnJoiningPipe(result.cut->path, f, 40, 0, result.cut->path.points.size());
    }
}

TEST(HoleCut, SupportsWiderThanTheHoleAreLeftOutWithAMessage) {
    // On a hole 10 mm across, bridges 16 mm wide would overlap; 40 or 100 mm
    // would have counted past the outline's end.
    TubeCutFields f;
    f.CutRadius = 5;
    for (const double width : {16.0, 40.0, 100.0}) {
        const CutResult result = BuildHoleIntersection(f, {40, 3, width});
        ASSERT_TRUE(result.cut);
        EXPECT_FALSE(result.message.empty()) << width;
        expectOnJoiningPipe(result.cut->path, f, 40, 0, result.cut->path.points.size());
    }
}

TEST(AddSupports, OutlineTooShortIsLeftAlone) {
    std::vector<PointF> pts(10, PointF{1, 0, 0});
    const auto before = pts;
    EXPECT_FALSE(AddSupports(pts, 0, 9, 30, 5, 4));
    EXPECT_FALSE(AddSupports(pts, 0, 20, 30, 5, 4));
    EXPECT_EQ(pts, before);
}

} // namespace
} // namespace sparvel::tube
