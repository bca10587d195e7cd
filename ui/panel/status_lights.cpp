#include "ui/panel/status_lights.h"

namespace sparvel {

namespace {

// lo <-> lo + 1; a dark light (6) comes back on its first picture.
int toggled(int image, int lo) {
    return image == lo ? lo + 1 : lo;
}

} // namespace

StatusLightFrame StatusLights::showLightsAndButtons(TControllerStatus boardState, bool connected) {
    using enum TControllerStatus;
    using P = PanelButtonPosition;
    StatusLightFrame f = frame_;
    f.RedLED = toggled(f.RedLED, 4);
    f.OrangeLED = toggled(f.OrangeLED, 2);
    f.GreenLed = toggled(f.GreenLed, 0);
    f.pause = f.stop = P::Unchanged;
    switch (boardState) {
    case csIdle:
        f.OrangeLED = 2, f.RedLED = 4, f.GreenLed = 0;
        f.pause = f.stop = P::Up;
        break;
    case csStop: // red blinks
        f.OrangeLED = 2, f.GreenLed = 0;
        f.stop = P::Down;
        break;
    case csStopPause: // red and orange blink
        f.GreenLed = 0;
        f.stop = f.pause = P::Down;
        break;
    case csPause: // orange blinks
        f.RedLED = 4, f.GreenLed = 0;
        f.pause = P::Down, f.stop = P::Up;
        break;
    case csLimit: // red blinks
        f.OrangeLED = 2, f.GreenLed = 0;
        break;
    default: // moving or waiting: green blinks
        f.OrangeLED = 2, f.RedLED = 4;
        f.pause = P::Up;
        break;
    }
    if (!connected) {
        f.RedLED = f.OrangeLED = f.GreenLed = kLightDisconnected;
        f.pause = f.stop = P::Up;
    }
    frame_ = f;
    return f;
}

} // namespace sparvel
