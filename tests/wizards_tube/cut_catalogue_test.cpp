// The catalogue's cells, the dialogs' linked limits and what each cell builds.

#include "wizards/tube/cut_catalogue.h"

#include <gtest/gtest.h>

namespace sparvel::tube {
namespace {

// Column edges belong to the left cell (x 150 is cell 0, x 151 is cell 1), and rows start below y
// 80 and end at y 380. The index is row times four plus column, so (301, 171) is row 1, column 2,
// which gives cell 6. An x past the last column (2000) still lands in column 3.
TEST(Catalogue, CellUnderThePointer) {
    const struct {
        int x, y;
        std::optional<int> cell;
    } cases[] = {
        {10, 80, std::nullopt}, {10, 381, std::nullopt}, {150, 81, 0},  {151, 81, 1},
        {300, 170, 1},          {301, 171, 6},           {451, 280, 7}, {0, 281, 8},
        {451, 380, 11},         {2000, 100, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogueCellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

// Frames are laid out 156 across and 114 down, starting at top 64, so cell 11 (row 2, column 3)
// sits at 468, 292. An index past the last cell throws.
TEST(Catalogue, FrameAndNames) {
    EXPECT_EQ(catalogueFrame(0).left, 0);
    EXPECT_EQ(catalogueFrame(0).top, 64);
    EXPECT_EQ(catalogueFrame(11).left, 3 * 156);
    EXPECT_EQ(catalogueFrame(11).top, 2 * 114 + 64);
    EXPECT_EQ(TipiDiTaglio[4], "Raccordo T 90° tubo diametro uguale:Taglio");
    EXPECT_THROW(catalogueFrame(12), std::out_of_range);
}

// The fields are value, min and max. leave() clamps the value into the limits and reports whether
// it moved: 95 becomes 90, 3 becomes 15, and a second leave() changes nothing. With limits of 0
// and 0 no clamp applies, so -1e9 stays.
TEST(Catalogue, NumberFieldLeavesWithinItsLimits) {
    NumberField angle{95, 15, 90};
    EXPECT_TRUE(angle.leave());
    EXPECT_EQ(angle.value, 90);
    angle.value = 3;
    EXPECT_TRUE(angle.leave());
    EXPECT_EQ(angle.value, 15);
    EXPECT_FALSE(angle.leave());
    NumberField free{-1e9, 0, 0};
    EXPECT_FALSE(free.leave());
    EXPECT_EQ(free.value, -1e9);
}

// For a tube of radius 40 the base pipe is raised to the tube's diameter, 80, and that becomes its
// minimum. At 120 the offset may run ±(120 - 80) / 2 = ±20, and its value comes back as 0.
TEST(SaddleDialog, BasePipeAtLeastTheTubeAndTheOffsetItAllows) {
    SaddleDialog d;
    d.baseDiameter.value = 30;
    d.offset.value = 7;
    d.prepare(40, true);
    EXPECT_EQ(d.baseDiameter.value, 80);
    EXPECT_EQ(d.baseDiameter.min, 80);
    EXPECT_FALSE(d.offset.enabled); // same diameter: nowhere to move
    d.baseDiameter.value = 120;
    d.baseDiameterChanged();
    EXPECT_TRUE(d.offset.enabled);
    EXPECT_EQ(d.offset.min, -20);
    EXPECT_EQ(d.offset.max, 20);
    EXPECT_EQ(d.offset.value, 0);
}

// An upper diameter above 80 is cut to 80, which leaves no room for an offset or widening. At 40
// the room is (80 - 40) / 2 = 20, and |offset| + |deform| must stay within it.
TEST(HoleDialog, OffsetAndWideningShareTheRoom) {
    HoleDialog d;
    d.upperDiameter.value = 200;
    d.prepare(40, false);
    EXPECT_EQ(d.upperDiameter.value, 80); // above the maximum: the maximum
    EXPECT_FALSE(d.offset.enabled);
    EXPECT_FALSE(d.deform.enabled);

    d.upperDiameter.value = 40; // room 20
    d.upperDiameterChanged();
    EXPECT_EQ(d.offset.max, 20);
    EXPECT_EQ(d.deform.min, -20);

    d.deform.value = 15;
    // 20 - 12 leaves 8, so deform 15 is clamped to 8 and its max becomes 8.
    d.offset.value = 12; // leaves 8
    d.offsetChanged();
    EXPECT_EQ(d.deform.value, 8);
    EXPECT_EQ(d.deform.max, 8);

    // A negative offset takes as much room as a positive one.
    d.deform.value = 15;
    d.offset.value = -12;
    d.offsetChanged();
    EXPECT_EQ(d.deform.value, 8);
    d.deform.value = -15;
    d.offsetChanged();
    // The clamp keeps the sign of the deform value, so -15 becomes -8.
    EXPECT_EQ(d.deform.value, -8);

    // More than the room: the other field goes to 0 and is disabled.
    d.deform.value = 30;
    d.deformChanged();
    EXPECT_EQ(d.offset.value, 0);
    EXPECT_FALSE(d.offset.enabled);
}

TEST(HoleDialog, BelowTheMinimumTakesTheTubeDiameter) {
    HoleDialog d;
    d.upperDiameter.value = 0.5;
    // A diameter below the minimum falls back to the tube's diameter, 80. Passing true shows the
    // angle field.
    d.prepare(40, true);
    EXPECT_EQ(d.upperDiameter.value, 80);
    EXPECT_TRUE(d.angleShown);
}

TEST(RectangleDialog, SizeYLimitedBelowTheCircumference) {
    RectangleDialog d;
    d.prepare(40);
    // The limit is the circumference, 2π·40 ≈ 251.33, minus 1. A rectangle as wide as the whole
    // tube is refused by the builder.
    EXPECT_NEAR(d.sizeY.max, 2 * kPi * 40 - 1, 1e-4);
    d.sizeY.value = 400;
    EXPECT_TRUE(d.sizeY.leave());
    EXPECT_TRUE(buildRectangle(d, 40).cut);
}

// In relative mode the field shows the shift from the path's x, which starts at 0. Switching back
// shows the absolute 120.
TEST(PositionDialog, ShiftShowsZeroPositionShowsThePath) {
    PositionDialog d;
    d.prepare(120);
    EXPECT_EQ(d.positionX.value, 120);
    d.setRelative(true, 120);
    EXPECT_EQ(d.positionX.value, 0);
    d.setRelative(false, 120);
    EXPECT_EQ(d.positionX.value, 120);
}

TEST(TubeSetup, SceneTubeFromTheSettings) {
    // The radius is half the given diameter and centreX is half the length. A zero diameter or a
    // zero length yields no tube.
    const auto tube = SetupTube(80, 1000);
    ASSERT_TRUE(tube);
    EXPECT_EQ(tube->radius, 40);
    EXPECT_EQ(tube->centreX, 500);
    EXPECT_FALSE(SetupTube(0, 1000));
    EXPECT_FALSE(SetupTube(80, 0));
}

// CellValues here carries position 100, diameter 50, offset 3, angle 60 and deform 2. Cells 0–3
// use radius 25 and offset 3, and only the odd ones take the deform. Cells 2–3 use 90 - 60 = 30.
// Cells 4 and up use the tube's radius 40, and cells 8–9 take the dialog angle.
TEST(CatalogueCells, FieldsEachCellSets) {
    const double r = 40;
    const CellValues v{100, 50, 3, 60, 2};
    const struct {
        int cell;
        TubeCutFields f;
    } cases[] = {
        {0, {0, 0, 100, 25, 3, 0}},     {1, {0, 0, 100, 25, 3, 2}},
        {2, {30, 0, 100, 25, 3, 0}},    {3, {30, 0, 100, 25, 3, 2}},
        {4, {0, 0, 100, 40, 0, 0}},     {5, {0, 0, 100, 40, 0, 0}},
        {6, {45, 0, 100, 40, 0, 0}},    {7, {45, 0, 100, 40, 0, 0}},
        {8, {60, 0, 100, 40, 0, 0}},    {9, {60, 0, 100, 40, 0, 0}},
        {10, {22.5, 45, 100, 40, 0, 0}}, {11, {22.5, 22.5, 100, 40, 0, 0}},
    };
    for (const auto& c : cases) {
        const TubeCutFields f = cellFields(c.cell, v, r);
        EXPECT_EQ(f.CutAngle, c.f.CutAngle) << c.cell;
        EXPECT_EQ(f.secondCutAngle, c.f.secondCutAngle) << c.cell;
        EXPECT_EQ(f.CutPositionX, c.f.CutPositionX) << c.cell;
        EXPECT_EQ(f.CutRadius, c.f.CutRadius) << c.cell;
        EXPECT_EQ(f.CutOffset, c.f.CutOffset) << c.cell;
        EXPECT_EQ(f.deformaY, c.f.deformaY) << c.cell;
    }
}

TEST(CatalogueCells, SameCutsWhereTheCatalogueRepeatsItself) {
    const TubeDimensions tube{40, 0, 0};
    // The two elbow cells.
    const CellValues elbow{10, 0, 0, 22.5, 0};
    // With the dialog angle at 90, cell 2's angle is 90 - 90 = 0, so it builds the same path as
    // cell 0.
    EXPECT_EQ(buildCell(8, elbow, tube).cut->path, buildCell(9, elbow, tube).cut->path);
    // A 45 degree T with a dialog angle of 90 is the 90 degree T.
    const CellValues t{10, 60, 4, 90, 0};
    EXPECT_EQ(buildCell(2, t, tube).cut->path, buildCell(0, t, tube).cut->path);
    EXPECT_EQ(buildCell(2, t, tube).cut->info.angle, 0);
    // Kinds.
    EXPECT_EQ(buildCell(0, t, tube).cut->info.ctype, TCutType::ctCut);
    EXPECT_EQ(buildCell(5, t, tube).cut->info.ctype, TCutType::ctHole);
    EXPECT_EQ(buildCell(8, CellValues{}, tube).cut->info.ctype, TCutType::ctright);
    EXPECT_EQ(buildCell(11, t, tube).cut->info.ctype, TCutType::ctanglecut);
}

} // namespace
} // namespace sparvel::tube
