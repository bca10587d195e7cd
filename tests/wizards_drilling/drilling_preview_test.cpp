// Preview layout: the grid's marks in machining order with their colours and
// row links, and the circle's marks.

#include <gtest/gtest.h>

#include "wizards/drilling/drilling_preview.h"

namespace sparvel::drilling {
namespace {

TEST(DrillingPreview, GridMarksFollowTheMachiningOrder) {
    // 2 rows, 3 columns: x step 50, y step 66.67; row 1 at y 133, row 2 at y 67.
    const LinearPreview p = linearPreview(2, 3, {true, true, true, false, true, true});
    EXPECT_EQ(p.radius, 50 / 3);
    EXPECT_EQ(p.drilledCount, 5);
    EXPECT_EQ(p.marks, (std::vector<PreviewMark>{{{50, 133}, MarkRole::First},
                                                 {{100, 133}, MarkRole::Other},
                                                 {{150, 133}, MarkRole::Other},
                                                 // (150, 67) unchecked
                                                 {{100, 67}, MarkRole::Other},
                                                 {{50, 67}, MarkRole::Last}}));
    // The end of row 1 to the first drilled hole of row 2.
    EXPECT_EQ(p.rowLinks, (std::vector<PreviewLine>{{{150, 133}, {100, 67}}}));
}

TEST(DrillingPreview, GridMarkSizeAndEmptySelection) {
    EXPECT_EQ(linearPreview(1, 1, {true}).radius, 50);
    EXPECT_EQ(linearPreview(1, 1, {true}).marks.front().role, MarkRole::First);
    EXPECT_EQ(linearPreview(60, 2, std::vector<bool>(120, true)).radius, 1);
    EXPECT_EQ(linearPreview(50, 2, std::vector<bool>(100, true)).radius, 1);
    EXPECT_EQ(linearPreview(2, 2, {false, false, false, false}).drilledCount, 0);
    EXPECT_TRUE(linearPreview(0, 2, {}).marks.empty());
}

TEST(DrillingPreview, CircleMarksStartEndAndDrilledHoles) {
    const CircularPreview arc = circularPreview({0, 90}, 0, 90, false, {true, false});
    EXPECT_EQ(arc.start, (PreviewPoint{190, 100}));
    ASSERT_TRUE(arc.end);
    EXPECT_NEAR(arc.end->x, 100, 1e-9);
    EXPECT_NEAR(arc.end->y, 10, 1e-9); // 90 degrees is up on the screen
    ASSERT_EQ(arc.holes.size(), 1u);
    EXPECT_FALSE(circularPreview({0, 180}, 0, 0, true, {true, true}).end);
}

} // namespace
} // namespace sparvel::drilling
