#pragma once
// The small scene the toolpath draws into: line sets (nodes drawn as separate
// segments, two nodes a segment, each node in its colour) and point sets, hung
// under a named parent object of the 3D view. The model fills them; the view
// renders them. Nothing here needs a display.

#include "config/config_snapshot.h"
#include "toolpath/model/segment_nodes.h"
#include "toolpath/vector3f.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

inline constexpr TColor kGreyNodeColour = RGBToInt(128, 128, 128);
inline constexpr uint16_t kSolidPattern = 0xFFFF;
inline constexpr uint16_t kDashedPattern = 0x0FFF;
// The view object that carries the work part: parent of every toolpath set.
inline constexpr std::string_view kWorkPartObject = "DummyCube1";

class LineSet {
public:
    LineSet(TColor lineColour, uint16_t pattern) : LineColor(lineColour), LinePattern(pattern) {}

    // Display properties, as the view reads them.
    TColor LineColor;
    uint16_t LinePattern;
    float NodeSize = 1;
    bool NodesVisible = false; // node markers
    bool SegmentMode = true;   // each node pair is a separate segment
    bool NodeColors = true;    // each segment in the colour of its nodes
    bool Visible = true;

    int32_t nodeCount() const { return static_cast<int32_t>(nodes_.size()); }
    // A node takes the colour of the whole set until nodes are greyed on
    // their own: millions are added while a program is previewed.
    void AddNode(TVector3f p) { nodes_.push_back(p); }
    // A connected path on from the last node (see SegmentNodes::pathRoom).
    TVector3f* pathRoom(size_t count) { return nodes_.pathRoom(count); }
    [[gnu::always_inline]] void tookPath(size_t count) { nodes_.tookPath(count); }
    TVector3f node(int32_t i) const { return nodes_[static_cast<size_t>(i)]; }
    TColor nodeColour(int32_t i) const {
        const auto k = static_cast<size_t>(i);
        return (k < grey_.size() ? grey_[k] : allGrey_) ? kGreyNodeColour : LineColor;
    }
    // The one colour of the first `count` nodes; nothing when they differ.
    std::optional<TColor> singleColour(int32_t count) const;
    // Nodes first..last (inclusive) take grey or the line colour.
    void setNodesGrey(int32_t first, int32_t last, bool grey);
    // Every node, and the nodes added later, take grey or the line colour.
    void setAllGrey(bool grey);
    void Clear() {
        nodes_.clear();
        grey_.clear();
    }

    using Nodes = SegmentNodes;
    const Nodes& nodes() const { return nodes_; }
    size_t memoryBytes() const { return nodes_.memoryBytes() + grey_.capacity() / 8; }

private:
    Nodes nodes_;
    std::vector<bool> grey_; // the first nodes' own colours; the rest follow allGrey_
    bool allGrey_ = false;
};

class PointSet {
public:
    float PointSize = 4.0f;
    bool Smooth = true; // round points
    TColor Color = RGBToInt(255, 0, 0);
    bool ShowAxes = false;
    bool Visible = true;

    void Add(TVector3f p) { points_.push_back(p); }
    int32_t count() const { return static_cast<int32_t>(points_.size()); }
    TVector3f point(int32_t i) const { return points_[static_cast<size_t>(i)]; }
    void Clear() { points_.clear(); }
    size_t memoryBytes() const { return points_.capacity() * sizeof(TVector3f); }

private:
    std::vector<TVector3f> points_;
};

// Which sets hang under which view object. The sets belong to their creators,
// which attach them when made and detach them before they go.
class Scene {
public:
    void attach(std::string_view parent, const LineSet* set);
    void attach(std::string_view parent, const PointSet* set);
    void detach(const LineSet* set);
    void detach(const PointSet* set);

    std::vector<const LineSet*> lineSets(std::string_view parent) const;
    std::vector<const PointSet*> pointSets(std::string_view parent) const;
    // Changes on every attach and detach, so a view knows when to look again.
    uint64_t revision() const { return revision_; }

private:
    struct Child {
        std::string parent;
        const LineSet* lines = nullptr;
        const PointSet* points = nullptr;
    };
    std::vector<Child> children_;
    uint64_t revision_ = 0;
};

} // namespace sparvel
