#pragma once
// Firmware reprogramming as the board does it: on the request (with the guard
// bytes) it stops, goes silent while it restarts, loads the firmware image it
// finds in the card's "Sparvel" folder and comes back with that image's version
// and the configuration it keeps in flash.

#include <optional>
#include <string>

#include "board_sim/sd_card.h"

namespace sparvel::board {

// The folder at the top of the card that holds the firmware image.
inline constexpr const char* kFirmwareFolder = "Sparvel";
// An image is named "SparvelFW" + its version's digits + ".rom".
inline constexpr const char* kFirmwarePrefix = "SparvelFW";

struct FirmwareOptions {
    // Machine time the board stays silent after the request: well within the
    // 26 s the program waits before it asks for the version again.
    double restartSilenceMs = 5000;
};

// The four-character version of the newest non-empty image in the card's
// firmware folder, or nothing when there is none.
std::optional<std::string> firmwareVersionOnCard(SdCard& card);

} // namespace sparvel::board
