#pragma once
// Points of a 3D scan as the board reports them: a buffer of 40 entries in
// steps, an X of 2147483647 marking an empty entry.

#include "config/config_snapshot.h"
#include "controller_library/MorvaneController.h"
#include "toolpath/vector3f.h"

#include <span>
#include <vector>

namespace sparvel::scene {

inline constexpr size_t kScanBufferEntries = 40;
inline constexpr int32_t kEmptyScanEntry = 2147483647;

// Appends the filled entries among the first 40, in millimetres; how many.
int32_t AddPointsToScan(std::span<const TScanDataPoint> buffer, const ConfigSnapshot& config,
                        std::vector<TVector3f>& points);

} // namespace sparvel::scene
