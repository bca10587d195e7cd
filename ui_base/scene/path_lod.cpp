/*
 * Lists tolerances from size/8192 upward, each 1.5 times the last, below size/50; none for
 * non-positive or NaN size.
 */
#include "ui_base/scene/path_lod.h"

namespace sparvel::scene {

std::vector<float> lodTolerances(float size) {
    std::vector<float> t;
    if (!(size > 0))
        return t;
    for (float tolerance = size / 8192; tolerance < size / 50; tolerance *= 1.5f)
        t.push_back(tolerance);
    return t;
}

} // namespace sparvel::scene
