// The cut list: hover and selection, and the edits of the view's actions.

#include "wizards/tube/tube_cut_list.h"

#include <gtest/gtest.h>

namespace sparvel::tube {
namespace {

// Both points are shared by every cut. marker tracks the first point, (-2, 0, 10), offset by
// xPosition.
Cut cutAt(float x, TCutType type = TCutType::ctCut, double angle = 0) {
    Cut c;
    c.path.points = {{-2, 0, 10}, {0, 10, 0}};
    c.path.xPosition = x;
    c.info = {type, angle};
    return c;
}

// The fixture holds three cuts at x 10, 20 and 30: a saddle, a 30° angled cut and a right cut.
struct CutListTest : ::testing::Test {
    CutListTest() {
        cuts.add(cutAt(10));
        cuts.add(cutAt(20, TCutType::ctanglecut, 30));
        cuts.add(cutAt(30, TCutType::ctright));
    }
    // A click selects whatever is hovered, and clicking the current selection again deselects it.
    void select(size_t i) {
        cuts.hover(i);
        cuts.click();
    }
    TubeCutList cuts;
};

TEST_F(CutListTest, HoverAndClickToggleTheSelection) {
    // With no selection the index reads 0, the same as the first cut, so canEditSelection is what
    // tells the two apart. A click also clears the hover.
    EXPECT_EQ(cuts.IndexOfSelection(), 0u);
    EXPECT_FALSE(cuts.canEditSelection());
    cuts.hover(1);
    EXPECT_EQ(cuts.look(1), PathLook::Hovered);
    cuts.click();
    EXPECT_EQ(cuts.selection(), 1u);
    EXPECT_EQ(cuts.look(1), PathLook::Selected);
    EXPECT_FALSE(cuts.hovered());
    cuts.hover(2);
    cuts.click();
    EXPECT_EQ(cuts.look(1), PathLook::Idle);
    EXPECT_EQ(cuts.IndexOfSelection(), 2u);
    select(2); // the selection clicked again
    EXPECT_FALSE(cuts.selection());
    cuts.click(); // nothing under the pointer
    EXPECT_FALSE(cuts.selection());
    cuts.hover(7); // not a path
    EXPECT_FALSE(cuts.hovered());
}

// Removal acts on the selected cut, not the hovered one. It shifts the later cuts down one index
// and clears both the selection and the hover.
TEST_F(CutListTest, RemoveMovesTheLaterCutsDown) {
    cuts.RemovePath(); // nothing selected
    EXPECT_EQ(cuts.CutCount(), 3u);
    select(1);
    cuts.hover(2);
    cuts.RemovePath();
    ASSERT_EQ(cuts.CutCount(), 2u);
    EXPECT_EQ(cuts.path(1).xPosition, 30);
    EXPECT_EQ(cuts.info(1).ctype, TCutType::ctright);
    EXPECT_FALSE(cuts.selection());
    EXPECT_FALSE(cuts.hovered());
    cuts.clearpaths();
    EXPECT_FALSE(cuts.canGenerate());
}

TEST_F(CutListTest, PositionAbsoluteAndRelative) {
    select(0);
    // Relative adds to the current x, giving 10 + 5 = 15. Absolute replaces it.
    cuts.setPosition(5, true);
    EXPECT_EQ(cuts.path(0).xPosition, 15);
    cuts.setPosition(5, false);
    EXPECT_EQ(cuts.path(0).xPosition, 5);
    EXPECT_NEAR(cuts.marker(0).x, 5 - 2, 1e-6);
}

TEST_F(CutListTest, DuplicateRelativeBeyondTheSource) {
    select(1);
    cuts.setRotation(30);
    cuts.setDirection(false);
    // The copy is placed at the source's x plus the distance, 20 + 100 = 120. It keeps the points,
    // rotation, roll and info, and takes over the selection.
    const auto copy = cuts.duplicate(100, true);
    ASSERT_EQ(copy, 3u);
    EXPECT_EQ(cuts.selection(), 3u);
    EXPECT_EQ(cuts.path(3).xPosition, 120);
    EXPECT_EQ(cuts.path(3).points, cuts.path(1).points);
    EXPECT_EQ(cuts.path(3).rotation, 30);
    EXPECT_EQ(cuts.path(3).roll, -60);
    EXPECT_EQ(cuts.info(3), cuts.info(1));
    EXPECT_EQ(cuts.look(1), PathLook::Idle);
    cuts.clearpaths();
    EXPECT_FALSE(cuts.duplicate(1, false)); // no selection: nothing
    EXPECT_EQ(cuts.CutCount(), 0u);
}

TEST_F(CutListTest, DirectionByKind) {
    const struct {
        size_t index;
        bool left;
        double roll;
    } cases[] = {{0, false, 180}, {0, true, 0}, {1, false, -60}, {1, true, 0}, {2, false, 0}};
    for (const auto& c : cases) {
        select(c.index);
        cuts.setDirection(c.left);
        EXPECT_EQ(cuts.path(c.index).roll, c.roll) << c.index;
        EXPECT_EQ(cuts.directionIsRight(), c.roll != 0);
        select(c.index); // deselect
    }
}

TEST_F(CutListTest, MarkerFollowsRollAndRotation) {
    select(0);
    // A roll of 180 mirrors the point's x offset of -2, so the marker moves to 10 + 2.
    cuts.setDirection(false); // roll 180: x and y mirrored
    EXPECT_NEAR(cuts.marker(0).x, 10 + 2, 1e-6);
    cuts.setRotation(90); // about X: (y, z) = (0, 10) -> (10, 0)
    const Vec3 m = cuts.marker(0);
    EXPECT_NEAR(m.y, 10, 1e-6);
    EXPECT_NEAR(m.z, 0, 1e-6);
}

} // namespace
} // namespace sparvel::tube
