/*
 * Holds the pad's six key areas shifted to centre the 175-pixel layout, answers which key a point
 * falls in, and tracks the picture to show. InitJogBM fills the shifted polygons that hit tests
 * use. JogMouseDown, JogMouseUp and MoveOnButton then move the picture between idle, pressed and
 * hover, with CurrentImage_ keeping the last key seen so that hover redraws only on a change.
 */
#include "ui/panel/jog_buttons.h"

#include <algorithm>
#include <cmath>

namespace sparvel {

namespace {

// The key areas of the 175-pixel layout, y downwards, in key order.
const std::array<PadPolygon, kJogKeyCount>& keyAreas() {
    static const std::array<PadPolygon, kJogKeyCount> areas = {{
        {{34, 27}, {86, 8}, {137, 27}, {117, 48}, {88, 40}, {55, 48}},        // yp
        {{56, 125}, {85, 136}, {117, 125}, {137, 146}, {86, 166}, {34, 148}}, // ym
        {{123, 58}, {145, 36}, {167, 87}, {145, 138}, {124, 119}, {133, 86}}, // xp
        {{26, 139}, {7, 89}, {27, 36}, {49, 56}, {39, 86}, {49, 117}},        // xm
        {{66, 82}, {86, 53}, {107, 81}},                                      // zp
        {{67, 90}, {104, 91}, {86, 120}},                                     // zm
    }};
    return areas;
}

bool onSegment(const PadPoint& a, const PadPoint& b, double x, double y) {
    // A zero cross product puts the point on the line through a and b; the bounding-box test then
    // keeps it between them.
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    if (std::abs(cross) > 1e-9)
        return false;
    return x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
           y <= std::max(a.y, b.y);
}

} // namespace

JogMotion jogMotionOf(int key) {
    static constexpr std::array<JogMotion, kJogKeyCount> motions = {
        {{1, 1}, {1, -1}, {0, 1}, {0, -1}, {2, 1}, {2, -1}}};
    // An unknown key gives axis 0 with direction 0.
    if (key < 0 || key >= kJogKeyCount)
        return {};
    return motions[static_cast<std::size_t>(key)];
}

JogPicture hoverPicture(int key) {
    if (key < 0 || key >= kJogKeyCount)
        return JogPicture::AllUp;
    // Key 2 (X+) gives AllUp0 + 2 = AllUp2; pressedPicture maps it to YPlus + 2 = XPlus.
    return static_cast<JogPicture>(static_cast<int>(JogPicture::AllUp0) + key);
}

JogPicture pressedPicture(int key) {
    if (key < 0 || key >= kJogKeyCount)
        return JogPicture::AllUp;
    return static_cast<JogPicture>(static_cast<int>(JogPicture::YPlus) + key);
}

bool pointInPolygon(const PadPolygon& polygon, double x, double y) {
    bool inside = false;
    const std::size_t n = polygon.size();
    // Even-odd ray casting: j trails i, so the first pair is the closing edge from the last corner
    // to the first.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const PadPoint& a = polygon[i];
        const PadPoint& b = polygon[j];
        if (onSegment(a, b, x, y))
            return true;
        // The straddle test guarantees a.y differs from b.y, so the division is defined.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

void JogButtons::InitJogBM(int controlWidth) {
    // The layout is centred horizontally and moved down by the same amount.
    const int w = controlWidth - kJogPadLayout;
    // Width 215 leaves 40 spare pixels and a shift of 20 on both axes; 175 or narrower gives none.
    CorrectX_ = CorrectY_ = w >= 1 ? w / 2 : 0;
    CurrentImage_ = -1;
    for (std::size_t k = 0; k < polygons_.size(); ++k) {
        // Copied afresh from the layout, so repeated resizes never add shifts together.
        polygons_[k] = keyAreas()[k];
        for (PadPoint& p : polygons_[k]) {
            p.x += CorrectX_;
            p.y += CorrectY_;
        }
    }
    picture_ = JogPicture::AllUp;
}

int JogButtons::GetHitTest(double x, double y) const {
    // The first hit wins, so a point on an edge shared by two keys goes to the earlier key.
    for (int k = 0; k < kJogKeyCount; ++k)
        if (pointInPolygon(polygons_[static_cast<std::size_t>(k)], x, y))
            return k;
    return -1;
}

int JogButtons::JogMouseDown(double x, double y) {
    const int key = GetHitTest(x, y);
    if (key >= 0)
        picture_ = pressedPicture(key);
    CurrentImage_ = key;
    return key;
}

void JogButtons::JogMouseUp() {
    picture_ = JogPicture::AllUp;
}

bool JogButtons::MoveOnButton(double x, double y, bool jogging) {
    if (jogging)
        return false;
    const int key = GetHitTest(x, y);
    if (key == CurrentImage_)
        return false;
    picture_ = hoverPicture(key);
    CurrentImage_ = key;
    return true;
}

} // namespace sparvel
