// Picking: rays against the tube and against the drawn paths.

#include "wizards/tube/cut_builders.h"
#include "wizards/tube/cut_catalogue.h"
#include "wizards/tube/tube_picking.h"

#include <gtest/gtest.h>

namespace sparvel::tube {
namespace {

TEST(Picking, RayAgainstTheTube) {
    // The tube runs from X 0 to 1000, radius 40.
    const auto top = rayTubeHit({{500, 0, 200}, {0, 0, -2}}, 40, 1000);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->z, 40, 1e-9);
    const auto end = rayTubeHit({{-100, 10, 0}, {1, 0, 0}}, 40, 1000);
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->x, 0, 1e-9);
    EXPECT_FALSE(rayTubeHit({{1100, 0, 200}, {0, 0, -1}}, 40, 1000));
    EXPECT_FALSE(rayTubeHit({{500, 0, 200}, {0, 0, 0}}, 40, 1000));
}

TEST(Picking, NearestPathWithinTheTolerance) {
    TubeCutList cuts;
    TubeCutFields f;
    f.CutRadius = 40;
    f.CutPositionX = 100;
    cuts.add(BuildAngledCut(f, 40)); // ring at X 100
    f.CutPositionX = 300;
    cuts.add(BuildAngledCut(f, 40)); // ring at X 300
    const Vec3 down{0, 0, -1};
    EXPECT_EQ(pickPath(cuts, {{101, 0, 200}, down}, 2), 0u);
    EXPECT_EQ(pickPath(cuts, {{299, 5, 200}, down}, 2), 1u);
    EXPECT_FALSE(pickPath(cuts, {{200, 0, 200}, down}, 2));
    // Along the axis from beyond the far end: the ring at 300 is met first.
    EXPECT_EQ(pickPath(cuts, {{1000, 0, 39.5}, {-1, 0, 0}}, 1), 1u);
    EXPECT_EQ(pickPath(cuts, {{-50, 0, 39.5}, {1, 0, 0}}, 1), 0u);
    // Moved cuts are picked where they are now.
    cuts.hover(0);
    cuts.click();
    cuts.setPosition(500, false);
    EXPECT_EQ(pickPath(cuts, {{500, 0, 200}, down}, 2), 0u);
}

// A hole at the top seen from below is behind the tube's bottom wall: the
// view does not pick it there, but does from above.
TEST(Picking, ThePathsBehindTheTubeAreHidden) {
    TubeCutList cuts;
    cuts.add(*buildCell(5, {500, 0, 0, 0, 0}, {40, 0, 0}).cut); // hole of an equal pipe
    const Ray fromBelow{{540, 0, -200}, {0, 0, 1}};
    const Ray fromAbove{{540, 0, 200}, {0, 0, -1}};
    EXPECT_EQ(pickPath(cuts, fromBelow, 2), 0u);
    EXPECT_FALSE(pickVisiblePath(cuts, fromBelow, 2, 40, 1000));
    EXPECT_EQ(pickVisiblePath(cuts, fromAbove, 2, 40, 1000), 0u);
    // Beside the tube no wall hides anything.
    cuts.clearpaths();
    TubeCutFields f;
    f.CutRadius = 40;
    f.CutPositionX = 100;
    cuts.add(BuildAngledCut(f, 40));
    EXPECT_EQ(pickVisiblePath(cuts, {{100, 0, 300}, {0, 0, -1}}, 2, 40, 1000), 0u);
}

} // namespace
} // namespace sparvel::tube
