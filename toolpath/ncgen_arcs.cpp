// Arcs become short straight feed moves: pieces of at most 45 degrees, each
// halved until the bulge of a piece over its chord is below 0.002 mm.

#include "toolpath/ncgen.h"

#include "toolpath/ncgen_arc_pieces.h"

#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace sparvel {

using ncgen_arcs_detail::kMostPieces;
using ncgen_arcs_detail::kSagittaLimit;

namespace {

constexpr double kMaxPieceDeg = 45.0;

PlaneAxes planeAxes(int32_t plane) {
    switch (plane) {
    case 1:
        return {0, 1, 2}; // XY, Z third
    case 2:
        return {1, 2, 0}; // YZ, X third
    default:
        return {2, 0, 1}; // ZX, Y third
    }
}

// Whether a piece with this sagitta is halved again; one that is not a number
// ends the halving as well as a small one does.
bool halves(double sagitta) {
    return std::fabs(sagitta) >= kSagittaLimit && std::isfinite(sagitta);
}

double angleDeg(double d1, double d2) {
    double angle = std::atan2(d2, d1) / kDegToRad;
    if (angle < 0)
        angle += 360.0;
    return angle;
}

} // namespace

void NCGenerator::forgetArcLookups() {
    if (arcLookups_)
        arcLookups_->made = false;
}

void NCGenerator::lookUp(ArcSetUp& arc, double zOffset) {
    if (!arcLookups_)
        arcLookups_ = std::make_unique<ArcLookups>();
    ArcLookups& l = *arcLookups_;
    // The rotary axes and the tool offset are compared as numbers: a negative
    // zero looks up what a zero does (each is taken with a zero added, or
    // only added to).
    if (!(l.made && l.plane == arc.axes.first && l.a == arc.a && l.b == arc.b && l.c == arc.c &&
          l.zOffset == zOffset && l.mode == arc.mode && l.sdFile == arc.sdFile)) {
        const int slots[3] = {arc.axes.first, arc.axes.second, arc.axes.third};
        for (int slot = 0; slot < 3; ++slot) {
            l.resolution[slot] = settings_.Axis[slots[slot]].resolution;
            l.toolOffset[slot] = slots[slot] == 2 ? zOffset : 0.0;
        }
        bool rotaryInRange = true;
        const double rotary[3] = {arc.a, arc.b, arc.c};
        for (int k = 0; k < 3; ++k)
            l.rotarySteps[k] =
                axisSteps(rotary[k] + 0.0, settings_.Axis[3 + k].resolution, rotaryInRange);
        l.quick = rotaryInRange && !speedsComputed(arc.mode, arc.sdFile) &&
                  path_.turnsNothing(arc.a + 0.0, arc.b + 0.0, arc.c + 0.0);
        l.takesUpBacklash = takesUpBacklash();
        const double res1 = std::fabs(l.resolution[0]), res2 = std::fabs(l.resolution[1]);
        l.coarsest = std::max(res1, res2);
        l.finest = std::min(res1, res2);
        l.offset1 = std::fabs(l.toolOffset[0]);
        l.offset2 = std::fabs(l.toolOffset[1]);
        ++l.makings;
        l.making = l.resolution == l.resolution && l.toolOffset == l.toolOffset ? l.makings : 0;
        l.made = true;
        l.plane = arc.axes.first;
        l.a = arc.a, l.b = arc.b, l.c = arc.c;
        l.zOffset = zOffset;
        l.mode = arc.mode;
        l.sdFile = arc.sdFile;
    }
    arc.resolution = l.resolution;
    arc.toolOffset = l.toolOffset;
    arc.rotarySteps = l.rotarySteps;
    arc.quick = l.quick;
    arc.takesUpBacklash = l.takesUpBacklash;
    arc.coarsest = l.coarsest;
    arc.finest = l.finest;
    arc.offset1 = l.offset1;
    arc.offset2 = l.offset2;
    arc.lookupsMade = l.making;
}

double NCGenerator::CalcArcSpeed(double speed, double radius) const {
    if (!settings_.EnableArcVelOpt)
        return speed;
    const double ratio = radius / settings_.MaxArcRadius;
    if (!(ratio < 1) || settings_.MinArcVel > speed)
        return speed;
    const double slowed = speed * ratio;
    return slowed < settings_.MinArcVel ? settings_.MinArcVel : slowed;
}

bool NCGenerator::AddArcFeedCW(const TNCPosition& Offset, const TNCPosition& CurrP, double end1,
                               double end2, double end3, double center1, double center2,
                               double speed, bool, int32_t lref, int32_t plane, const ArcCut* cut) {
    return addArc(Offset, CurrP, end1, end2, end3, center1, center2, speed, lref, plane, true, cut);
}

bool NCGenerator::AddArcFeedCCW(const TNCPosition& Offset, const TNCPosition& CurrP, double end1,
                                double end2, double end3, double center1, double center2,
                                double speed, bool, int32_t lref, int32_t plane,
                                const ArcCut* cut) {
    return addArc(Offset, CurrP, end1, end2, end3, center1, center2, speed, lref, plane, false,
                  cut);
}

// Inline in addArc: the extent is looked at point by point only where the
// bound does not tell at once.
inline bool NCGenerator::arcWithinStepRange(const ArcExtent& arc, double zOffset) {
    // Most arcs lie so far inside the step range that a bound on every point
    // below tells so at once: no point is further out than the centre plus
    // the radius (or the ends, rounded), and far below 2^31 steps a product's
    // rounding to single precision cannot carry it out.
    const double reach[3] = {
        std::max(std::max<double>(std::fabs(arc.center1) + arc.radius, std::fabs(arc.start.x)),
                 static_cast<double>(std::fabs(arc.end.x))),
        std::max(std::max<double>(std::fabs(arc.center2) + arc.radius, std::fabs(arc.start.y)),
                 static_cast<double>(std::fabs(arc.end.y))),
        std::max<double>(std::fabs(arc.start.z), std::fabs(arc.end.z))};
    const int slots[3] = {arc.axes.first, arc.axes.second, arc.axes.third};
    bool surely = true;
    for (int slot = 0; slot < 3; ++slot) {
        const int k = slots[slot];
        const double mm = reach[slot] + (k == 2 ? std::fabs(zOffset) : 0.0);
        surely = surely && mm * std::fabs(settings_.Axis[k].resolution) < 2.0e9;
    }
    return surely || arcPointsWithinStepRange(arc, zOffset);
}

namespace {

std::array<double, 2> midpointFromCentre(const NCGenerator::ArcCut& cut, TVector3f p, TVector3f q) {
    return {(static_cast<double>(p.x) + q.x) / 2 - cut.c1,
            (static_cast<double>(p.y) + q.y) / 2 - cut.c2};
}

double sagittaOf(const NCGenerator::ArcCut& cut, TVector3f p, TVector3f q) {
    const auto [m1, m2] = midpointFromCentre(cut, p, q);
    return cut.radius - std::hypot(m1, m2);
}

} // namespace

void NCGenerator::cutArc(ArcCut& cut, CircleCosSinMemo& memo, const TNCPosition& Offset,
                         const TNCPosition& CurrP, double end1, double end2, double end3,
                         double center1, double center2, int32_t plane, bool clockwise) {
    cutArcHere(cut, memo, Offset, CurrP, end1, end2, end3, center1, center2, plane, clockwise);
}

[[gnu::always_inline]] inline void
NCGenerator::cutArcHere(ArcCut& cut, CircleCosSinMemo& memo, const TNCPosition& Offset,
                        const TNCPosition& CurrP, double end1, double end2, double end3,
                        double center1, double center2, int32_t plane, bool clockwise) {
    static_assert(ArcCut::kMostPieces == kMostPieces);
    const PlaneAxes axes = planeAxes(plane);
    const double offsets[3] = {Offset.x, Offset.y, Offset.z};
    const double starts[3] = {CurrP.x + Offset.x, CurrP.y + Offset.y, CurrP.z + Offset.z};

    // Points in plane order (first, second, third), single precision.
    cut.start = {static_cast<float>(starts[axes.first]), static_cast<float>(starts[axes.second]),
                 static_cast<float>(starts[axes.third])};
    cut.end = {static_cast<float>(end1 + offsets[axes.first]),
               static_cast<float>(end2 + offsets[axes.second]),
               static_cast<float>(end3 + offsets[axes.third])};
    const float c1 = cut.c1 = static_cast<float>(center1 + offsets[axes.first]);
    const float c2 = cut.c2 = static_cast<float>(center2 + offsets[axes.second]);

    const double endAngle = angleDeg(cut.end.x - c1, cut.end.y - c2);
    cut.from1 = cut.start.x - c1, cut.from2 = cut.start.y - c2;
    const double startAngle = cut.startAngle = angleDeg(cut.from1, cut.from2);
    const double radius = cut.radius =
        std::hypot(static_cast<double>(cut.end.x - c1), static_cast<double>(cut.end.y - c2));
    double sweep;
    if (clockwise)
        sweep = startAngle > endAngle ? startAngle - endAngle : 360.0 - (endAngle - startAngle);
    else
        sweep = startAngle < endAngle ? endAngle - startAngle : 360.0 - (startAngle - endAngle);
    cut.sweep = sweep;
    cut.n = 0;
    if (!std::isfinite(radius) || !std::isfinite(sweep) || !std::isfinite(cut.end.z - cut.start.z))
        return;
    // The sweep is 360 degrees at most: eight pieces.
    int n = 1;
    while (sweep / n > kMaxPieceDeg && n < kMostPieces)
        ++n;
    cut.n = n;
    const double increment = sweep / n;
    const float thirdStep = (cut.end.z - cut.start.z) / static_cast<float>(n);

    // Every piece's ends first: a preview that only counts may count the
    // halvings of them all at once.
    cut.ends[0] = cut.start;
    double angle = startAngle;
    const double signedIncrement = clockwise ? -increment : increment;
    CirclePoints points(memo, signedIncrement * kDegToRad, c1, c2, radius, cut.from1, cut.from2,
                        false);
    for (int piece = 1; piece < n; ++piece) {
        angle += signedIncrement;
        // c + radius times the cosine and sine of the angle, in single precision.
        const auto [first, second] = points.next(angle, angle * kDegToRad);
        cut.ends[piece] = {static_cast<float>(first), static_cast<float>(second),
                           cut.ends[piece - 1].z + thirdStep};
    }
    cut.ends[n] = cut.end;
    cut.lastSagitta = sagittaOf(cut, cut.ends[n - 1], cut.end);
}

bool NCGenerator::addArc(const TNCPosition& Offset, const TNCPosition& CurrP, double end1,
                         double end2, double end3, double center1, double center2, double speed,
                         int32_t lref, int32_t plane, bool clockwise, const ArcCut* given) {
    if (!given) {
        // Cut here, and only here: a cut is a few hundred bytes to set up.
        ArcCut own;
        cutArcHere(own, arcCosSin_, Offset, CurrP, end1, end2, end3, center1, center2, plane,
                   clockwise);
        return addArc(Offset, CurrP, end1, end2, end3, center1, center2, speed, lref, plane,
                      clockwise, &own);
    }
    SkipContouring_ = false;
    const PlaneAxes axes = planeAxes(plane);
    const ArcCut& cut = *given;
    const TVector3f start = cut.start, end = cut.end;
    const float c1 = cut.c1, c2 = cut.c2;
    const double startAngle = cut.startAngle, radius = cut.radius, sweep = cut.sweep;
    // An arc whose geometry is not a number has no path to follow: refused whole,
    // rather than cut short into a straight move to its end.
    if (cut.n == 0)
        return false;
    // A mistyped radius would be cut into billions of pieces before any of
    // them met the step range: such an arc is refused whole, uncut.
    const double zOffset = toolOffset_;
    const ArcExtent extent{axes, start, end, c1, c2, radius, startAngle, sweep, clockwise};
    if (!arcWithinStepRange(extent, zOffset))
        return false;
    const TInterpreterMode mode = host_.interpreterMode();
    const bool sdFile = host_.saveToSDFile();

    const double arcSpeed = CalcArcSpeed(speed, radius);
    const bool speedChange = std::fabs(arcSpeed - CurrentSpeed_) > std::fabs(CurrentSpeed_ * 0.05);
    if (speedChange)
        ForceStop_ = true;
    const int n = cut.n;

    // The rotary axes stay at the start position, offset included, as the
    // pieces are sent without an offset of their own.
    ArcSetUp setUp{axes, CurrP.a + Offset.a, CurrP.b + Offset.b, CurrP.c + Offset.c, arcSpeed,
                   lref, clockwise};
    setUp.mode = mode;
    setUp.sdFile = sdFile;
    lookUp(setUp, zOffset);
    // A piece counted without being sent could hide a reversal and its take-up.
    setUp.countOnly =
        setUp.quick && !setUp.takesUpBacklash && observer_ == nullptr && sdSink_ == nullptr;
    ArcPiece& arc = startArc(setUp, start);
    const auto& ends = cut.ends;
    const double lastSagitta = cut.lastSagitta;

    bool result = false;
    OnlyCounted counted = OnlyCounted::no;
    if (arc.countOnly && arc.movedInRow >= 2) {
        counted = cut.bounded ? piecesOnlyCount(arc, cut, cut.bounds) : piecesOnlyCount(arc, cut);
    }
    if (counted != OnlyCounted::no) {
        SkipContouring_ = true; // as after any piece of the arc
        result = counted == OnlyCounted::stopping;
    } else {
        for (int piece = 0; piece < n; ++piece) {
            arc.firstOfPiece = true;
            const double sagitta =
                piece + 1 < n ? sagittaOf(cut, ends[piece], ends[piece + 1]) : lastSagitta;
            result = CreateArc(arc, ends[piece], ends[piece + 1], sagitta) || result;
        }
    }
    keepUnsentArc(arc);

    SkipContouring_ = false;
    CurrentSpeed_ = arcSpeed;
    ArcCanStop_ = speedChange;
    ForceStop_ = false;
    return result;
}

// Lean: most 45-degree pieces of a long count-only run are counted whole
// here, and only a halving (out of line) has locals to keep across its calls.
bool NCGenerator::CreateArc(ArcPiece& arc, const TVector3f& p0, const TVector3f& p1,
                            double sagitta) {
    const double d1 = static_cast<double>(p1.x) - p0.x, d2 = static_cast<double>(p1.y) - p0.y;
    if (!halves(sagitta) || !chordHasLength(d1, d2)) {
        const bool stopped = addArcPiece(arc, p1);
        // No corner inside an arc stops the machine; only the first piece
        // decides whether the move before the arc stops.
        SkipContouring_ = true;
        return stopped;
    }
    if (arc.countOnly && arc.movedInRow >= 2) {
        if (const OnlyCounted counted = halvingOnlyCounts(arc, p0, p1, d1, d2, sagitta);
            counted != OnlyCounted::no) {
            SkipContouring_ = true; // as after any piece of the arc
            return counted == OnlyCounted::stopping;
        }
    }
    return halveArc(arc, p0, p1, sagitta);
}

[[gnu::noinline]] bool NCGenerator::halveArc(ArcPiece& arc, const TVector3f& p0,
                                             const TVector3f& p1, double sagitta) {
    const TVector3f bulge = arcBulge(p0, p1, sagitta, arc.clockwise);
    const bool first = CreateArc(arc, p0, bulge, sagitta / 4);
    CreateArc(arc, bulge, p1, sagitta / 4);
    return first;
}

bool NCGenerator::addArcPiece(ArcPiece& arc, const TVector3f& end) {
    arc.settle();
    const bool firstOfPiece = std::exchange(arc.firstOfPiece, false);
    if (arc.countOnly && arc.movedInRow >= 2) {
        if (const std::optional<bool> stopped = pieceOnlyCounts(arc, end, firstOfPiece)) {
            arc.remember(end);
            ++arc.counted;
            arc.countedLref = arc.lref;
            ++arc.movedInRow;
            return *stopped;
        }
    }
    if (arc.counted > 0)
        sendCountedPieces(arc);
    if (!arc.quick) {
        arc.remember(end);
        return AddLinearFeed(TNCPosition{}, arc.target(end), arc.speed, false, arc.lref);
    }
    bool moved = false;
    const bool result = sendArcPiece(arc, end, moved);
    arc.remember(end);
    arc.movedInRow = moved ? arc.movedInRow + 1 : 0;
    return result;
}

void NCGenerator::keepUnsentArc(ArcPiece& arc) {
    if (arc.counted == 0 && arc.movedInRow < 2)
        return; // nothing to settle and nothing to go on from
    // The host learns of the records when the arc ends, settled or not.
    if (arc.counted > arc.countedReported) {
        host_.countCommands(arc.counted - arc.countedReported);
        arc.countedReported = arc.counted;
    }
    unsentArc_ = true; // `arc` is the one kept (see startArc)
}

void NCGenerator::settleUnsentArc() {
    unsentArc_ = false;
    if (lastArc_->counted > 0)
        sendCountedPieces(*lastArc_);
}

inline bool NCGenerator::goesOnFromUnsentArc(const ArcSetUp& arc, const TVector3f& start) const {
    // Nothing has happened since the last arc (any other call settles it).
    // This one goes on from its pieces when it starts where they ended and
    // turns its points into steps the same way, and nothing makes its first
    // piece stop: no speed change (which forces a stop) and a contouring
    // angle (without one every corner stops).
    const ArcPiece& last = *lastArc_;
    const TVector3f& end = last.pending ? last.pending->to : last.recent[2];
    const bool sameSteps =
        (arc.lookupsMade != 0 && last.lookupsMade == arc.lookupsMade) ||
        (last.resolution == arc.resolution && last.toolOffset == arc.toolOffset &&
         last.rotarySteps == arc.rotarySteps);
    return arc.countOnly && last.countOnly && !ForceStop_ && !ArcCanStop_ && Contouring_ > 0 &&
           end == start && last.axes.first == arc.axes.first && sameSteps &&
           last.mode == arc.mode && last.sdFile == arc.sdFile;
}

NCGenerator::ArcPiece& NCGenerator::startArc(const ArcSetUp& setUp, const TVector3f& start) {
    // The arc is cut in the one kept for the next: going on from the last,
    // nothing of its progress is copied.
    if (!lastArc_)
        lastArc_ = std::make_unique<ArcPiece>();
    ArcPiece& arc = *lastArc_;
    if (unsentArc_ && !goesOnFromUnsentArc(setUp, start))
        settleUnsentArc();
    if (!unsentArc_)
        static_cast<ArcProgress&>(arc) = ArcProgress{};
    unsentArc_ = false;
    static_cast<ArcSetUp&>(arc) = setUp;
    arc.firstOfPiece = true;
    return arc;
}

NCGenerator::NCGenerator(NCGenHost& host, CommandQueue& queue) : host_(host), queue_(queue) {}
NCGenerator::~NCGenerator() = default;

bool NCGenerator::sendArcPiece(const ArcPiece& arc, const TVector3f& end, bool& moved) {
    // What AddLinearFeed does for such a piece, to the bit: a position plus a
    // zero offset, plus the tool offset on Z. Kept in single values rather
    // than written to a small array and read back whole, which stalls the
    // processor on every piece.
    bool inRange = true;
    const int32_t first = axisSteps(arc.position(end.x, 0), arc.resolution[0], inRange);
    const int32_t second = axisSteps(arc.position(end.y, 1), arc.resolution[1], inRange);
    const int32_t third = axisSteps(arc.position(end.z, 2), arc.resolution[2], inRange);
    if (!inRange) // refused there, and noted, as any other move
        return AddLinearFeed(TNCPosition{}, arc.target(end), arc.speed, false, arc.lref);
    int32_t* const at = IPosition_.data();
    const int f = arc.axes.first, s = arc.axes.second, t = arc.axes.third;
    if (at[f] == first && at[s] == second && at[t] == third && at[3] == arc.rotarySteps[0] &&
        at[4] == arc.rotarySteps[1] && at[5] == arc.rotarySteps[2])
        return false;
    moved = true;
    auto widen = [this](int k, int32_t v) {
        IMinPos_[k] = std::min(IMinPos_[k], v);
        IMaxPos_[k] = std::max(IMaxPos_[k], v);
    };
    widen(f, first);
    widen(s, second);
    widen(t, third);
    widen(3, arc.rotarySteps[0]);
    widen(4, arc.rotarySteps[1]);
    widen(5, arc.rotarySteps[2]);

    // The analysis takes the target as AddLinearFeed hands it on: a zero
    // offset added, which leaves no negative zero. The coordinates go one by
    // one; a point passed whole would go through memory again.
    const float e1 = end.x + 0.0f, e2 = end.y + 0.0f, e3 = end.z + 0.0f;
    bool result;
    switch (f) {
    case 0:
        result = path_.AddUnturnedPosition(e1, e2, e3); // XY
        break;
    case 1:
        result = path_.AddUnturnedPosition(e3, e1, e2); // YZ, X third
        break;
    default:
        result = path_.AddUnturnedPosition(e2, e3, e1); // ZX, Y third
        break;
    }
    if (arc.takesUpBacklash) { // after the analysis, as AddLinearFeed takes it up
        TAxisSteps next{0, 0, 0, arc.rotarySteps[0], arc.rotarySteps[1], arc.rotarySteps[2]};
        next[f] = first, next[s] = second, next[t] = third;
        std::array<int64_t, kNCAxes> d{};
        for (int k = 0; k < kNCAxes; ++k)
            d[k] = static_cast<int64_t>(next[k]) - at[k];
        CheckBacklash(d, arc.lref);
    }
    if (ArcCanStop_) {
        if (std::fabs(CurrentSpeed_ - arc.speed) > 0.05 * arc.speed)
            ForceStop_ = true;
        ArcCanStop_ = false;
    }
    CurrentSpeed_ = arc.speed;

    ClosePath(result ? Contouring_ : 0, arc.mode, arc.sdFile);
    at[f] = first;
    at[s] = second;
    at[t] = third;
    at[3] = arc.rotarySteps[0];
    at[4] = arc.rotarySteps[1];
    at[5] = arc.rotarySteps[2];
    LastCommand_ = makeRecord(TCCommand::cmLinearF, arc.lref);
    setTarget(LastCommand_, IPosition_);
    LastSaved_ = false;
    return result;
}

bool NCGenerator::arcPointsWithinStepRange(const ArcExtent& arc, double zOffset) {
    const auto fits = [&](double first, double second, double third) {
        return stepsFit(arc.axes.first, first, zOffset) &&
               stepsFit(arc.axes.second, second, zOffset) &&
               stepsFit(arc.axes.third, third, zOffset);
    };
    bool ok = fits(arc.start.x, arc.start.y, arc.start.z) && fits(arc.end.x, arc.end.y, arc.end.z);
    // The farthest the arc reaches on its plane's axes: the quadrant points it sweeps over.
    for (int quadrant = 0; ok && quadrant < 4; ++quadrant) {
        const double at = 90.0 * quadrant;
        double along = arc.clockwise ? arc.startAngle - at : at - arc.startAngle;
        if (along < 0)
            along += 360.0;
        if (along > arc.sweep)
            continue;
        const double c = quadrant == 0 ? 1 : quadrant == 2 ? -1 : 0;
        const double s = quadrant == 1 ? 1 : quadrant == 3 ? -1 : 0;
        ok = fits(arc.center1 + arc.radius * c, arc.center2 + arc.radius * s, arc.start.z);
    }
    if (!ok)
        noteStepRangeRefusal();
    return ok;
}

} // namespace sparvel
