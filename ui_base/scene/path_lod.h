#pragma once
// Coarser copies of a toolpath for drawing from afar. A million-segment path
// is mostly segments far below a pixel: a run of connected segments of one
// colour whose nodes all stay within the tolerance of the straight line from
// the run's start to its end is drawn as that one line. Each copy is made from
// the one before, so all copies together cost about two passes over the path;
// the vertex buffer always holds the full path, a copy is only indices.

#include "toolpath/vector3f.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace sparvel::scene {

// Distance of p from the line through a and b (from a when they coincide).
inline float distanceToChord(TVector3f p, TVector3f a, TVector3f b) {
    const TVector3f ab = b - a, ap = p - a;
    const float len = length(ab);
    if (len == 0)
        return length(ap);
    const TVector3f c{ap.y * ab.z - ap.z * ab.y, ap.z * ab.x - ap.x * ab.z,
                      ap.x * ab.y - ap.y * ab.x};
    return length(c) / len;
}

// Longest run merged into one segment, so that checking a run stays cheap.
inline constexpr size_t kMaxLodRun = 16;

// `segments`: index pairs into the nodes, each a drawn segment (empty: the
// nodes taken two by two). `node(i)` and `colour(i)` read node i. Appends to
// `out` the index pairs of the coarser copy of the input segments [from, to),
// no run reaching past `to`: a long path is made coarser a stretch at a time.
template <class NodeAt, class ColourAt>
void coarseSegmentsOf(NodeAt node, ColourAt colour, std::span<const uint32_t> segments,
                      float tolerance, size_t from, size_t to, std::vector<uint32_t>& out) {
    const bool identity = segments.empty();
    const auto first = [&](size_t s) { return identity ? uint32_t(2 * s) : segments[2 * s]; };
    const auto last = [&](size_t s) { return identity ? uint32_t(2 * s + 1) : segments[2 * s + 1]; };
    size_t s = from;
    while (s < to) {
        const uint32_t start = first(s);
        const TVector3f a = node(start);
        const uint32_t c = colour(start);
        size_t end = s; // last input segment of the run
        while (end + 1 < to && end + 1 - s < kMaxLodRun) {
            const size_t next = end + 1;
            if (!(node(first(next)) == node(last(end))) || colour(first(next)) != c ||
                colour(last(next)) != c || colour(last(end)) != c)
                break;
            const TVector3f b = node(last(next));
            bool straight = true;
            for (size_t k = s; k <= end && straight; ++k)
                straight = distanceToChord(node(last(k)), a, b) <= tolerance;
            if (!straight)
                break;
            end = next;
        }
        out.push_back(start);
        out.push_back(last(end));
        s = end + 1;
    }
}

// How many segments a coarser copy is made from: `nodeCount` nodes taken two
// by two, or the index pairs of the copy before.
inline size_t lodInputSegments(size_t nodeCount, std::span<const uint32_t> segments) {
    return segments.empty() ? nodeCount / 2 : segments.size() / 2;
}

// The whole coarser copy at once.
template <class NodeAt, class ColourAt>
std::vector<uint32_t> coarseSegments(NodeAt node, ColourAt colour, size_t nodeCount,
                                     std::span<const uint32_t> segments, float tolerance) {
    const size_t count = lodInputSegments(nodeCount, segments);
    std::vector<uint32_t> out;
    out.reserve(count);
    coarseSegmentsOf(node, colour, segments, tolerance, 0, count, out);
    return out;
}

// Tolerances to try for the coarser copies of a path whose extent is `size`,
// finest first, each half as coarse again as the one before.
std::vector<float> lodTolerances(float size);
// A coarser copy is kept only when it draws this share of the copy before it
// or less; otherwise it costs memory and saves no time.
inline constexpr double kLodKeepRatio = 0.8;

} // namespace sparvel::scene
