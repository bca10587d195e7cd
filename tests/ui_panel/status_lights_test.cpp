// The status lights per board state over two blink steps, and the dark
// lights of a board that is not connected.

#include "ui/panel/status_lights.h"

#include <gtest/gtest.h>

namespace sparvel {
namespace {

using enum TControllerStatus;
using P = PanelButtonPosition;

TEST(StatusLights, PicturesAndButtonsPerBoardState) {
    struct Case {
        TControllerStatus state;
        StatusLightFrame first, second; // two successive steps from a fresh start
    };
    // A fresh panel starts from red 4, orange 2, green 0: the first toggle
    // shows 5, 3, 1 wherever the state lets a light blink.
    const Case cases[] = {
        {csIdle, {4, 2, 0, P::Up, P::Up}, {4, 2, 0, P::Up, P::Up}},
        {csStop, {5, 2, 0, P::Unchanged, P::Down}, {4, 2, 0, P::Unchanged, P::Down}},
        {csStopPause, {5, 3, 0, P::Down, P::Down}, {4, 2, 0, P::Down, P::Down}},
        {csPause, {4, 3, 0, P::Down, P::Up}, {4, 2, 0, P::Down, P::Up}},
        {csLimit, {5, 2, 0, P::Unchanged, P::Unchanged}, {4, 2, 0, P::Unchanged, P::Unchanged}},
        {csExecute, {4, 2, 1, P::Up, P::Unchanged}, {4, 2, 0, P::Up, P::Unchanged}},
        {csWaitInput, {4, 2, 1, P::Up, P::Unchanged}, {4, 2, 0, P::Up, P::Unchanged}},
        {csWaitTime, {4, 2, 1, P::Up, P::Unchanged}, {4, 2, 0, P::Up, P::Unchanged}},
        {csPausing, {4, 2, 1, P::Up, P::Unchanged}, {4, 2, 0, P::Up, P::Unchanged}},
        {csJogging, {4, 2, 1, P::Up, P::Unchanged}, {4, 2, 0, P::Up, P::Unchanged}},
        {csHoming, {4, 2, 1, P::Up, P::Unchanged}, {4, 2, 0, P::Up, P::Unchanged}},
        {csScanning, {4, 2, 1, P::Up, P::Unchanged}, {4, 2, 0, P::Up, P::Unchanged}},
        {csExecuteSD, {4, 2, 1, P::Up, P::Unchanged}, {4, 2, 0, P::Up, P::Unchanged}},
    };
    for (const Case& c : cases) {
        StatusLights lights;
        EXPECT_EQ(lights.showLightsAndButtons(c.state, true), c.first) << static_cast<int>(c.state);
        EXPECT_EQ(lights.showLightsAndButtons(c.state, true), c.second) << static_cast<int>(c.state);
    }
}

TEST(StatusLights, NotConnectedIsDarkWithBothButtonsUpWhateverTheLastState) {
    for (TControllerStatus last : {csStop, csStopPause, csPause, csExecute}) {
        StatusLights lights;
        lights.showLightsAndButtons(last, true);
        const StatusLightFrame dark{6, 6, 6, P::Up, P::Up};
        EXPECT_EQ(lights.showLightsAndButtons(last, false), dark);
        EXPECT_EQ(lights.showLightsAndButtons(last, false), dark);
        // Connected again: blinking starts from the first picture of each light.
        const StatusLightFrame back = lights.showLightsAndButtons(csStopPause, true);
        EXPECT_EQ(back.RedLED, 4);
        EXPECT_EQ(back.OrangeLED, 2);
        EXPECT_EQ(back.GreenLed, 0);
    }
}

} // namespace
} // namespace sparvel
