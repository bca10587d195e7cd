#pragma once
// The six-key jog pad (Y+, Y-, X+, X-, Z+, Z-): the keys' areas, which key a
// mouse position hits, and which picture the pad shows (idle, hover, pressed).

#include <array>
#include <vector>

namespace sparvel {

struct PadPoint {
    double x = 0, y = 0;
};
using PadPolygon = std::vector<PadPoint>;

// Key numbers; -1 is no key.
inline constexpr int kJogKeyCount = 6;
enum JogKey : int { kJogYPlus = 0, kJogYMinus, kJogXPlus, kJogXMinus, kJogZPlus, kJogZMinus };

// Axis (0 X, 1 Y, 2 Z) and direction (+1, -1) of a key.
struct JogMotion {
    int axis = 0;
    int dir = 0;
};
JogMotion jogMotionOf(int key);

// The pad's pictures: idle, hover over key k (AllUp0 + k), pressed key.
enum class JogPicture : int {
    AllUp,
    AllUp0,
    AllUp1,
    AllUp2,
    AllUp3,
    AllUp4,
    AllUp5,
    YPlus,
    YMinus,
    XPlus,
    XMinus,
    ZUp,
    ZDown,
};
JogPicture hoverPicture(int key);
JogPicture pressedPicture(int key);

// The layout the key areas are drawn for; a wider control centres it.
inline constexpr int kJogPadLayout = 175;

class JogButtons {
public:
    JogButtons() { InitJogBM(kJogPadLayout); }

    // Correction, polygons and the idle picture for a control this wide.
    void InitJogBM(int controlWidth);

    // First key whose area holds the point, tested Y+, Y-, X+, X-, Z+, Z-; -1
    // between the keys. A point on a key's edge belongs to it.
    int GetHitTest(double x, double y) const;
    // Shows the pressed picture of the key hit; returns the key or -1.
    int JogMouseDown(double x, double y);
    // Back to the idle picture.
    void JogMouseUp();
    // Hover; nothing while a jog is held. True when the picture changed.
    bool MoveOnButton(double x, double y, bool jogging);

    JogPicture picture() const { return picture_; }
    int CurrentImage() const { return CurrentImage_; }
    int CorrectX() const { return CorrectX_; }
    int CorrectY() const { return CorrectY_; }
    const std::array<PadPolygon, kJogKeyCount>& polygons() const { return polygons_; }

private:
    int CorrectX_ = 0, CorrectY_ = 0;
    int CurrentImage_ = -1;
    JogPicture picture_ = JogPicture::AllUp;
    std::array<PadPolygon, kJogKeyCount> polygons_;
};

// Point in polygon, edges and corners included.
bool pointInPolygon(const PadPolygon& polygon, double x, double y);

} // namespace sparvel
