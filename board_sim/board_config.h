#pragma once
// The board's configuration: the active copy the machine runs with and the copy
// kept in flash, which the active copy is loaded from at power-on.

#include <cstdint>
#include <optional>

#include "controller_library/MorvaneController.h"
#include "controller_library/record_codec.h"

namespace sparvel::board {

using morvane::kConfigGuardWord;

// A configuration that lets every axis move at once over a generous range at
// sensible speeds: 100 steps per mm (or degree), 6000 mm/min, 500 mm/s^2, linear
// axes within +-1000 mm, rotary axes without limits.
TConfigData factoryConfig();

bool sameBytes(const TConfigData& a, const TConfigData& b);

class ConfigStore {
public:
    // A board whose flash never held a configuration starts with the factory one.
    explicit ConfigStore(std::optional<TConfigData> flash = std::nullopt);

    const TConfigData& active() const { return active_; }
    // Empty while nothing was ever stored in flash.
    const std::optional<TConfigData>& flash() const { return flash_; }

    // Takes the block as the active copy, and into flash when asked.
    void store(const TConfigData& config, bool inFlash);
    // The active copy equals the flash copy byte for byte.
    bool matches() const;
    // What a restart does: the active copy comes back from flash (or the factory).
    void reloadFromFlash();

private:
    TConfigData active_;
    std::optional<TConfigData> flash_;
};

} // namespace sparvel::board
