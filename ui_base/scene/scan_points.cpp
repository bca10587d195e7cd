/*
 * Converts the board's step counts to millimetres with each axis's resolution and appends the
 * non-empty entries.
 */
#include "ui_base/scene/scan_points.h"

#include <algorithm>

namespace sparvel::scene {

int32_t AddPointsToScan(std::span<const TScanDataPoint> buffer, const ConfigSnapshot& config,
                        std::vector<TVector3f>& points) {
    const auto mm = [&](int32_t steps, size_t axis) {
        const double res = config.Axis[axis].resolution;
        // An axis with zero resolution yields 0 rather than dividing by zero.
        return static_cast<float>(res != 0 ? steps / res : 0);
    };
    int32_t added = 0;
    for (const TScanDataPoint& p : buffer.first(std::min(buffer.size(), kScanBufferEntries))) {
        // Only X marks an empty entry; Y and Z are not checked.
        if (p.x == kEmptyScanEntry)
            continue;
        points.push_back({mm(p.x, 0), mm(p.y, 1), mm(p.z, 2)});
        ++added;
    }
    return added;
}

} // namespace sparvel::scene
