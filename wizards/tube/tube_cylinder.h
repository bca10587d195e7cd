#pragma once
// A circular cylinder along the X axis, centred on the origin and closed by flat
// caps: the other pipe of a saddle cut and the tube itself for holes and picking.

#include "wizards/tube/tube_vector.h"

#include <optional>

namespace sparvel::tube {

struct CappedCylinder {
    double radius = 1;
    double length = 1;

    // Distance t >= 0 along the normalised direction `d` from `s` to the first
    // crossing of the side or a cap (0 when `s` lies on the surface); none when
    // the ray passes by.
    std::optional<double> hit(Vec3 s, Vec3 d) const;
};

} // namespace sparvel::tube
