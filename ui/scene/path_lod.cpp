/*
 * Merges runs of chained, one-colour segments into single index pairs for coarse drawing. It also
 * picks, from three tolerances that are fractions of the path's size, the coarsest one still small
 * enough.
 */
#include "ui/scene/path_lod.h"

#include <cmath>

namespace sparvel::scene {

namespace {

bool within(TVector3f p, TVector3f start, float tolerance) {
    return std::abs(p.x - start.x) <= tolerance && std::abs(p.y - start.y) <= tolerance &&
           std::abs(p.z - start.z) <= tolerance;
}

} // namespace

std::vector<uint32_t> coarseSegments(std::span<const TVector3f> nodes,
                                     std::span<const uint32_t> colours, float tolerance) {
    std::vector<uint32_t> out;
    // A trailing odd node is ignored. colours is read at every node index of each whole segment.
    const size_t segments = nodes.size() / 2;
    size_t i = 0;
    while (i < segments) {
        const size_t first = 2 * i;
        const TVector3f start = nodes[first];
        size_t last = first + 1;
        size_t j = i + 1;
        // Extend while the next segment continues this one in the same colour
        // and its end stays near the run's start.
        while (j < segments && nodes[2 * j] == nodes[last] &&
               colours[2 * j] == colours[first] && colours[2 * j + 1] == colours[first] &&
               within(nodes[2 * j + 1], start, tolerance) && within(nodes[last], start, tolerance)) {
            last = 2 * j + 1;
            ++j;
        }
        out.push_back(static_cast<uint32_t>(first));
        out.push_back(static_cast<uint32_t>(last));
        i = j;
    }
    return out;
}

std::vector<float> lodTolerances(float size) {
    std::vector<float> t;
    if (!(size > 0))
        return t;
    // A size of 8192 gives 1, 4 and 16. A zero, negative or NaN size gives no tolerances.
    for (float divisor : {8192.0f, 2048.0f, 512.0f})
        t.push_back(size / divisor);
    return t;
}

int chooseLod(std::span<const float> tolerances, double maxWorld) {
    int chosen = -1;
    // Tolerances ascend, so the last one within maxWorld is the coarsest. If even the finest
    // exceeds it, -1 remains.
    for (size_t k = 0; k < tolerances.size(); ++k)
        if (tolerances[k] <= maxWorld)
            chosen = static_cast<int>(k);
    return chosen;
}

} // namespace sparvel::scene
