/*
 * Keeps a previewed program's objects as compact records plus sorted side tables, and answers
 * TNCGraphObject handles from them. Every add method goes through append, which stores the end
 * point and picks the record's shape. It adds a mark, span or travel entry only where a value
 * cannot be counted on from the previous record. Rare changes (angles, feed, origin offsets) go
 * into Change lists. All tables are filled in record order, so lookups are binary searches:
 * changeAt finds the last change at or before a record, and firstFrom finds the first entry at or
 * after it. Records must be appended in program order, and the store must be cleared before the
 * next program is read.
 */
#include "toolpath/model/toolpath_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sparvel {

namespace {

// Adds every axis, rotary ones included; it turns a stored program position into one under an
// origin offset.
TNCPosition plus(const TNCPosition& p, const TNCPosition& q) {
    return {p.x + q.x, p.y + q.y, p.z + q.z, p.a + q.a, p.b + q.b, p.c + q.c};
}

// Last change at or before record i, or nullptr.
template <class C> const C* changeAt(const std::vector<C>& changes, int32_t i) {
    // upper_bound finds the first change that starts after i, so the entry before it is the latest
    // one with from <= i. Example: with changes from -1 and 5, i = 4 gives the -1 entry and i = 5
    // gives the entry from 5.
    auto it = std::upper_bound(changes.begin(), changes.end(), i,
                               [](int32_t index, const C& c) { return index < c.from; });
    return it == changes.begin() ? nullptr : &*(it - 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Store

ToolpathStore::ToolpathStore() {
    // Starts at a zero position and offset, which also plants the first angle change.
    clear({}, {});
}

void ToolpathStore::clear(const TNCPosition& position, const TNCPosition& offset) {
    // The old program's memory goes back at once (clear() alone would keep
    // the vectors' room), before the next program is read.
    records_.clear();
    start_ = position;
    startOffset_ = offset;
    angles_ = decltype(angles_)();
    // This change from -1 holds the start angles, so changeAt on angles_ finds an entry for every
    // record and endPosition need not check for nullptr.
    angles_.push_back({-1, {position.a, position.b, position.c}});
    feeds_ = decltype(feeds_)();
    origins_ = decltype(origins_)();
    arcs_ = decltype(arcs_)();
    spans_ = decltype(spans_)();
    travels_ = decltype(travels_)();
    lineMarks_ = decltype(lineMarks_)();
    nodeMarks_ = decltype(nodeMarks_)();
    tools_ = decltype(tools_)(); // frees the tools, which leave the scene
}

int32_t ToolpathStore::append(Kind kind, LineSetKind set, int32_t lineRef, int32_t startN,
                              int32_t endN, double distance, const TNCPosition& end,
                              bool segmentLength) {
    const int32_t index = size();
    uint8_t flags = 0;
    if (index > 0 && static_cast<int64_t>(lastLineRef_) + 1 == lineRef)
        flags = kNextLine;
    else
        lineMarks_.push_back({index, lineRef});
    lastLineRef_ = lineRef;
    // Record 0 always gets a node mark too. A run whose first nodes go 0, 2, 4 keeps only the mark
    // at its start, and startNOf counts on from it.
    if (index == 0 || static_cast<int64_t>(lastStartN_) + 2 != startN)
        nodeMarks_.push_back({index, startN});
    lastStartN_ = startN;
    Record r{{}, kind, set, flags, Shape::Listed};
    // The three doubles are copied into the 32-bit halves of end, and endAt copies them back the
    // same way.
    std::memcpy(r.end, &end.x, sizeof(double));
    std::memcpy(r.end + 2, &end.y, sizeof(double));
    std::memcpy(r.end + 4, &end.z, sizeof(double));
    // Bit for bit: a NaN or a zero of the other sign is not the same distance.
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    const auto narrow = static_cast<float>(distance);
    // A drawn segment's length is read back from its nodes, so no distance is kept for it.
    if (segmentLength && endN == startN + 1) {
        r.shape = Shape::DrawnSegment;
    } else if (endN == startN - 1 && same(static_cast<double>(narrow), distance)) {
        r.shape = Shape::NoSegment;
        travels_.push_back({index, narrow});
    }
    if (r.shape == Shape::Listed)
        spans_.push_back({index, endN, distance});
    records_.push_back(r);
    const Angles angles{end.a, end.b, end.c};
    // A new angle change is added only when a rotary axis moves, so a run of moves at the same
    // angles shares one entry.
    if (!(angles_.back().value == angles))
        angles_.push_back({index, angles});
    return index;
}

int32_t ToolpathStore::addMove(const MoveRecord& m, const TNCPosition& end) {
    const int32_t index =
        append(Kind::Line, m.set, m.lineRef, m.startN, m.endN, m.distance, end, m.segmentLength);
    // The first move always records its feed, so feedAt returns 0 only before any move.
    if (feeds_.empty() || feeds_.back().value != m.feed)
        feeds_.push_back({index, m.feed});
    return index;
}

int32_t ToolpathStore::addArc(const MoveRecord& m, const TNCPosition& end, TArcOrientation orient,
                              double radius, int32_t plane) {
    const int32_t index = addMove(m, end);
    // addMove appended the record as a Line, feed included; only its kind is turned to Arc here.
    // The arc entry joins arcs_ in record order, so arcAt can search it.
    records_[static_cast<size_t>(index)].kind = Kind::Arc;
    arcs_.push_back({index, orient, static_cast<uint8_t>(plane), radius});
    return index;
}

int32_t ToolpathStore::addOrigin(int32_t lineRef, const TNCPosition& end, const TNCPosition& offset,
                                 const TNCPosition& prevOffset) {
    // The origin's index in origins_ stands as its first node, so startNOf gives it back to
    // PrevOffset.
    const int32_t slot = static_cast<int32_t>(origins_.size());
    const int32_t index =
        append(Kind::Origin, LineSetKind::Linear, lineRef, slot, slot - 1, 0, end);
    origins_.push_back({index, {offset, prevOffset}});
    return index;
}

int32_t ToolpathStore::addTool(std::unique_ptr<TGraphicTool> tool, const TNCPosition& end) {
    const int32_t slot = toolCount();
    // Read before the tool is moved into tools_, after which this pointer is empty.
    const int32_t lineRef = tool->NCLine();
    const int32_t index = append(Kind::Tool, LineSetKind::Linear, lineRef, slot, slot - 1, 0, end);
    tools_.push_back({index, std::move(tool)});
    return index;
}

TNCPosition ToolpathStore::endPosition(int32_t i) const {
    // i = -1 is the position before the first record and serves as the from point of record 0.
    if (i < 0)
        return start_;
    const Record& r = records_[static_cast<size_t>(i)];
    const Angles& angles = changeAt(angles_, i)->value;
    return {r.endAt(0), r.endAt(1), r.endAt(2), angles.a, angles.b, angles.c};
}

TNCPosition ToolpathStore::offsetAt(int32_t i) const {
    const auto* change = changeAt(origins_, i);
    // An origin's change takes effect at the origin's own record. Before the first origin, the
    // offset given to clear applies.
    return change ? change->value.offset : startOffset_;
}

double ToolpathStore::feedAt(int32_t i) const {
    const auto* change = changeAt(feeds_, i);
    return change ? change->value : 0;
}

int32_t ToolpathStore::toolIndexAt(int32_t i) const {
    // Counts the tools whose record is at or before i, less one. Example: with tools at records 0
    // and 5, i = 3 gives 0 and i = 5 gives 1. Before the first tool the result is -1.
    auto it = std::upper_bound(tools_.begin(), tools_.end(), i,
                               [](int32_t index, const ToolEntry& t) { return index < t.record; });
    return static_cast<int32_t>(it - tools_.begin()) - 1;
}

namespace {

// The first of the side table's entries, in record order, whose record is i
// or later; its size where there is none.
template <class Entry> size_t firstFrom(const ChunkedVector<Entry>& entries, int32_t i) {
    // A lower bound on the record field. It needs the table sorted by record, which append's order
    // provides.
    size_t low = 0, high = entries.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (entries[middle].record < i)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

const ToolpathStore::Arc* ToolpathStore::arcAt(int32_t i) const {
    const size_t at = firstFrom(arcs_, i);
    // nullptr for any record that is not an arc.
    return at < arcs_.size() && arcs_[at].record == i ? &arcs_[at] : nullptr;
}

int32_t ToolpathStore::endNOf(int32_t i) const {
    const Record& r = record(i);
    // Undoes append's choice: the two fixed shapes derive the last node from the first, and only
    // Listed looks it up.
    switch (r.shape) {
    case Shape::DrawnSegment:
        return startNOf(i) + 1;
    case Shape::NoSegment:
        return startNOf(i) - 1;
    default:
        return spanAt(i).endN;
    }
}

double ToolpathStore::distanceOf(int32_t i) const {
    const Record& r = record(i);
    switch (r.shape) {
    case Shape::DrawnSegment:
        // Needs a tool's line set for this record, and recomputes the length from the drawn nodes
        // on each call.
        return segmentLength(*linesOf(i), startNOf(i));
    case Shape::NoSegment:
        // firstFrom lands exactly on record i's entry, because append pushed one for every
        // NoSegment record.
        return static_cast<double>(travels_[firstFrom(travels_, i)].distance);
    default:
        return spanAt(i).distance;
    }
}

int32_t ToolpathStore::startNOf(int32_t i) const {
    // firstFrom(i + 1) - 1 is the last mark at or before i, and there is always one because record
    // 0 is marked. Example: mark {3, 10} and i = 5 give 10 + 2 * 2 = 14.
    const NodeMark& mark = nodeMarks_[firstFrom(nodeMarks_, i + 1) - 1];
    return mark.startN + 2 * (i - mark.record);
}

int32_t ToolpathStore::lineRefOf(int32_t i) const {
    // The last mark at or before the record: every record after it counts on.
    const LineMark& mark = lineMarks_[firstFrom(lineMarks_, i + 1) - 1];
    return mark.lineRef + (i - mark.record);
}

LineSet* ToolpathStore::linesOf(int32_t i) const {
    // Records before the first tool have no line sets.
    const int32_t t = toolIndexAt(i);
    if (t < 0)
        return nullptr;
    TGraphicTool& tool = *tools_[static_cast<size_t>(t)].tool;
    // Any set other than Rapid or Arc, that is Linear, draws into the linear feed set.
    switch (record(i).set) {
    case LineSetKind::Rapid:
        return &tool.Rapids();
    case LineSetKind::Arc:
        return &tool.ArcFeed();
    default:
        return &tool.LinearFeed();
    }
}

double ToolpathStore::segmentLength(const LineSet& lines, int32_t n) {
    // Taken from the two nodes as the set holds them, so the value matches the drawn segment.
    return length(lines.node(n + 1) - lines.node(n));
}

const ToolpathStore::Span& ToolpathStore::spanAt(int32_t i) const {
    // Only asked for a record that has one.
    return spans_[firstFrom(spans_, i)];
}

size_t ToolpathStore::memoryBytes() const {
    // The std::vector tables count their capacity, not their size, so reserved but unused room is
    // included.
    size_t bytes = records_.memoryBytes() + spans_.memoryBytes() + travels_.memoryBytes() +
                   lineMarks_.memoryBytes() + nodeMarks_.memoryBytes() +
                   angles_.capacity() * sizeof(Change<Angles>) +
                   feeds_.capacity() * sizeof(Change<double>) +
                   origins_.capacity() * sizeof(Change<Origin>) + arcs_.memoryBytes() +
                   tools_.capacity() * sizeof(ToolEntry);
    for (const ToolEntry& t : tools_)
        bytes += t.tool->memoryBytes();
    return bytes;
}

// ---------------------------------------------------------------------------
// Handle

namespace {
// Returned for positions and offsets that do not apply to an object's type.
constexpr TNCPosition kZero{};
}

TObjectType ToolpathStore::typeOf(int32_t i) const {
    // Lines and arcs are both moves; only the kind tells them apart.
    switch (record(i).kind) {
    case Kind::Origin:
        return TObjectType::otOrigin;
    case Kind::Tool:
        return TObjectType::otToolChange;
    default:
        return TObjectType::otMove;
    }
}

TObjectType TNCGraphObject::OType() const {
    return store_->typeOf(index_);
}

bool TNCGraphObject::isLine() const {
    return store_->records_[static_cast<size_t>(index_)].kind == ToolpathStore::Kind::Line;
}

bool TNCGraphObject::isArc() const {
    return store_->records_[static_cast<size_t>(index_)].kind == ToolpathStore::Kind::Arc;
}

int32_t TNCGraphObject::NCLine() const {
    return store_->lineRefOf(index_);
}

int32_t TNCGraphObject::StartN() const {
    // Non-moves report 0 here and -1 from EndN, an empty node range.
    return OType() == TObjectType::otMove ? store_->startNOf(index_) : 0;
}

int32_t TNCGraphObject::EndN() const {
    return OType() == TObjectType::otMove ? store_->endNOf(index_) : -1;
}

double TNCGraphObject::Distance() const {
    // Not gated by type: origins and tools return their zero travel distance.
    return store_->distanceOf(index_);
}

double TNCGraphObject::FeedRate() const {
    return OType() == TObjectType::otMove ? store_->feedAt(index_) : 0;
}

bool TNCGraphObject::Selected() const {
    return store_->records_[static_cast<size_t>(index_)].flags & ToolpathStore::kSelected;
}

void TNCGraphObject::setSelected(bool selected) {
    uint8_t& flags = store_->records_[static_cast<size_t>(index_)].flags;
    // Only the selection bit changes; kNextLine is kept.
    flags = selected ? (flags | ToolpathStore::kSelected) : (flags & ~ToolpathStore::kSelected);
}

TNCPosition TNCGraphObject::Offset() const {
    // A tool is not made under an origin: its offsets stay zero.
    return OType() == TObjectType::otToolChange ? kZero : store_->offsetAt(index_);
}

TNCPosition TNCGraphObject::PrevOffset() const {
    if (OType() != TObjectType::otOrigin)
        return kZero;
    // An origin's first node is its slot in origins_.
    return store_->origins_[static_cast<size_t>(store_->startNOf(index_))].value.previous;
}

TNCPosition TNCGraphObject::GetFromPosition() const {
    if (OType() != TObjectType::otMove)
        return kZero;
    // The previous record's end under the offset in effect at this move. So a move right after an
    // origin starts from the old end point, taken under the new offset.
    return plus(store_->endPosition(index_ - 1), store_->offsetAt(index_));
}

TNCPosition TNCGraphObject::GetToPosition() const {
    if (OType() != TObjectType::otMove)
        return kZero;
    return plus(store_->endPosition(index_), store_->offsetAt(index_));
}

TGraphicTool* TNCGraphObject::Tool() const {
    const int32_t t = store_->toolIndexAt(index_);
    return t < 0 ? nullptr : store_->tools_[static_cast<size_t>(t)].tool.get();
}

LineSet* TNCGraphObject::Lines() const {
    if (OType() != TObjectType::otMove)
        return nullptr;
    return store_->linesOf(index_);
}

TArcOrientation TNCGraphObject::ArcOr() const {
    const auto* arc = store_->arcAt(index_);
    return arc ? arc->orient : TArcOrientation::aoCW;
}

double TNCGraphObject::Radius() const {
    const auto* arc = store_->arcAt(index_);
    return arc ? arc->radius : 0;
}

int32_t TNCGraphObject::SelPlane() const {
    const auto* arc = store_->arcAt(index_);
    return arc ? arc->plane : 0;
}

TExtent TNCGraphObject::Extent() const {
    if (OType() != TObjectType::otMove)
        return {};
    const TNCPosition offset = store_->offsetAt(index_);
    TNCPosition current = store_->endPosition(index_ - 1);
    const TNCPosition end = store_->endPosition(index_);
    const DrawSettings& draw = store_->draw_;
    if (isArc()) {
        // The box is that of the drawn nodes: read them back.
        TExtent box;
        // An arc before any tool has no line set and gets an empty box.
        if (LineSet* lines = Lines())
            for (int32_t n = StartN(); n <= EndN(); ++n)
                box.add(lines->node(n));
        return box;
    }
    int32_t counter = 0;
    // ReducedGraphic is turned off on a copy, so the store's own settings stay as they are.
    DrawSettings plain = draw;
    plain.ReducedGraphic = false;
    return TNCLine::Create(current, end, offset, nullptr, counter, plain).box;
}

void TNCGraphObject::Draw(bool grayed) const {
    // Non-moves have no line set; a move's nodes StartN..EndN are greyed or restored.
    if (LineSet* lines = Lines())
        lines->setNodesGrey(StartN(), EndN(), grayed);
}

bool TNCGraphObject::GetLerpPosition(double& distance, TNCPosition& Position) const {
    if (OType() != TObjectType::otMove)
        return false;
    const double total = Distance();
    // Lets a caller walk consecutive objects with one running distance, each object it passes
    // taking its length off.
    if (distance > total) {
        distance -= total;
        return false;
    }
    const TNCPosition from = GetFromPosition();
    const TNCPosition to = GetToPosition();
    const int32_t startN = StartN();
    const int32_t endN = EndN();
    LineSet* lines = Lines();

    TVector3f p0, p1;
    double ratio = 0;
    int32_t pairsBefore = 0; // node pairs wholly before the one reached
    int32_t pairs = 1;
    // NoSegment moves have EndN = StartN - 1.
    if (endN < startN || !lines) {
        // A short line left out of the reduced drawing: the tool still travels
        // its length, along the segment it would have drawn.
        const auto& wrap = store_->draw_.wrap;
        // Both ends are wrapped with the from angles.
        p0 = wrapPoint(wrap, drawnPoint(from, {}), from.a, from.b, from.c);
        p1 = wrapPoint(wrap, drawnPoint(to, {}), from.a, from.b, from.c);
        ratio = total > 0 ? distance / total : 0;
    } else {
        // Nodes come in pairs n, n + 1, so the range startN..endN holds (endN - startN + 1) / 2 of
        // them.
        pairs = (endN - startN + 1) / 2;
        double sum = 0;
        int32_t i = startN;
        for (;; i += 2) {
            p0 = lines->node(i);
            p1 = lines->node(i + 1);
            const double len = length(p1 - p0);
            sum += len;
            // Stops at the pair where the running length reaches distance, or at the last pair.
            // Example: with pair lengths 2 and 3 and distance 4, the second pair brings sum to 5,
            // so ratio = (3 - 1) / 3 = 2/3 and pairsBefore = 1.
            if (sum >= distance || i + 2 >= endN) {
                ratio = len > 0 ? (len - (sum - distance)) / len : 0;
                break;
            }
        }
        // If the drawn lengths fall short of the distance, the ratio would pass 1; clamping keeps
        // the point within the reached pair.
        ratio = std::clamp(ratio, 0.0, 1.0);
        pairsBefore = (i - startN) / 2;
    }
    const float r = static_cast<float>(ratio);
    const TVector3f p{p0.x + (p1.x - p0.x) * r, p0.y + (p1.y - p0.y) * r, p0.z + (p1.z - p0.z) * r};
    // X, Y and Z are drawn coordinates; the angles are filled below.
    Position = TNCPosition{p.x, p.y, p.z, 0, 0, 0};
    // Rotary axes move evenly per node pair, not per length. Example: a going from 0 to 90 over 2
    // pairs, with pairsBefore 1 and ratio 2/3, gives step 45, along 75 and a = 75.
    auto angle = [&](double start, double end) {
        const double step = std::fabs(end - start) / pairs;
        const double along = (pairsBefore + ratio) * step;
        return start < end ? start + along : start - along;
    };
    Position.a = angle(from.a, to.a);
    Position.b = angle(from.b, to.b);
    Position.c = angle(from.c, to.c);
    return true;
}

} // namespace sparvel
