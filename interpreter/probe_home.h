#pragma once
// Straight probing and the reference moves: G28 to the stored home point, G30
// and G30.1 .. G30.5, which become homing commands for the board, one axis
// group at a time in the order of the configured home sequences.

#include <array>
#include <cstdint>
#include <optional>

#include "interpreter/canon.h"
#include "interpreter/setup.h"

namespace sparvel::interp {

// Axis bits of the homing commands: X 1, Y 2, Z 4, A 8, B 16, C 32.
inline constexpr uint8_t axisBit(int32_t axis) {
    return static_cast<uint8_t>(1u << axis);
}

// One home sequence slot: the axes homed together and how.
struct HomeSequenceSlot {
    std::array<int32_t, 6> Axis{};
    int32_t count = 0;
    std::array<int32_t, 6> speed{}; // steps per second
    std::array<int32_t, 6> divider{};
    std::array<int32_t, 6> direction{}; // 1 when the axis does not home in reverse
};
using SearchHomeSlots = std::array<HomeSequenceSlot, 6>;

// Homing speed of an axis in steps per second; nothing when it does not
// come out as a whole number of at least 1.
std::optional<int32_t> homingSpeed(const HomingAxis& axis);

// Machine coordinates to program coordinates: each minus its work offset and
// G92 offset, Z also minus the tool length offset.
void find_relative(double x1, double y1, double z1, double AA_1, double BB_1, double CC_1,
                   double& x2, double& y2, double& z2, double& AA_2, double& BB_2, double& CC_2,
                   const TSetup_struct& settings);

// Homes the axes of `mask` (all axes, by home sequence, when 0); the end
// point `end` (program coordinates, X .. C) comes back with the home
// positions of the homed axes where the search sets them.
int32_t rs274ngc_home_axis(std::array<double, 6>& end, uint8_t mask, TSetup_struct& settings,
                           Canon& canon);
int32_t rs274ngc_do_multiple_home(std::array<double, 6>& end, const HomeSequenceSlot& slot,
                                  const HomingSettings& axes, TSetup_struct& settings,
                                  Canon& canon);

} // namespace sparvel::interp
