// The jog pad: the centring correction, which key a point hits (edges and the
// gaps between keys included) and the pictures of hover and press.

#include "ui/panel/jog_buttons.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(JogButtons, CorrectionFromTheControlWidth) {
    struct Case {
        int width, correction;
    };
    for (const Case& c :
         {Case{100, 0}, Case{175, 0}, Case{176, 0}, Case{177, 1}, Case{215, 20}, Case{216, 20}}) {
        JogButtons pad;
        pad.InitJogBM(c.width);
        EXPECT_EQ(pad.CorrectX(), c.correction) << c.width;
        EXPECT_EQ(pad.CorrectY(), c.correction) << c.width;
        EXPECT_EQ(pad.polygons()[0][0].x, 34 + c.correction);
        EXPECT_EQ(pad.polygons()[0][0].y, 27 + c.correction);
    }
}

TEST(JogButtons, HitTestInsideOnEdgesAndBetweenKeys) {
    struct Case {
        double x, y;
        int key;
    };
    const Case cases[] = {
        {86, 30, kJogYPlus},
        {86, 150, kJogYMinus},
        {150, 87, kJogXPlus},
        {25, 88, kJogXMinus},
        {86, 70, kJogZPlus},
        {86, 100, kJogZMinus},
        {86, 8, kJogYPlus},    // a corner of Y+
        {60, 17.5, kJogYPlus}, // on the edge (34,27)-(86,8)
        {86, 166, kJogYMinus}, // the lowest corner of Y-
        {7, 89, kJogXMinus},   // the leftmost corner of X-
        {86, 86, -1},          // between Z+ and Z-
        {86, 50, -1},          // between Y+ and Z+
        {5, 5, -1},            // outside the pad
        {86, 7.9, -1},         // just above Y+
        {170, 170, -1},
    };
    JogButtons pad;
    for (const Case& c : cases)
        EXPECT_EQ(pad.GetHitTest(c.x, c.y), c.key) << c.x << "," << c.y;

    // On a wider control the same keys move 20 right and 20 down.
    JogButtons wide;
    wide.InitJogBM(215);
    for (const Case& c : cases)
        EXPECT_EQ(wide.GetHitTest(c.x + 20, c.y + 20), c.key) << c.x << "," << c.y;
    EXPECT_EQ(wide.GetHitTest(86, 30), -1);
}

TEST(JogButtons, HoverAndPressPictures) {
    JogButtons pad;
    EXPECT_EQ(pad.picture(), JogPicture::AllUp);
    EXPECT_TRUE(pad.MoveOnButton(150, 87, false));
    EXPECT_EQ(pad.picture(), JogPicture::AllUp2);
    EXPECT_FALSE(pad.MoveOnButton(151, 88, false)); // same key: nothing
    EXPECT_TRUE(pad.MoveOnButton(86, 86, false));   // between the keys
    EXPECT_EQ(pad.picture(), JogPicture::AllUp);
    EXPECT_EQ(pad.CurrentImage(), -1);
    EXPECT_FALSE(pad.MoveOnButton(86, 30, true)); // no hover while jogging
    EXPECT_EQ(pad.picture(), JogPicture::AllUp);

    struct Press {
        double x, y;
        JogPicture picture;
    };
    for (const Press& p : {Press{86, 30, JogPicture::YPlus}, Press{86, 150, JogPicture::YMinus},
                           Press{150, 87, JogPicture::XPlus}, Press{25, 88, JogPicture::XMinus},
                           Press{86, 70, JogPicture::ZUp}, Press{86, 100, JogPicture::ZDown}}) {
        const int key = pad.JogMouseDown(p.x, p.y);
        EXPECT_EQ(pad.picture(), p.picture);
        EXPECT_EQ(pad.CurrentImage(), key);
        pad.JogMouseUp();
        EXPECT_EQ(pad.picture(), JogPicture::AllUp);
    }
    EXPECT_EQ(pad.JogMouseDown(86, 86), -1);
    EXPECT_EQ(pad.picture(), JogPicture::AllUp);
}

TEST(JogButtons, KeysMapToAxisAndDirection) {
    struct Case {
        int key, axis, dir;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, -1}, Case{2, 0, 1}, Case{3, 0, -1},
                          Case{4, 2, 1}, Case{5, 2, -1}, Case{-1, 0, 0}}) {
        EXPECT_EQ(jogMotionOf(c.key).axis, c.axis) << c.key;
        EXPECT_EQ(jogMotionOf(c.key).dir, c.dir) << c.key;
    }
}

} // namespace
} // namespace sparvel
