/*
 * Turns moves into drawn geometry: each straight move or arc becomes nodes in a LineSet, widens a
 * bounding box and adds to a distance, with the drawing turned about the rotary axes where the
 * wrap settings say so. TNCLine::Create draws a line whose rotary angles stay put as one segment;
 * when they change, Interpolate walks it one step per degree. TNCArc::Create plans an arc (radius,
 * start angle, sweep, segment count) and writes its points either straight into the room the set
 * reserves or node by node. TNCArc::Shape works out the same points into a caller's buffer without
 * touching any set, and TNCArc::Place later copies them in. Every move leaves `current` at its
 * end. TGraphicTool attaches its line sets to the scene and keeps the feeds it met by program row.
 */
#include "toolpath/model/nc_graph_objects.h"

#include "platform/numbers.h"
#include "toolpath/circle_points.h"
#include "toolpath/ncgen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace sparvel {

namespace {

// The node pair (p, q) as one segment of the set, widening the box.
void addSegment(LineSet* Lines, MoveGeometry& g, TVector3f p, TVector3f q) {
    // Without a set only the box grows, so extents and distances still come out when nothing is
    // kept for drawing.
    if (Lines) {
        Lines->AddNode(p);
        Lines->AddNode(q);
    }
    g.box.add(p);
    g.box.add(q);
}

// The library's cosine and sine the drawn arcs of this thread met last.
thread_local CircleCosSinMemo drawnArcCosSin;

// The same for one plane known when compiled: 1 XY, 2 YZ, any other ZX.
template <int32_t Plane> TVector3f planePointToXYZ(double first, double second, double third) {
    if constexpr (Plane == 1)
        return toVector3f(first, second, third);
    else if constexpr (Plane == 2)
        return toVector3f(third, first, second);
    else
        return toVector3f(second, third, first);
}

// The inner points of an arc drawn unwrapped, into the set's room from `out`
// on: the loop of TNCArc::Create with the plane settled once, not per point.
template <int32_t Plane>
[[gnu::always_inline]] inline void drawnArcRun(CirclePoints& points, TVector3f* out, int32_t segcnt,
                                               double angle, double step, double third, double dz,
                                               double offThird, TExtent& box) {
    // Widened in a local box: the stores of the points could reach one held
    // elsewhere, which would then go through memory at every point.
    TExtent widened = box;
    // Every step advances the angle and the third coordinate from the previous point, so the arc
    // rises evenly into a helix; segcnt points land at out[0] .. out[segcnt - 1], and the caller
    // moves `out` on past them.
    for (int32_t i = 1; i <= segcnt; ++i) {
        angle += step;
        third += dz;
        const double rad = angle * std::numbers::pi / 180.0;
        const auto [first, second] = points.next(angle, rad);
        const TVector3f p = planePointToXYZ<Plane>(first, second, third + offThird);
        // The room from pathRoom is raw storage, so points are constructed in it rather than
        // assigned.
        std::construct_at(out++, p);
        widened.add(p);
    }
    box = widened;
}

// X, Y, Z of a plane's first, second and third coordinates.
TVector3f planeToXYZ(int32_t plane, double first, double second, double third) {
    // Plane 1 maps first, second, third to X, Y, Z; plane 2 to Y, Z, X; anything else to Z, X, Y.
    switch (plane) {
    case 1:
        return toVector3f(first, second, third);
    case 2:
        return toVector3f(third, first, second);
    default:
        return toVector3f(second, third, first);
    }
}

// The inverse of planeCoordinates: puts a plane's first, second and third coordinates back on X, Y
// and Z.
void setPlaneCoordinates(TNCPosition& p, int32_t plane, double first, double second, double third) {
    switch (plane) {
    case 1:
        p.x = first, p.y = second, p.z = third;
        break;
    case 2:
        p.y = first, p.z = second, p.x = third;
        break;
    default:
        p.z = first, p.x = second, p.y = third;
        break;
    }
}

struct PlaneCoordinates {
    double first, second, third;
};

// Example: plane 2 with p = (1, 2, 3) gives first 2, second 3, third 1.
PlaneCoordinates planeCoordinates(const TNCPosition& p, int32_t plane) {
    switch (plane) {
    case 1:
        return {p.x, p.y, p.z};
    case 2:
        return {p.y, p.z, p.x};
    default:
        return {p.z, p.x, p.y};
    }
}

} // namespace

void TExtent::add(const TExtent& box) {
    // An empty box carries no real min or max, so widening by it would distort this one.
    if (box.empty())
        return;
    add(box.min);
    add(box.max);
}

DrawSettings DrawSettings::fromConfig(const ConfigSnapshot& config) {
    DrawSettings s;
    s.wrap = RotaryWrap::fromConfig(config);
    s.ReducedGraphic = config.ReducedGraphic;
    // With ReductionValue 0, redval is 2: TNCLine::Create skips two short moves and draws the
    // third, then counts again.
    s.redval = config.ReductionValue + 2;
    s.rapidColour = config.clRapid;
    // Axes from index 3 on, matched in order to the angles a, b and c in TNCLine::Create.
    for (size_t k = 0; k < s.rotaryResolution.size(); ++k)
        s.rotaryResolution[k] = config.Axis[3 + k].resolution;
    return s;
}

// Only X, Y and Z take the offset here; the callers add the rotary offsets to the angles they wrap
// by.
TVector3f drawnPoint(const TNCPosition& p, const TNCPosition& offset) {
    return toVector3f(p.x + offset.x, p.y + offset.y, p.z + offset.z);
}

// The result lies in [0, 360): for (0, -1) atan2 gives -90, which becomes 270.
double CartesianAngle(double x, double y) {
    double deg = std::atan2(y, x) * 180.0 / std::numbers::pi;
    if (deg < 0)
        deg += 360.0;
    return deg;
}

// ---------------------------------------------------------------------------
// Straight moves

MoveGeometry TNCLine::Create(TNCPosition& current, const TNCPosition& next,
                             const TNCPosition& offset, LineSet* Lines, int32_t& redCnt,
                             const DrawSettings& settings) {
    MoveGeometry g;
    // The index of the first node this move adds; endN below is the last, so a move that adds none
    // ends with endN = startN - 1.
    g.startN = Lines ? Lines->nodeCount() : 0;
    // Any rotary change makes the drawing turn along the move, so it is walked in steps rather
    // than drawn as one chord.
    if (current.a != next.a || current.b != next.b || current.c != next.c) {
        // A target beyond the step range fails its line (the generator refuses
        // it): walking it first would take a step per degree of a typo.
        const std::array<double, 3> angles = {next.a + offset.a, next.b + offset.b,
                                              next.c + offset.c};
        bool fits = true;
        // The check uses the angles with the offsets added, the same ones the step range applies
        // to.
        for (size_t k = 0; k < angles.size(); ++k)
            fits = fits && NCGenerator::fitsStepRange(angles[k], settings.rotaryResolution[k]);
        if (fits)
            Interpolate(current, next, offset, Lines, g, settings);
        else
            current = next;
    } else {
        const double a = current.a + offset.a;
        const double b = current.b + offset.b;
        const double c = current.c + offset.c;
        // Both ends turn by the same angles, since none of them changes along the move.
        const TVector3f p0 = wrapPoint(settings.wrap, drawnPoint(current, offset), a, b, c);
        const TVector3f p1 = wrapPoint(settings.wrap, drawnPoint(next, offset), a, b, c);
        g.distance = length(p1 - p0);
        bool draw = true;
        // Only moves of at most 1 mm drawn length are thinned; redCnt runs on across moves through
        // the caller's counter.
        if (g.distance <= 1.0 && settings.ReducedGraphic) {
            ++redCnt;
            draw = redCnt > settings.redval;
            if (draw)
                redCnt = 0;
        }
        if (draw) {
            addSegment(Lines, g, p0, p1);
            g.segmentLength = Lines != nullptr;
        } else {
            // A move left undrawn still bounds the extents.
            g.box.add(p0);
            g.box.add(p1);
        }
        current = next;
    }
    g.endN = (Lines ? Lines->nodeCount() : g.startN) - 1;
    return g;
}

void TNCLine::Interpolate(TNCPosition& current, const TNCPosition& next, const TNCPosition& offset,
                          LineSet* Lines, MoveGeometry& g, const DrawSettings& settings) {
    const TNCPosition from = current;
    const double dx = next.x - from.x, dy = next.y - from.y, dz = next.z - from.z;
    const double da = next.a - from.a, db = next.b - from.b, dc = next.c - from.c;
    // One step per degree of the largest rotary change, at least one: A from 0 to 90.4 with B and
    // C still gives 90 steps, each of f = i / 90.
    int32_t n = roundSingle(std::max({std::fabs(da), std::fabs(db), std::fabs(dc)}));
    if (n < 1)
        n = 1;
    TVector3f previous = wrapPoint(settings.wrap, drawnPoint(from, offset), from.a + offset.a,
                                   from.b + offset.b, from.c + offset.c);
    for (int32_t i = 1; i <= n; ++i) {
        // Each step from the start, not from the step before, so that the last
        // one lands on the target and no rounding drifts into later moves.
        TNCPosition at = next;
        if (i < n) {
            const double f = static_cast<double>(i) / n;
            at = {from.x + dx * f, from.y + dy * f, from.z + dz * f,
                  from.a + da * f, from.b + db * f, from.c + dc * f};
        }
        const TVector3f point = wrapPoint(settings.wrap, drawnPoint(at, offset), at.a + offset.a,
                                          at.b + offset.b, at.c + offset.c);
        addSegment(Lines, g, previous, point);
        // The distance is the sum of the drawn chords after wrapping, not the straight length in
        // program coordinates.
        g.distance += length(point - previous);
        previous = point;
    }
    current = next;
}

// ---------------------------------------------------------------------------
// Arcs

double TNCArc::sweep(double startAngle, double endAngle, TArcOrientation orient) {
    // Equal angles mean a full circle. Example from 30 to 90: counter-clockwise sweeps 60,
    // clockwise sweeps 360 - 60 = 300.
    if (endAngle == startAngle)
        return 360.0;
    if (orient == TArcOrientation::aoCW)
        return startAngle > endAngle ? startAngle - endAngle : 360.0 - (endAngle - startAngle);
    return endAngle > startAngle ? endAngle - startAngle : 360.0 - (startAngle - endAngle);
}

int32_t TNCArc::segmentCount(double radius, double sweepDeg, int32_t arcres) {
    // A full circle gets round(sqrt(2r) * arcres) segments, shared out by the sweep: radius 8 and
    // arcres 10 give 40 for a circle and 20 for a half.
    const int32_t full = roundSingle(std::sqrt(2.0 * radius) * arcres);
    return roundSingle(full * sweepDeg / 360.0);
}

namespace {

// What an arc's points follow from: its start, sweep and segments.
struct ArcPlan {
    PlaneCoordinates start, off;
    double radius, from1, from2, startAngle, sweepDeg, distance;
    int32_t segcnt;
    double a, b, c; // the angles the drawing is turned by
};

[[gnu::always_inline]] inline ArcPlan planArc(const TNCPosition& current, double e1, double e2,
                                              double c1, double c2, int32_t plane,
                                              TArcOrientation orient, const TNCPosition& offset,
                                              int32_t arcres) {
    ArcPlan p;
    // The radius comes from the end and the centre; the start's own distance to the centre is not
    // checked, only its angle is used.
    p.radius = std::hypot(e1 - c1, e2 - c2);
    p.start = planeCoordinates(current, plane);
    p.from1 = p.start.first - c1, p.from2 = p.start.second - c2;
    p.startAngle = CartesianAngle(p.from1, p.from2);
    const double endAngle = CartesianAngle(e1 - c1, e2 - c2);
    p.sweepDeg = TNCArc::sweep(p.startAngle, endAngle, orient);
    // The arc length in the plane; the rise along the third axis is not counted.
    p.distance = p.sweepDeg * std::numbers::pi / 180.0 * p.radius;
    p.segcnt = TNCArc::segmentCount(p.radius, p.sweepDeg, arcres);
    // The whole arc is drawn turned by the start's rotary angles, offsets added.
    p.a = current.a + offset.a, p.b = current.b + offset.b, p.c = current.c + offset.c;
    p.off = planeCoordinates(offset, plane);
    return p;
}

// The angle of each step in degrees, signed by the sense.
[[gnu::always_inline]] inline double stepOf(const ArcPlan& p, TArcOrientation orient) {
    // With no segments the step is 0 and no inner points are made, only the start and end nodes.
    const double dangle = p.segcnt > 0 ? p.sweepDeg / p.segcnt : 0;
    return orient == TArcOrientation::aoCW ? -dangle : dangle;
}

[[gnu::always_inline]] inline CirclePoints circleOf(const ArcPlan& p, double step, double c1,
                                                    double c2) {
    return CirclePoints(drawnArcCosSin, step * std::numbers::pi / 180.0, c1, c2, p.radius, p.from1,
                        p.from2, true, p.off.first, p.off.second);
}

} // namespace

MoveGeometry TNCArc::Create(TNCPosition& current, double e1, double e2, double c1, double c2,
                            double e3, double aae, double bbe, double cce, LineSet* Lines,
                            int32_t plane, TArcOrientation orient, const TNCPosition& offset,
                            const DrawSettings& settings, double* radiusOut) {
    MoveGeometry g;
    g.startN = Lines ? Lines->nodeCount() : 0;
    const ArcPlan plan = planArc(current, e1, e2, c1, c2, plane, orient, offset, settings.arcres());
    if (radiusOut)
        *radiusOut = plan.radius;
    const PlaneCoordinates& start = plan.start;
    const PlaneCoordinates& off = plan.off;
    g.distance = plan.distance;
    const int32_t segcnt = plan.segcnt;
    const double a = plan.a, b = plan.b, c = plan.c;
    // Inner points end one segment and start the next: each is placed once
    // and added twice, which the set keeps once. `place` takes coordinates
    // with the offset added. After the start, the nodes go straight into the
    // set's room where it has enough for the whole arc, rather than one by
    // one through the set.
    const bool wraps = !settings.wrap.turnsNothing(a, b, c);
    TVector3f* room = nullptr;
    TVector3f* out = nullptr;
    auto place = [&](double first, double second, double third, int times) {
        TVector3f p = planeToXYZ(plane, first, second, third);
        if (wraps)
            p = wrapPoint(settings.wrap, p, a, b, c);
        if (out) {
            // In the room each inner point is written once; through the set, `times` copies go in
            // as the ends of two segments.
            std::construct_at(out++, p);
        } else {
            for (int k = 0; Lines && k < times; ++k)
                Lines->AddNode(p);
        }
        g.box.add(p);
    };
    auto node = [&](double first, double second, double third, int times) {
        place(first + off.first, second + off.second, third + off.third, times);
    };

    // The start node goes through AddNode before the room is taken, since `out` is still null
    // here.
    node(start.first, start.second, start.third, 1);
    // Room for the inner points and the end: 20 segments reserve 21 nodes.
    const size_t pathNodes = segcnt >= 0 ? static_cast<size_t>(segcnt) + 1 : 0;
    if (Lines && pathNodes > 0)
        out = room = Lines->pathRoom(pathNodes);
    // The third axis moves evenly per segment; with no segments the end node alone carries the
    // change.
    const double dz = segcnt > 0 ? (e3 - start.third) / segcnt : 0;
    const double step = stepOf(plan, orient);
    double angle = plan.startAngle;
    double third = start.third;
    CirclePoints points = circleOf(plan, step, c1, c2);
    // The fast run needs both a room and no turn; otherwise the general loop places every point.
    if (out && !wraps && segcnt > 0) {
        switch (plane) {
        case 1:
            drawnArcRun<1>(points, out, segcnt, angle, step, third, dz, off.third, g.box);
            break;
        case 2:
            drawnArcRun<2>(points, out, segcnt, angle, step, third, dz, off.third, g.box);
            break;
        default:
            drawnArcRun<3>(points, out, segcnt, angle, step, third, dz, off.third, g.box);
            break;
        }
        // Moves past the inner points so the end node lands after them.
        out += segcnt;
    } else {
        for (int32_t i = 1; i <= segcnt; ++i) {
            angle += step;
            third += dz;
            const double rad = angle * std::numbers::pi / 180.0;
            // What c + radius * cos(rad) and the like round to once the offset
            // is added and the point goes to single precision.
            const auto [first, second] = points.next(angle, rad);
            place(first, second, third + off.third, 2);
        }
    }
    node(e1, e2, e3, 1);
    // Commits exactly pathNodes, the segcnt inner points and the end, all written by now.
    if (room)
        Lines->tookPath(pathNodes);

    setPlaneCoordinates(current, plane, e1, e2, e3);
    current.a = aae;
    current.b = bbe;
    current.c = cce;
    // Without a set, endN counts as if each inner point went in twice with the start and end once:
    // 20 segments give startN + 41.
    g.endN = (Lines ? Lines->nodeCount() : g.startN + 2 * segcnt + 2) - 1;
    return g;
}

bool TNCArc::Shape(const TNCPosition& current, double e1, double e2, double c1, double c2,
                   double e3, int32_t plane, TArcOrientation orient, const TNCPosition& offset,
                   const DrawSettings& settings, ShapedArc& shaped, TVector3f* points,
                   size_t capacity) {
    const ArcPlan plan = planArc(current, e1, e2, c1, c2, plane, orient, offset, settings.arcres());
    // Refuses a turned arc, a negative count, or a buffer shorter than segcnt + 2 points (start,
    // inner, end), writing nothing before it returns false.
    if (!settings.wrap.turnsNothing(plan.a, plan.b, plan.c) || plan.segcnt < 0 ||
        static_cast<size_t>(plan.segcnt) + 2 > capacity)
        return false;
    const PlaneCoordinates& start = plan.start;
    const PlaneCoordinates& off = plan.off;
    const int32_t segcnt = plan.segcnt;
    shaped.distance = plan.distance;
    shaped.radius = plan.radius;
    shaped.segments = segcnt;
    TExtent box;
    // Fills points[0] .. points[segcnt + 1] with the same points Create would draw for an unturned
    // arc.
    const TVector3f first = planeToXYZ(plane, start.first + off.first, start.second + off.second,
                                       start.third + off.third);
    std::construct_at(points, first);
    box.add(first);
    const double dz = segcnt > 0 ? (e3 - start.third) / segcnt : 0;
    const double step = stepOf(plan, orient);
    CirclePoints circle = circleOf(plan, step, c1, c2);
    switch (plane) {
    case 1:
        drawnArcRun<1>(circle, points + 1, segcnt, plan.startAngle, step, start.third, dz,
                       off.third, box);
        break;
    case 2:
        drawnArcRun<2>(circle, points + 1, segcnt, plan.startAngle, step, start.third, dz,
                       off.third, box);
        break;
    default:
        drawnArcRun<3>(circle, points + 1, segcnt, plan.startAngle, step, start.third, dz,
                       off.third, box);
        break;
    }
    const TVector3f last = planeToXYZ(plane, e1 + off.first, e2 + off.second, e3 + off.third);
    std::construct_at(points + segcnt + 1, last);
    box.add(last);
    shaped.box = box;
    return true;
}

MoveGeometry TNCArc::Place(TNCPosition& current, const ShapedArc& shaped, const TVector3f* points,
                           double e1, double e2, double e3, double aae, double bbe, double cce,
                           LineSet& Lines, int32_t plane) {
    MoveGeometry g;
    g.startN = Lines.nodeCount();
    g.distance = shaped.distance;
    g.box = shaped.box;
    const auto segcnt = static_cast<size_t>(shaped.segments);
    // The start goes in as Create puts it in, before any room is asked for.
    Lines.AddNode(points[0]);
    if (TVector3f* room = Lines.pathRoom(segcnt + 1)) {
        // In the room the inner points and end go in once, as Create's own room path leaves them.
        std::uninitialized_copy_n(points + 1, segcnt + 1, room);
        Lines.tookPath(segcnt + 1);
    } else {
        // Through the set each inner point ends one segment and starts the next, matching Create's
        // layout.
        for (size_t i = 1; i <= segcnt; ++i) {
            Lines.AddNode(points[i]);
            Lines.AddNode(points[i]);
        }
        Lines.AddNode(points[segcnt + 1]);
    }
    // Leaves `current` where Create would, so the next move starts at the arc's end.
    setPlaneCoordinates(current, plane, e1, e2, e3);
    current.a = aae;
    current.b = bbe;
    current.c = cce;
    g.endN = Lines.nodeCount() - 1;
    return g;
}

// ---------------------------------------------------------------------------
// Tools

TGraphicTool::TGraphicTool(int32_t Id, TColor tclr, TColor rapidColour, Scene* scene,
                           double diameter, double Length, int32_t lref)
    : FRapids(rapidColour, kDashedPattern), FLinearFeed(tclr, kSolidPattern),
      FArcFeed(tclr, kSolidPattern), FToolDiameter(diameter), FToolLength(Length), FID(Id),
      FLineRef(lref), colour_(tclr), scene_(scene) {
    // Without a scene the sets are built but never attached, and the destructor then detaches
    // nothing.
    if (scene_) {
        scene_->attach(kWorkPartObject, &FRapids);
        scene_->attach(kWorkPartObject, &FLinearFeed);
        scene_->attach(kWorkPartObject, &FArcFeed);
        scene_->attach(kWorkPartObject, &FContourNodes);
    }
}

TGraphicTool::~TGraphicTool() {
    if (scene_) {
        scene_->detach(&FRapids);
        scene_->detach(&FLinearFeed);
        scene_->detach(&FArcFeed);
        scene_->detach(&FContourNodes);
    }
}

float TGraphicTool::GetFeedByLine(int32_t line) const {
    if (FFeedInfo.empty())
        return 0;
    double feed = FFeedInfo.front().Feed;
    for (const TFeedInfo& f : FFeedInfo) {
        if (f.Row > line)
            break;
        feed = f.Feed;
    }
    return static_cast<float>(feed);
}

void TGraphicTool::ResetSimulation() {
    // Only the three move sets grey out; the contour nodes stay as they are, and StopSimulation
    // undoes this.
    FRapids.setAllGrey(true);
    FLinearFeed.setAllGrey(true);
    FArcFeed.setAllGrey(true);
}

void TGraphicTool::StopSimulation() {
    FRapids.setAllGrey(false);
    FLinearFeed.setAllGrey(false);
    FArcFeed.setAllGrey(false);
}

size_t TGraphicTool::memoryBytes() const {
    // Counts capacity rather than size, so reserved but unused feed entries are included.
    return sizeof(*this) + FFeedInfo.capacity() * sizeof(TFeedInfo) + FRapids.memoryBytes() +
           FLinearFeed.memoryBytes() + FArcFeed.memoryBytes() + FContourNodes.memoryBytes();
}

} // namespace sparvel
