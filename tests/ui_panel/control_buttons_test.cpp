// The output buttons: board state in, blink, and what clicks send, with and
// without a connected board.

#include "ui/panel/control_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparvel {
namespace {

using B = OutputButton;

// The tests drive ControlButtons through three calls: showBoardState takes the board's outputs and
// returns whether any button changed, ButtonsTimer advances the blink of active non-latching
// buttons and returns whether a picture changed, and click sends commands through an OutputPort.
// RecordingPort implements that port from public fields for connection and spindle state and
// records every command as text such as "SetSpindle(1,0)", so tests compare both the order and the
// values sent. Spindle clicks with a board send commands and leave the display to the board's next
// state; without a board they change only the display.
class RecordingPort : public OutputPort {
public:
    // Set by a test before click to choose what the port reports; click reads them to decide
    // between switching on and off.
    bool isConnected = true;
    bool cwOn = false, ccwOn = false;
    std::vector<std::string> sent;

    bool connected() override { return isConnected; }
    bool CWON() override { return cwOn; }
    bool CCWON() override { return ccwOn; }
    // std::to_string of a bool converts it to int, so the recorded text carries 0 or 1.
    void SetSpindle(bool cw, bool ccw) override { record("SetSpindle", cw, ccw); }
    void SetFlood(bool on) override { record("SetFlood", on); }
    void SetMist(bool on) override { record("SetMist", on); }
    void SetAux(int n, bool on) override { record("SetAux" + std::to_string(n), on); }
    void SetTHC(bool on) override { record("SetTHC", on); }

private:
    void record(const std::string& name, bool a) {
        sent.push_back(name + "(" + std::to_string(a) + ")");
    }
    void record(const std::string& name, bool a, bool b) {
        sent.push_back(name + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
    }
};

// A blinking button alternates shownImage between its two pictures, so this tells which phase is
// on screen.
bool showsActive(const TSpindleButton& r) {
    return r.shownImage == r.activeImage;
}

TEST(ControlButtons, PicturesOfTheToolBar) {
    const ControlButtons buttons;
    struct Case {
        B button;
        int active, inactive;
    };
    // Picture indices are shared between buttons (THC and Aux4 both have 22 as inactive, THC and
    // Aux1 both have 23 as active); every button starts on its inactive picture and not active.
    const Case cases[] = {{B::THC, 23, 22},   {B::CW, 3, 1},     {B::CCW, 4, 2},
                          {B::Flood, 16, 15}, {B::Mist, 6, 5},   {B::Aux1, 23, 19},
                          {B::Aux4, 26, 22},  {B::Aux5, 34, 33}, {B::Aux8, 40, 39}};
    for (const Case& c : cases) {
        const TSpindleButton& r = buttons.button(c.button);
        EXPECT_EQ(r.activeImage, c.active);
        EXPECT_EQ(r.InactiveImage, c.inactive);
        EXPECT_EQ(r.shownImage, c.inactive);
        EXPECT_FALSE(r.active);
    }
}

TEST(ControlButtons, AnUnchangedBoardStateChangesNothing) {
    ControlButtons buttons;
    BoardOutputs o;
    // A default BoardOutputs matches the state the buttons start from, so nothing changes.
    EXPECT_FALSE(buttons.showBoardState(o)); // as initially received
    o.aux[2] = true;
    o.thc = true;
    EXPECT_TRUE(buttons.showBoardState(o));
    // Sending the identical state twice changes nothing the second time.
    EXPECT_FALSE(buttons.showBoardState(o));
    EXPECT_TRUE(buttons.button(B::Aux3).down);
    EXPECT_TRUE(showsActive(buttons.button(B::Aux3)));
    EXPECT_TRUE(buttons.button(B::THC).down);
    EXPECT_FALSE(buttons.button(B::Aux2).down);
}

TEST(ControlButtons, SpindleBlinksWhileOnAndStopsOnItsInactivePicture) {
    ControlButtons buttons;
    RecordingPort port;
    BoardOutputs o;
    o.cw = true;
    ASSERT_TRUE(buttons.showBoardState(o));
    std::vector<bool> seen;
    // Four ticks give active, inactive, active, inactive: the first tick after switching on shows
    // the active picture, and each tick reports a change.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(buttons.ButtonsTimer());
        seen.push_back(showsActive(buttons.button(B::CW)));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(buttons.button(B::CW).down); // blinking buttons never latch
    EXPECT_FALSE(showsActive(buttons.button(B::CCW)));

    // A click while it blinks switches the spindle off.
    port.cwOn = true;
    // The port reports CW on, so the click switches both directions off.
    buttons.click(B::CW, port);
    EXPECT_EQ(port.sent, (std::vector<std::string>{"SetSpindle(0,0)"}));

    // Leaving it on the active picture proves that the board switching CW off resets it to the
    // inactive picture, after which nothing blinks and the timer reports no change.
    buttons.ButtonsTimer(); // on its active picture
    o.cw = false;
    ASSERT_TRUE(buttons.showBoardState(o));
    EXPECT_FALSE(buttons.button(B::CW).active);
    EXPECT_FALSE(showsActive(buttons.button(B::CW)));
    EXPECT_FALSE(buttons.ButtonsTimer());
}

TEST(ControlButtons, SpindleClicksWithABoard) {
    struct Case {
        B button;
        bool cwOn, ccwOn;
        const char* sent;
    };
    // CW sends (1,0) unless CW is already on, which sends (0,0); CCW likewise; a click never turns
    // on both directions.
    const Case cases[] = {
        {B::CW, false, false, "SetSpindle(1,0)"}, {B::CW, true, false, "SetSpindle(0,0)"},
        {B::CW, false, true, "SetSpindle(1,0)"},  {B::CCW, false, false, "SetSpindle(0,1)"},
        {B::CCW, false, true, "SetSpindle(0,0)"}, {B::CCW, true, false, "SetSpindle(0,1)"},
    };
    for (const Case& c : cases) {
        ControlButtons buttons;
        RecordingPort port;
        port.cwOn = c.cwOn;
        port.ccwOn = c.ccwOn;
        buttons.click(c.button, port);
        EXPECT_EQ(port.sent, std::vector<std::string>{c.sent});
        // The display waits for the board.
        EXPECT_FALSE(buttons.button(B::CW).active);
        EXPECT_FALSE(buttons.button(B::CCW).active);
    }
}

// Without a board no command is sent; the display toggles, and activating one direction clears the
// other.
TEST(ControlButtons, SpindleClicksWithoutABoardOnlyChangeTheDisplay) {
    ControlButtons buttons;
    RecordingPort port;
    port.isConnected = false;
    buttons.click(B::CW, port);
    EXPECT_TRUE(buttons.button(B::CW).active);
    buttons.click(B::CCW, port);
    EXPECT_TRUE(buttons.button(B::CCW).active);
    EXPECT_FALSE(buttons.button(B::CW).active);
    EXPECT_FALSE(showsActive(buttons.button(B::CW)));
    buttons.ButtonsTimer();
    EXPECT_TRUE(showsActive(buttons.button(B::CCW))); // CCW blinks
    buttons.click(B::CCW, port);
    EXPECT_FALSE(buttons.button(B::CCW).active);
    EXPECT_FALSE(showsActive(buttons.button(B::CCW)));
    EXPECT_TRUE(port.sent.empty());
}

// Aux and THC latch and toggle down; Flood and Mist become active and blink instead of latching,
// and each click sends the new state.
TEST(ControlButtons, LatchingAndCoolantClicksSendTheNewState) {
    ControlButtons buttons;
    RecordingPort port;
    buttons.click(B::Aux5, port);
    EXPECT_TRUE(buttons.button(B::Aux5).down);
    EXPECT_TRUE(showsActive(buttons.button(B::Aux5)));
    buttons.click(B::Aux5, port);
    EXPECT_FALSE(buttons.button(B::Aux5).down);
    buttons.click(B::THC, port);
    EXPECT_TRUE(buttons.button(B::THC).down);
    buttons.click(B::Flood, port);
    EXPECT_TRUE(buttons.button(B::Flood).active);
    EXPECT_FALSE(buttons.button(B::Flood).down);
    buttons.ButtonsTimer();
    EXPECT_TRUE(showsActive(buttons.button(B::Flood)));
    buttons.click(B::Flood, port);
    EXPECT_FALSE(showsActive(buttons.button(B::Flood)));
    buttons.click(B::Mist, port);
    EXPECT_EQ(port.sent, (std::vector<std::string>{"SetAux5(1)", "SetAux5(0)", "SetTHC(1)",
                                                   "SetFlood(1)", "SetFlood(0)", "SetMist(1)"}));
}

// Aux1 was clicked down; with the board state unchanged it stays down, but a change to aux[1]
// (Aux2) makes every aux button take the board's values.
TEST(ControlButtons, AButtonOnAnOutputThatChangesNothingFollowsOnlyABoardChange) {
    // An aux output without an output bit: the board never switches it.
    ControlButtons buttons;
    RecordingPort port;
    buttons.click(B::Aux1, port);
    BoardOutputs o; // the board's state is unchanged: the button stays down
    EXPECT_FALSE(buttons.showBoardState(o));
    EXPECT_TRUE(buttons.button(B::Aux1).down);
    o.aux[1] = true; // another aux changes: all aux buttons follow the board
    EXPECT_TRUE(buttons.showBoardState(o));
    EXPECT_FALSE(buttons.button(B::Aux1).down);
    EXPECT_TRUE(buttons.button(B::Aux2).down);
}

} // namespace
} // namespace sparvel
