/*
 * Builds the meshes and segment lists for the view's fixed objects from a few helpers. Each
 * triangle is appended with one flat normal shared by its three vertices. A quad is split into two
 * triangles, and a prism along Y is built from a polygon section as wall quads plus
 * fan-triangulated caps. Circle sections feed the cylinder, the disk and the rotary part; the
 * cylinder is built along Y and then turned onto Z. The line routines return flat lists in which
 * each consecutive pair of points is one segment.
 */
#include "ui_base/scene/shapes.h"

#include <cmath>
#include <numbers>

namespace sparvel::scene {

namespace {

// Each triangle gets three fresh vertices and its face normal three times, so Vertices and Normals
// always grow by the same count and the shading stays flat.
void addTriangle(TMeshObject& m, TVector3f a, TVector3f b, TVector3f c) {
    const TVector3f n = triangleNormal(a, b, c);
    m.Vertices.insert(m.Vertices.end(), {a, b, c});
    m.Normals.insert(m.Normals.end(), {n, n, n});
}

// The quad is split along the diagonal a-c, so both triangles keep its winding; the corners must
// be given in order around the quad.
void addQuad(TMeshObject& m, TVector3f a, TVector3f b, TVector3f c, TVector3f d) {
    addTriangle(m, a, b, c);
    addTriangle(m, a, c, d);
}

// A prism along Y from y0 to y1 whose section is the polygon `section` (x, z).
void addPrismY(TMeshObject& m, const std::vector<std::pair<float, float>>& section, float y0,
               float y1) {
    const size_t n = section.size();
    // Side walls: each section edge, including the closing edge from the last point back to the
    // first via the modulo, becomes one quad from y0 up to y1.
    for (size_t i = 0; i < n; ++i) {
        const auto [x0, z0] = section[i];
        const auto [x1, z1] = section[(i + 1) % n];
        addQuad(m, {x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0});
    }
    // Caps are a fan from section[0], so n points give n - 2 triangles (4 give 2) and fewer than 3
    // give none. The bottom cap swaps b and c so it faces the other way. A fan covers the section
    // correctly when the section is convex, as the circles and jaw quads here are.
    for (size_t i = 1; i + 1 < n; ++i) {
        const auto [ax, az] = section[0];
        const auto [bx, bz] = section[i];
        const auto [cx, cz] = section[i + 1];
        addTriangle(m, {ax, y0, az}, {cx, y0, cz}, {bx, y0, bz});
        addTriangle(m, {ax, y1, az}, {bx, y1, bz}, {cx, y1, cz});
    }
}

std::vector<std::pair<float, float>> circle(float radius, int sides) {
    std::vector<std::pair<float, float>> s;
    for (int i = 0; i < sides; ++i) {
        // The angle runs negative, so with 4 sides the points are (r, 0), (0, -r), (-r, 0), (0,
        // r), in that order.
        const double t = -2 * std::numbers::pi * i / sides;
        s.emplace_back(static_cast<float>(radius * std::cos(t)),
                       static_cast<float>(radius * std::sin(t)));
    }
    return s;
}

} // namespace

TMeshObject cylinderMesh(float radius, float height, int sides) {
    TMeshObject along;
    // Spanning from -height/2 to height/2 centres the cylinder on the origin before it is turned.
    addPrismY(along, circle(radius, sides), -height / 2, height / 2);
    // Y onto Z: (x, y, z) -> (x, -z, y) keeps the winding.
    for (auto* list : {&along.Vertices, &along.Normals})
        for (TVector3f& v : *list)
            v = {v.x, -v.z, v.y};
    return along;
}

TMeshObject diskMesh(float radius, int sides) {
    TMeshObject m;
    const auto s = circle(radius, sides);
    // One triangle from the centre per side, closing the last side onto the first through the
    // modulo; the circle's second coordinate goes into y negated.
    for (size_t i = 0; i < s.size(); ++i) {
        const auto [x0, y0] = s[i];
        const auto [x1, y1] = s[(i + 1) % s.size()];
        addTriangle(m, {0, 0, 0}, {x1, -y1, 0}, {x0, -y0, 0});
    }
    return m;
}

TMeshObject rotaryPartMesh(float radius) {
    TMeshObject m;
    // The chuck body is a 32-sided prism from -0.6 r up to 0; the jaws stand on its top face from
    // 0 to 0.35 r.
    addPrismY(m, circle(radius, 32), -radius * 0.6f, 0);
    const float w = radius * 0.18f, inner = radius * 0.25f, outer = radius * 0.9f;
    for (int jaw = 0; jaw < 3; ++jaw) {
        const double t = 2 * std::numbers::pi * jaw / 3;
        const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
        // at(r, side) is a point r along the jaw's direction (c, s), shifted by side across it.
        // For radius 10 and jaw 0 (c 1, s 0), w is 1.8, inner 2.5 and outer 9, giving the corners
        // (2.5, -1.8), (2.5, 1.8), (9, 1.8), (9, -1.8).
        const auto at = [&](float r, float side) {
            return std::pair<float, float>{r * c - side * s, r * s + side * c};
        };
        addPrismY(m, {at(inner, -w), at(inner, w), at(outer, w), at(outer, -w)}, 0,
                  radius * 0.35f);
    }
    return m;
}

std::vector<TVector3f> gridLines(float xMin, float xMax, float yMin, float yMax, float step,
                                 float z) {
    std::vector<TVector3f> out;
    // The comparisons are negated so that a NaN argument also returns an empty list.
    if (!(step > 0) || !(xMax >= xMin) || !(yMax >= yMin))
        return out;
    // Never more than a few thousand lines, whatever the step.
    const float minStep = std::max(xMax - xMin, yMax - yMin) / 2000;
    // For a span of 400 and a step of 0.01, minStep is 0.2, giving at most 2001 lines each way.
    if (step < minStep)
        step = minStep;
    // The small tolerance keeps the last line at xMax (or yMax) when the float sum overshoots it
    // slightly.
    for (float x = xMin; x <= xMax + step * 1e-3f; x += step)
        out.insert(out.end(), {{x, yMin, z}, {x, yMax, z}});
    for (float y = yMin; y <= yMax + step * 1e-3f; y += step)
        out.insert(out.end(), {{xMin, y, z}, {xMax, y, z}});
    return out;
}

std::vector<TVector3f> boxEdges(TVector3f a, TVector3f b) {
    // Corners 0 to 3 run around the a.z face and 4 to 7 around the b.z face in the same order. The
    // edge table links each face's ring and then the four verticals, so the output has 24 points.
    const TVector3f c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                            {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    std::vector<TVector3f> out;
    for (const auto& e : kEdges)
        out.insert(out.end(), {c[e[0]], c[e[1]]});
    return out;
}

} // namespace sparvel::scene
