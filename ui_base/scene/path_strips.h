#pragma once
// Where a line set's segments lie in the vertex buffer. A toolpath is mostly
// runs of moves each starting where the one before ended: such a run is kept
// as a strip, its shared nodes once, which nearly halves the vertex data of a
// long program (held in the window's own memory by software OpenGL). A set of
// mostly separate segments (rapids) stays two vertices a segment, as a strip
// per segment would only add to it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sparvel::scene {

// Strips are kept only when they hold this many segments on average or more.
inline constexpr size_t kMinStripSegments = 3;

struct PathStrips {
    size_t segments = 0;
    // The first segment of each strip; empty: two vertices a segment.
    std::vector<uint32_t> runStarts;

    bool strips() const { return !runStarts.empty(); }
    size_t vertexCount() const { return strips() ? segments + runStarts.size() : 2 * segments; }
    // The vertex that draws node n: 2 s starts segment s, 2 s + 1 ends it.
    uint32_t vertexOf(uint32_t node) const {
        if (!strips())
            return node;
        const uint32_t s = node / 2;
        const auto run = std::upper_bound(runStarts.begin(), runStarts.end(), s) - runStarts.begin() - 1;
        return s + static_cast<uint32_t>(run) + (node & 1);
    }
    // Segments in strip r.
    size_t runLength(size_t r) const {
        const size_t end = r + 1 < runStarts.size() ? runStarts[r + 1] : segments;
        return end - runStarts[r];
    }
};

// `joins(s)`: segment s starts on the node (and in the colour) segment s - 1
// ends with, for s from 1 on.
template <class Joins> PathStrips planStrips(size_t segments, Joins joins) {
    PathStrips plan;
    plan.segments = segments;
    if (segments == 0)
        return plan;
    plan.runStarts.push_back(0);
    for (size_t s = 1; s < segments; ++s) {
        if (!joins(s)) {
            // Too many strips already: separate segments cost less.
            if ((plan.runStarts.size() + 1) * kMinStripSegments > segments) {
                plan.runStarts.clear();
                plan.runStarts.shrink_to_fit();
                return plan;
            }
            plan.runStarts.push_back(static_cast<uint32_t>(s));
        }
    }
    return plan;
}

// The nodes whose positions and colours fill the buffer, in its order.
template <class Take> void forEachVertexNode(const PathStrips& plan, Take take) {
    if (!plan.strips()) {
        for (size_t n = 0; n < 2 * plan.segments; ++n)
            take(static_cast<uint32_t>(n));
        return;
    }
    for (size_t r = 0; r < plan.runStarts.size(); ++r) {
        const size_t first = plan.runStarts[r];
        take(static_cast<uint32_t>(2 * first));
        for (size_t s = first; s < first + plan.runLength(r); ++s)
            take(static_cast<uint32_t>(2 * s + 1));
    }
}

// A path of millions of segments is drawn a piece at a time, each piece
// handed on to the renderer before the next: a software renderer then holds
// what it keeps for each line of one piece, not of the whole path.
inline constexpr size_t kDrawPieceVertices = 131072;

// Consecutive ranges [first, first + count) covering [0, total), none longer
// than `limit`.
template <class Draw> void forEachPiece(size_t total, size_t limit, Draw draw) {
    for (size_t first = 0; first < total; first += limit)
        draw(first, std::min(limit, total - first));
}

// Consecutive groups of strips [from, to) covering `counts` (vertices a
// strip), each as many strips as fit in `limit` vertices, and at least one.
template <class Draw> void forEachStripPiece(const std::vector<int>& counts, size_t limit, Draw draw) {
    size_t from = 0;
    while (from < counts.size()) {
        size_t to = from, vertices = 0;
        while (to < counts.size() && (to == from || vertices + static_cast<size_t>(counts[to]) <= limit))
            vertices += static_cast<size_t>(counts[to++]);
        draw(from, to);
        from = to;
    }
}

} // namespace sparvel::scene
