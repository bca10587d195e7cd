#include "wizards/tube/tube_picking.h"

#include "wizards/tube/tube_cylinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sparvel::tube {

namespace {

struct Approach {
    double distance; // between the ray and the segment
    double along;    // ray parameter of the closest point (unit direction)
};

// Closest approach of the ray o + t d (t >= 0, d unit) and the segment a..b.
Approach closestApproach(Vec3 o, Vec3 d, Vec3 a, Vec3 b) {
    const Vec3 e = b - a;
    const Vec3 w = o - a;
    const double ee = dot(e, e), de = dot(d, e), dw = dot(d, w), ew = dot(e, w);
    double t = 0, s = 0;
    const double denom = ee - de * de; // |d| = 1
    if (ee == 0) {
        t = std::max(0.0, -dw);
    } else {
        s = denom > 1e-12 * ee ? std::clamp((ew - de * dw) / denom, 0.0, 1.0) : 0.0;
        t = std::max(0.0, dot(d, a + s * e - o));
        // With t fixed, the segment's nearest point may have moved.
        s = std::clamp(dot(o + t * d - a, e) / ee, 0.0, 1.0);
        t = std::max(0.0, dot(d, a + s * e - o));
    }
    return {((o + t * d) - (a + s * e)).length(), t};
}

} // namespace

std::optional<Vec3> rayTubeHit(const Ray& ray, double tubeRadius, double tubeLength) {
    const double len = ray.direction.length();
    if (len == 0)
        return std::nullopt;
    const Vec3 d = (1 / len) * ray.direction;
    // The tube starts at X = 0; the cylinder is centred on the origin.
    const Vec3 o{ray.origin.x - tubeLength / 2, ray.origin.y, ray.origin.z};
    const auto t = CappedCylinder{tubeRadius, tubeLength}.hit(o, d);
    if (!t)
        return std::nullopt;
    return ray.origin + *t * d;
}

namespace {

// Approaches farther along the ray than `maxAlong` do not count.
std::optional<size_t> pickUpTo(const TubeCutList& cuts, const Ray& ray, double tolerance,
                               double maxAlong) {
    const double len = ray.direction.length();
    if (len == 0)
        return std::nullopt;
    const Vec3 d = (1 / len) * ray.direction;
    std::optional<size_t> best;
    double bestAlong = 0;
    for (size_t i = 0; i < cuts.CutCount(); ++i) {
        const CutPath& path = cuts.path(i);
        const auto& pts = path.points;
        for (size_t k = 0; k < pts.size(); ++k) {
            const Vec3 a = scenePoint(path, pts[k]);
            const Vec3 b = k + 1 < pts.size() ? scenePoint(path, pts[k + 1]) : a;
            const Approach near = closestApproach(ray.origin, d, a, b);
            if (near.distance <= tolerance && near.along <= maxAlong &&
                (!best || near.along < bestAlong)) {
                best = i;
                bestAlong = near.along;
            }
        }
    }
    return best;
}

} // namespace

std::optional<size_t> pickPath(const TubeCutList& cuts, const Ray& ray, double tolerance) {
    return pickUpTo(cuts, ray, tolerance, std::numeric_limits<double>::infinity());
}

std::optional<size_t> pickVisiblePath(const TubeCutList& cuts, const Ray& ray, double tolerance,
                                      double tubeRadius, double tubeLength) {
    double maxAlong = std::numeric_limits<double>::infinity();
    if (const auto wall = rayTubeHit(ray, tubeRadius, tubeLength))
        // Paths lie on the wall: one the pointer touches there is still in front.
        maxAlong = (*wall - ray.origin).length() + 2 * tolerance;
    return pickUpTo(cuts, ray, tolerance, maxAlong);
}

} // namespace sparvel::tube
