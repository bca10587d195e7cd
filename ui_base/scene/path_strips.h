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
#include <utility>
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

// Plans the strips of a set a stretch of segments at a time, so that a long
// path is planned over several frames. `joins(s)`: segment s starts on the
// node (and in the colour) segment s - 1 ends with, for s from 1 on.
class StripPlanner {
public:
    explicit StripPlanner(size_t segments) : next_(segments == 0 ? 0 : 1) {
        plan_.segments = segments;
        if (segments > 0)
            plan_.runStarts.push_back(0);
    }
    // Looks at up to `count` more segments; true once the plan is complete.
    template <class Joins> bool step(Joins joins, size_t count) {
        const size_t segments = plan_.segments;
        for (const size_t end = std::min(segments, next_ + count); next_ < end; ++next_) {
            if (joins(next_))
                continue;
            // Too many strips already: separate segments cost less.
            if ((plan_.runStarts.size() + 1) * kMinStripSegments > segments) {
                plan_.runStarts.clear();
                plan_.runStarts.shrink_to_fit();
                next_ = segments;
                return true;
            }
            plan_.runStarts.push_back(static_cast<uint32_t>(next_));
        }
        return next_ >= segments;
    }
    PathStrips take() { return std::move(plan_); }

private:
    PathStrips plan_;
    size_t next_; // the next segment to look at
};

template <class Joins> PathStrips planStrips(size_t segments, Joins joins) {
    StripPlanner planner(segments);
    planner.step(joins, segments);
    return planner.take();
}

// Walks the nodes whose positions and colours fill the buffer, in its order,
// a stretch at a time.
class VertexWalk {
public:
    // Hands up to `count` more nodes to `take`; true once all were handed.
    template <class Take> bool step(const PathStrips& plan, size_t count, Take take) {
        if (!plan.strips()) {
            const size_t end = std::min(2 * plan.segments, vertex_ + count);
            for (; vertex_ < end; ++vertex_)
                take(static_cast<uint32_t>(vertex_));
            return vertex_ >= 2 * plan.segments;
        }
        // In strip r: its first segment's start, then every segment's end.
        for (; count > 0 && run_ < plan.runStarts.size(); --count) {
            const size_t first = plan.runStarts[run_];
            take(static_cast<uint32_t>(inRun_ == 0 ? 2 * first : 2 * (first + inRun_ - 1) + 1));
            if (++inRun_ > plan.runLength(run_)) {
                ++run_;
                inRun_ = 0;
            }
        }
        return run_ >= plan.runStarts.size();
    }

private:
    size_t vertex_ = 0; // without strips
    size_t run_ = 0, inRun_ = 0;
};

// The nodes whose positions and colours fill the buffer, in its order.
template <class Take> void forEachVertexNode(const PathStrips& plan, Take take) {
    VertexWalk walk;
    walk.step(plan, plan.vertexCount(), take);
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
