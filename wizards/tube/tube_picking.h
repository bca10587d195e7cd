#pragma once
// Picking in the 3D view as geometry: the window turns the pointer into a ray
// in scene coordinates and a tolerance (the world size of a few pixels at the
// tube), and these find what the ray touches.

#include "wizards/tube/tube_cut_list.h"

#include <optional>

namespace sparvel::tube {

struct Ray {
    Vec3 origin;
    Vec3 direction; // need not be normalised
};

// Where the ray first meets the tube (radius, X from 0 to length, capped).
std::optional<Vec3> rayTubeHit(const Ray& ray, double tubeRadius, double tubeLength);

// The path whose drawn polyline passes within `tolerance` of the ray, the one
// nearest the viewer when several do; none when no path does.
std::optional<size_t> pickPath(const TubeCutList& cuts, const Ray& ray, double tolerance);

// As pickPath, but a path behind the tube's near wall (as the pointer sees
// it) is hidden by the tube and not picked.
std::optional<size_t> pickVisiblePath(const TubeCutList& cuts, const Ray& ray, double tolerance,
                                      double tubeRadius, double tubeLength);

} // namespace sparvel::tube
