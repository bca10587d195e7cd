#pragma once
// The objects of a previewed program in program order, kept compact: one
// 28-byte record per object, and the values that change rarely (feed, origin
// offsets, rotary angles, a source line or first node that does not count on
// from the last record's) kept once per change instead of once per object.
// TNCGraphObject is a handle onto one record.

#include "toolpath/command_record.h"
#include "toolpath/model/chunked_vector.h"
#include "toolpath/model/nc_graph_objects.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace sparvel {

class ToolpathStore;

// Which of its tool's line sets a move draws into.
enum class LineSetKind : uint8_t { Rapid = 0, Linear = 1, Arc = 2 };

class TNCGraphObject {
public:
    TNCGraphObject(ToolpathStore& store, int32_t index) : store_(&store), index_(index) {}

    int32_t index() const { return index_; }
    TObjectType OType() const;
    bool isLine() const;
    bool isArc() const;
    int32_t NCLine() const;
    int32_t StartN() const;
    int32_t EndN() const;
    double Distance() const;
    double FeedRate() const;
    bool Selected() const;
    void setSelected(bool selected);
    TNCPosition Offset() const;
    TNCPosition PrevOffset() const;
    TNCPosition GetFromPosition() const;
    TNCPosition GetToPosition() const;
    // Bounding box of the drawn points (of the points a reduced line would draw).
    TExtent Extent() const;
    // The tool that owns a move, or the tool itself; nullptr for an origin marker
    // made before any tool.
    TGraphicTool* Tool() const;
    // The line set a move draws into; nullptr for other objects.
    LineSet* Lines() const;
    // Arcs only: orientation, radius, plane.
    TArcOrientation ArcOr() const;
    double Radius() const;
    int32_t SelPlane() const;

    // Grey or coloured nodes; nothing for objects that draw nothing.
    void Draw(bool grayed) const;
    // Position at `distance` along the object, as drawn. False, with the
    // distance reduced by the object's length, when it lies beyond the object.
    bool GetLerpPosition(double& distance, TNCPosition& Position) const;

private:
    ToolpathStore* store_;
    int32_t index_;
};

class ToolpathStore {
public:
    // An empty store starting at the origin, ready for objects.
    ToolpathStore();

    // Empties the store; the first object starts at `position` (program
    // coordinates) under `offset`.
    void clear(const TNCPosition& position, const TNCPosition& offset);

    struct MoveRecord {
        LineSetKind set;
        int32_t lineRef;
        int32_t startN;
        int32_t endN;
        double distance;
        double feed;
        // The distance is the length of the segment from node startN to
        // endN = startN + 1 as segmentLength reads it back: the record need
        // not keep it.
        bool segmentLength = false;
    };
    // `end` is the program position after the object.
    int32_t addMove(const MoveRecord& move, const TNCPosition& end);
    int32_t addArc(const MoveRecord& move, const TNCPosition& end, TArcOrientation orient,
                   double radius, int32_t plane);
    int32_t addOrigin(int32_t lineRef, const TNCPosition& end, const TNCPosition& offset,
                      const TNCPosition& prevOffset);
    int32_t addTool(std::unique_ptr<TGraphicTool> tool, const TNCPosition& end);

    int32_t size() const { return static_cast<int32_t>(records_.size()); }
    TNCGraphObject object(int32_t i) { return {*this, i}; }
    // Read-only facts of object i without a handle.
    TObjectType typeOf(int32_t i) const;
    bool isArc(int32_t i) const { return record(i).kind == Kind::Arc; }
    LineSetKind lineSetOf(int32_t i) const { return record(i).set; }

    int32_t toolCount() const { return static_cast<int32_t>(tools_.size()); }
    TGraphicTool& tool(int32_t i) const { return *tools_[static_cast<size_t>(i)].tool; }
    int32_t toolRecord(int32_t i) const { return tools_[static_cast<size_t>(i)].record; }

    // Bytes held by the records, the side tables and every tool's sets.
    size_t memoryBytes() const;

    const DrawSettings& drawSettings() const { return draw_; }
    void setDrawSettings(const DrawSettings& s) { draw_ = s; }

private:
    friend class TNCGraphObject;

    enum class Kind : uint8_t { Line, Arc, Origin, Tool };
    static constexpr uint8_t kSelected = 1;
    // The record's source line is the one after the previous record's.
    static constexpr uint8_t kNextLine = 2;
    // Where an object's last node and its distance are found. Most moves of a
    // large program draw one segment and go as far as it is long (its length
    // is worked out in floats from the very nodes drawn): the record holds
    // neither. A reduced line draws none and lists its distance, a float,
    // aside; any other object lists both aside.
    enum class Shape : uint8_t { DrawnSegment, NoSegment, Listed };
    // 28 bytes: a preview of ten million moves keeps little but their ends.
    // The first node (for origins and tools their side-table index) counts
    // on from a mark by two a record, as a run of drawn segments in one set
    // has it; a record where that does not hold is marked.
    struct Record {
        // The program position after the object: X, Y and Z, doubles held
        // as 32-bit halves so that nothing pads the record to 32 bytes.
        uint32_t end[6];
        Kind kind;
        LineSetKind set;
        uint8_t flags;
        Shape shape;
        double endAt(int axis) const {
            double value;
            std::memcpy(&value, end + 2 * axis, sizeof value);
            return value;
        }
    };
    static_assert(sizeof(Record) == 28);
    // The last node and distance of a record whose shape is Listed.
    struct Span {
        int32_t record;
        int32_t endN;
        double distance;
    };
    static_assert(sizeof(Span) == 16);
    // The distance of a record that draws no segment.
    struct Travel {
        int32_t record;
        float distance;
    };
    // The source line of a record that does not follow on from the last one's;
    // those after it, up to the next, count on from it.
    struct LineMark {
        int32_t record;
        int32_t lineRef;
    };
    // The first node of a record that is not two on from the last one's.
    struct NodeMark {
        int32_t record;
        int32_t startN;
    };

    template <class T> struct Change {
        int32_t from; // first record the value applies to
        T value;
    };
    struct Angles {
        double a, b, c;
        bool operator==(const Angles&) const = default;
    };
    struct Origin {
        TNCPosition offset, previous;
    };
    struct Arc {
        int32_t record;
        TArcOrientation orient;
        uint8_t plane;
        double radius;
    };
    static_assert(sizeof(Arc) == 16);
    struct ToolEntry {
        int32_t record;
        std::unique_ptr<TGraphicTool> tool;
    };

    const Record& record(int32_t i) const { return records_[static_cast<size_t>(i)]; }
    int32_t append(Kind kind, LineSetKind set, int32_t lineRef, int32_t startN, int32_t endN,
                   double distance, const TNCPosition& end, bool segmentLength = false);
    // Program position after record i (i = -1: the start).
    TNCPosition endPosition(int32_t i) const;
    TNCPosition offsetAt(int32_t i) const;
    double feedAt(int32_t i) const;
    int32_t toolIndexAt(int32_t i) const;
    const Arc* arcAt(int32_t i) const;
    int32_t endNOf(int32_t i) const;
    double distanceOf(int32_t i) const;
    int32_t lineRefOf(int32_t i) const;
    int32_t startNOf(int32_t i) const;
    const Span& spanAt(int32_t i) const;
    // The line set of a move of record i's kind and set, by its tool.
    LineSet* linesOf(int32_t i) const;
public:
    // The length of the segment from node n to node n + 1 of `lines`, as a
    // drawn straight move's is worked out.
    static double segmentLength(const LineSet& lines, int32_t n);

private:

    ChunkedVector<Record> records_;
    TNCPosition start_;
    TNCPosition startOffset_;
    std::vector<Change<Angles>> angles_; // rotary end angles, from the record on
    std::vector<Change<double>> feeds_;  // feed of the moves, from the record on
    std::vector<Change<Origin>> origins_;
    // One for every arc of a program of small arcs: chunked as the records
    // are, so that it never moves whole as it grows.
    ChunkedVector<Arc> arcs_;
    // In record order: the records whose shape is Listed, those that draw no
    // segment, and those whose line does not follow on.
    ChunkedVector<Span> spans_;
    ChunkedVector<Travel> travels_;
    ChunkedVector<LineMark> lineMarks_;
    ChunkedVector<NodeMark> nodeMarks_;
    int32_t lastLineRef_ = 0; // the last record's source line
    int32_t lastStartN_ = 0;  // the last record's first node
    std::vector<ToolEntry> tools_;
    DrawSettings draw_;
};

} // namespace sparvel
