#pragma once
// The canonical layer's world model taken whole, so that an interpretation
// that must leave nothing behind (a preview in the window, an interpreter run
// again from its start) can put all of it back, not only position, origin
// and tools.

#include "interpreter/canon.h"

#include <array>
#include <cstdint>

namespace sparvel {

struct CanonWorldModel {
    std::array<double, 6> position{}, origin{}, probe{};
    int32_t plane = 0, activeSlot = 0, selectedSlot = 0;
    double feed = 0, speed = 0;
    int32_t turning = 0;
    double spindlePause = 0;
    int32_t flood = 0, mist = 0, unitType = 0;
    double unitFactor = 1;
    int32_t motionMode = 0, toolChangeMode = 0, toolChangeCount = 0;

    static CanonWorldModel of(const interp::Canon& canon);
    void restoreInto(interp::Canon& canon) const;
};

} // namespace sparvel
