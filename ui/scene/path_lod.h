#pragma once
// Coarser copies of a toolpath for drawing from afar. A million-segment path
// is mostly segments far below a pixel; a run of connected segments of one
// colour that stays inside a cube of the tolerance around its start point is
// drawn as one segment, and the vertex buffer stays the full path.

#include "toolpath/vector3f.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sparvel::scene {

// `nodes` holds segments as node pairs, `colours` one value per node. The
// result holds index pairs into `nodes`, each a drawn segment.
std::vector<uint32_t> coarseSegments(std::span<const TVector3f> nodes,
                                     std::span<const uint32_t> colours, float tolerance);

// Tolerances of the coarser copies of a path whose extent is `size`, finest first.
std::vector<float> lodTolerances(float size);

// Index of the coarsest copy whose tolerance stays under `maxWorld`, -1 for
// the full path.
int chooseLod(std::span<const float> tolerances, double maxWorld);

} // namespace sparvel::scene
