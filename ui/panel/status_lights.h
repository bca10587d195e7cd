#pragma once
// The run panel's three status lights and the Pause and Stop buttons: each
// polling pass is one blink step, whose pictures follow the board state.

#include "controller_library/MorvaneController.h"

#include <cstdint>

namespace sparvel {

// Where a Pause or Stop button goes at a blink step.
enum class PanelButtonPosition : uint8_t { Unchanged, Up, Down };

// Image numbers of the light pictures: red 4/5, orange 2/3, green 0/1, and 6
// (dark) for all three when no board is connected.
inline constexpr int kLightDisconnected = 6;

struct StatusLightFrame {
    int RedLED = 4;
    int OrangeLED = 2;
    int GreenLed = 0;
    PanelButtonPosition pause = PanelButtonPosition::Unchanged;
    PanelButtonPosition stop = PanelButtonPosition::Unchanged;

    bool operator==(const StatusLightFrame&) const = default;
};

class StatusLights {
public:
    // One blink step (showLightsAndButtons): the lights the state does not fix
    // alternate between their two pictures.
    StatusLightFrame showLightsAndButtons(TControllerStatus boardState, bool connected);
    const StatusLightFrame& current() const { return frame_; }

private:
    StatusLightFrame frame_;
};

} // namespace sparvel
