// Arcs become short straight feed moves: pieces of at most 45 degrees, each
// halved until the bulge of a piece over its chord is below 0.002 mm.

#include "toolpath/ncgen.h"

#include "toolpath/arc_bulge.h"
#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace sparvel {

// Named rather than file-local: the generator's own types hold a PlaneAxes, and
// a member whose type has internal linkage warns wherever the file is
// compiled together with others.
namespace ncgen_arcs_detail {

// Indexes of the first, second and third axis of a plane in X, Y, Z.
struct PlaneAxes {
    int first, second, third;
};

} // namespace ncgen_arcs_detail

using ncgen_arcs_detail::PlaneAxes;

namespace {

constexpr double kMaxPieceDeg = 45.0;
constexpr int kMostPieces = 8;          // of a whole circle
constexpr double kSagittaLimit = 0.002; // mm
// A product of a position and a resolution moves by 2^-24 of itself at most
// when rounded to single precision; 2^-22 leaves room, and a tiny floor covers
// the smallest floats.
constexpr double kProductSlack = 0x1p-22;
constexpr double kProductFloor = 0x1p-100;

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

// Cosine and sine of the turns of `levels` levels of halving a chord with that
// sagitta, added up (see NCGenerator::halvingOnlyCounts).
std::array<double, 2> levelTurns(double sagitta, double chord, int levels) {
    // A level turns by atan(t) with t = 2s/c; the next level's t is half the
    // sine of that turn. Carried as its square, u' = u / (4 (1 + u)), no
    // level waits for the root of the one before: the roots of all levels
    // are taken side by side.
    const double t0 = 2 * sagitta / chord;
    double u = t0 * t0;
    double turnedCos = 1, turnedSin = 0;
    for (int k = 0; k < levels; ++k) {
        const double c = 1 / std::sqrt(1 + u), sn = std::sqrt(u) * c;
        const double nextCos = turnedCos * c - turnedSin * sn;
        turnedSin = turnedSin * c + turnedCos * sn;
        turnedCos = nextCos;
        u = u / (4 * (1 + u));
    }
    return {turnedCos, turnedSin};
}

// How far a piece's direction, as the analysis measures it from the
// single-precision points, can be from the exact one, for the pieces of a
// halving (see NCGenerator::halvingOnlyCounts) that stray by `stray` at
// most, reach `reach` out and of which the shortest is `shortest` long,
// with coordinates of `size`. None where a piece is too short to tell its
// direction or may not move the machine by a step on one of the plane's
// axes, whose resolutions are `coarsest` and `finest` without their signs,
// and the tool offsets `offset1` and `offset2`.
[[gnu::always_inline]] inline std::optional<double> directionError(double size, double stray,
                                                                   double reach, double shortest,
                                                                   double offset1, double offset2,
                                                                   double coarsest, double finest) {
    // Each level's pieces longer than four strays: `stray` only grows (a
    // product by at least one, plus a rounding) and `shortest` only shrinks,
    // so the last level's test holds for every level above (and fails where
    // a stray that is not a number came up on the way).
    if (!(shortest > 4 * stray))
        return std::nullopt;
    const double largest = (size + reach + offset1 + offset2) * coarsest;
    if (!((shortest - 2 * stray) / std::numbers::sqrt2 * finest > 1 + 0x1p-20 * largest + 0x1p-100))
        return std::nullopt;
    return 4 * stray / shortest + 0x1p-21;
}

double angleDeg(double d1, double d2) {
    double angle = std::atan2(d2, d1) / kDegToRad;
    if (angle < 0)
        angle += 360.0;
    return angle;
}

} // namespace

// What the arc is and how its points become steps, the same for every piece.
struct NCGenerator::ArcSetUp {
    PlaneAxes axes;
    double a, b, c; // rotary targets: the arc leaves them where they are
    double speed;
    int32_t lref;
    bool clockwise;
    // Asked once for the whole arc rather than for each of its pieces.
    TInterpreterMode mode{};
    bool sdFile = false;
    // Pieces that need no speeds, turn nothing in the path analysis and whose
    // rotary steps fit take the short way; any other goes through AddLinearFeed.
    bool quick = false;
    // Each reversal of an axis brings a take-up move with it.
    bool takesUpBacklash = false;
    std::array<double, 3> resolution{}; // plane order
    std::array<double, 3> toolOffset{}; // plane order: the offset on Z, zero elsewhere
    std::array<int32_t, 3> rotarySteps{};
    // Of the plane's first two axes, for the halving check: the larger and
    // the smaller resolution and the tool offsets, all without their signs.
    double coarsest = 0, finest = 0, offset1 = 0, offset2 = 0;
    // Which making of the lookups these three came from: two arcs with the
    // same making have the same bits in them. Zero where that tells nothing,
    // as a resolution that is not a number differs from itself.
    uint64_t lookupsMade = 0;
    // A preview that only counts its records (no one looks at them) may count
    // a piece in the middle of the arc without sending it, where everything
    // sending it would do is certain beforehand; see pieceOnlyCounts.
    bool countOnly = false;

    // A piece end's coordinate in plane slot `slot` as AddLinearFeed takes it
    // to steps: plus a zero offset, plus the tool offset on Z.
    double position(double mm, int slot) const { return mm + 0.0 + toolOffset[slot]; }
    // A piece end as the path analysis takes it: X, Y, Z, with a zero offset
    // added as AddLinearFeed hands it on, which leaves no negative zero.
    TVector3f forAnalysis(const TVector3f& end) const {
        const float e1 = end.x + 0.0f, e2 = end.y + 0.0f, e3 = end.z + 0.0f;
        switch (axes.first) {
        case 0:
            return {e1, e2, e3}; // XY
        case 1:
            return {e3, e1, e2}; // YZ, X third
        default:
            return {e2, e3, e1}; // ZX, Y third
        }
    }

    TNCPosition target(TVector3f end) const {
        TNCPosition target;
        double* const xyz[3] = {&target.x, &target.y, &target.z};
        *xyz[axes.first] = end.x;
        *xyz[axes.second] = end.y;
        *xyz[axes.third] = end.z;
        target.a = a;
        target.b = b;
        target.c = c;
        return target;
    }
};

// How far the cut has got: carried on by the next arc where it goes on from
// this one's pieces.
struct NCGenerator::ArcProgress {
    std::array<TVector3f, 3> recent{}; // the last three piece ends, newest last
    int64_t movedInRow = 0;            // pieces in a row that moved the machine
    // The next piece is the first of its 45-degree piece: only its corner is
    // reported, and only there may the corner stop the machine.
    bool firstOfPiece = true;
    int64_t counted = 0; // pieces in a row only counted so far
    // Of those, how many were already counted to the host (at the end of an
    // arc, as sending them would have), and the line of the last one: the
    // record held once they are settled.
    int64_t countedReported = 0;
    int32_t countedLref = 0;
    // The last halving counted whole, whose last piece ends are worked out
    // only when needed (`recent` is not up to date while it is pending), and
    // the direction of its last piece as the halving's geometry gives it.
    struct Halving {
        TVector3f from, to;
        double sagitta;
        double chord;   // from `from` to `to`, in the plane
        bool clockwise; // of its own arc: the next arc may turn the other way
        int levels;
        double error; // of the pieces' directions as measured, radians
        // The exact direction of its last piece, unit, in the plane, once
        // worked out.
        std::optional<std::array<double, 2>> last;
        // Cosine and sine of the levels' turns added up: the angle between
        // the chord and the first (or last) piece, in exact arithmetic.
        std::array<double, 2> turn() const;
        std::array<double, 2> lastDirection() {
            if (!last) {
                const double d1 = static_cast<double>(to.x) - from.x;
                const double d2 = static_cast<double>(to.y) - from.y;
                const double u1 = d1 / chord, u2 = d2 / chord;
                const auto [n1, n2] = outwardOf(u1, u2, clockwise);
                const auto [turnCos, turnSin] = turn();
                last = {turnCos * u1 - turnSin * n1, turnCos * u2 - turnSin * n2};
            }
            return *last;
        }
    };
    std::optional<Halving> pending{};

    // Works out the last piece ends of a pending halving.
    void settle();
    void remember(const TVector3f& end) {
        recent[0] = recent[1];
        recent[1] = recent[2];
        recent[2] = end;
    }
};

struct NCGenerator::ArcPiece : NCGenerator::ArcSetUp, NCGenerator::ArcProgress {};

struct NCGenerator::ArcExtent {
    PlaneAxes axes;
    TVector3f start, end;
    double center1, center2, radius, startAngle, sweep;
    bool clockwise;
};

struct NCGenerator::ArcLookups {
    bool made = false;
    // What they were looked up for.
    int plane = 0;
    double a = 0, b = 0, c = 0, zOffset = 0;
    TInterpreterMode mode{};
    bool sdFile = false;
    // What was looked up, as ArcSetUp holds it.
    std::array<double, 3> resolution{}, toolOffset{};
    std::array<int32_t, 3> rotarySteps{};
    double coarsest = 0, finest = 0, offset1 = 0, offset2 = 0;
    bool quick = false, takesUpBacklash = false;
    uint64_t makings = 0; // each making counted, from 1
    uint64_t making = 0;  // the last one, or 0 (see ArcSetUp::lookupsMade)
};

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
                               double speed, bool, int32_t lref, int32_t plane) {
    return addArc(Offset, CurrP, end1, end2, end3, center1, center2, speed, lref, plane, true);
}

bool NCGenerator::AddArcFeedCCW(const TNCPosition& Offset, const TNCPosition& CurrP, double end1,
                                double end2, double end3, double center1, double center2,
                                double speed, bool, int32_t lref, int32_t plane) {
    return addArc(Offset, CurrP, end1, end2, end3, center1, center2, speed, lref, plane, false);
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

bool NCGenerator::addArc(const TNCPosition& Offset, const TNCPosition& CurrP, double end1,
                         double end2, double end3, double center1, double center2, double speed,
                         int32_t lref, int32_t plane, bool clockwise) {
    SkipContouring_ = false;
    const PlaneAxes axes = planeAxes(plane);
    const double offsets[3] = {Offset.x, Offset.y, Offset.z};
    const double starts[3] = {CurrP.x + Offset.x, CurrP.y + Offset.y, CurrP.z + Offset.z};

    // Points in plane order (first, second, third), single precision.
    const TVector3f start{static_cast<float>(starts[axes.first]),
                          static_cast<float>(starts[axes.second]),
                          static_cast<float>(starts[axes.third])};
    const TVector3f end{static_cast<float>(end1 + offsets[axes.first]),
                        static_cast<float>(end2 + offsets[axes.second]),
                        static_cast<float>(end3 + offsets[axes.third])};
    const float c1 = static_cast<float>(center1 + offsets[axes.first]);
    const float c2 = static_cast<float>(center2 + offsets[axes.second]);

    const double endAngle = angleDeg(end.x - c1, end.y - c2);
    const float from1 = start.x - c1, from2 = start.y - c2;
    const double startAngle = angleDeg(from1, from2);
    const double radius =
        std::hypot(static_cast<double>(end.x - c1), static_cast<double>(end.y - c2));

    double sweep;
    if (clockwise)
        sweep = startAngle > endAngle ? startAngle - endAngle : 360.0 - (endAngle - startAngle);
    else
        sweep = startAngle < endAngle ? endAngle - startAngle : 360.0 - (startAngle - endAngle);
    // An arc whose geometry is not a number has no path to follow: refused whole,
    // rather than cut short into a straight move to its end.
    if (!std::isfinite(radius) || !std::isfinite(sweep) || !std::isfinite(end.z - start.z))
        return false;
    // A mistyped radius would be cut into billions of pieces before any of
    // them met the step range: such an arc is refused whole, uncut.
    const TInterpreterMode mode = host_.interpreterMode();
    const bool sdFile = host_.saveToSDFile();
    const double zOffset = toolOffset(mode, sdFile);
    const ArcExtent extent{axes, start, end, c1, c2, radius, startAngle, sweep, clockwise};
    if (!arcWithinStepRange(extent, zOffset))
        return false;

    const double arcSpeed = CalcArcSpeed(speed, radius);
    const bool speedChange = std::fabs(arcSpeed - CurrentSpeed_) > std::fabs(CurrentSpeed_ * 0.05);
    if (speedChange)
        ForceStop_ = true;
    // The sweep is 360 degrees at most: eight pieces.
    int n = 1;
    while (sweep / n > kMaxPieceDeg && n < kMostPieces)
        ++n;
    const double increment = sweep / n;
    const float thirdStep = (end.z - start.z) / static_cast<float>(n);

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
    auto midpointFromCentre = [&](TVector3f p, TVector3f q) {
        return std::array<double, 2>{(static_cast<double>(p.x) + q.x) / 2 - c1,
                                     (static_cast<double>(p.y) + q.y) / 2 - c2};
    };
    auto sagittaOf = [&](TVector3f p, TVector3f q) {
        const auto [m1, m2] = midpointFromCentre(p, q);
        return radius - std::hypot(m1, m2);
    };

    // Every piece's ends first: a preview that only counts may count the
    // halvings of them all at once.
    std::array<TVector3f, kMostPieces + 1> ends;
    ends[0] = start;
    double angle = startAngle;
    const double signedIncrement = clockwise ? -increment : increment;
    CirclePoints points(arcCosSin_, signedIncrement * kDegToRad, c1, c2, radius, from1, from2,
                        false);
    for (int piece = 1; piece < n; ++piece) {
        angle += signedIncrement;
        // c + radius times the cosine and sine of the angle, in single precision.
        const auto [first, second] = points.next(angle, angle * kDegToRad);
        ends[piece] = {static_cast<float>(first), static_cast<float>(second),
                       ends[piece - 1].z + thirdStep};
    }
    ends[n] = end;

    bool result = false;
    OnlyCounted counted = OnlyCounted::no;
    const double lastSagitta = sagittaOf(ends[n - 1], end);
    if (arc.countOnly && arc.movedInRow >= 2) {
        // There the other pieces' sagittas need not be exact: the plain root
        // of the sum of squares is within 2^-50 of itself from hypot's, and
        // each difference from the radius rounds once more.
        std::array<double, kMostPieces> roughSagittas;
        double farthest = 0; // of the midpoints from the centre
        for (int piece = 0; piece + 1 < n; ++piece) {
            const auto [m1, m2] = midpointFromCentre(ends[piece], ends[piece + 1]);
            const double out = std::sqrt(m1 * m1 + m2 * m2);
            farthest = std::max(farthest, out);
            roughSagittas[piece] = radius - out;
        }
        roughSagittas[n - 1] = lastSagitta;
        counted = piecesOnlyCount(arc, ends.data(), roughSagittas.data(),
                                  0x1p-48 * (radius + farthest), n);
    }
    if (counted != OnlyCounted::no) {
        SkipContouring_ = true; // as after any piece of the arc
        result = counted == OnlyCounted::stopping;
    } else {
        for (int piece = 0; piece < n; ++piece) {
            arc.firstOfPiece = true;
            const double sagitta =
                piece + 1 < n ? sagittaOf(ends[piece], ends[piece + 1]) : lastSagitta;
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

inline bool NCGenerator::surelyInReachedRange(int axis, double lowest, double highest) const {
    // Steps are these products rounded to single precision, then to a whole
    // step: within the range reached so far, whatever the roundings do.
    return lowest - kProductSlack * std::fabs(lowest) - kProductFloor > IMinPos_[axis] - 0.5 &&
           highest + kProductSlack * std::fabs(highest) + kProductFloor < IMaxPos_[axis] + 0.5;
}

inline bool NCGenerator::boxSurelyInReachedRange(const ArcPiece& arc, double stray, double from1,
                                                 double to1, double from2, double to2) const {
    // Every point within `stray` of the box [from1, to1] x [from2, to2] on the
    // plane's first two axes.
    const double x1 = arc.position(from1 - stray, 0) * arc.resolution[0];
    const double y1 = arc.position(to1 + stray, 0) * arc.resolution[0];
    const double x2 = arc.position(from2 - stray, 1) * arc.resolution[1];
    const double y2 = arc.position(to2 + stray, 1) * arc.resolution[1];
    return surelyInReachedRange(arc.axes.first, std::min(x1, y1), std::max(x1, y1)) &&
           surelyInReachedRange(arc.axes.second, std::min(x2, y2), std::max(x2, y2));
}

inline NCGenerator::Turns NCGenerator::turnsOf(double sagitta, double chord, int levels) {
    // The levels' turns add up to T(t), t = 2s/c, which grows with t by less
    // than twice as much: a level's turn atan(t_k) grows by at most as much as
    // t_k, and each level's t grows by at most half as much as the one above.
    // Arcs cut the same way have all but the same t in every piece: the turns
    // of the last halving worked out with as many levels stand for them, the
    // difference bounded. Points in single precision a hundred times the
    // radius out move t by some 2^-17 of itself from arc to arc; arcs of a few
    // sizes alternate between two or three counts of levels.
    const double t = 2 * sagitta / chord;
    TurnsMemo& memo = lastTurns_[static_cast<size_t>(levels)];
    if (std::fabs(t - memo.t) <= 0x1p-12 * t) {
        // Each t is 2^-52 of itself from the exact one at most.
        const double slack = 2 * (std::fabs(t - memo.t) + 0x1p-50 * (t + memo.t));
        return {memo.cos, memo.sin, slack};
    }
    const auto [turnCos, turnSin] = levelTurns(sagitta, chord, levels);
    memo = {t, turnCos, turnSin};
    return {turnCos, turnSin, 0};
}

NCGenerator::OnlyCounted NCGenerator::halvingOnlyCounts(ArcPiece& arc, const TVector3f& p0,
                                                        const TVector3f& p1, double d1,
                                                        double d2, double sagitta) {
    // Every piece the halving of p0..p1 makes could be counted by
    // pieceOnlyCounts; this tells so from the halving's geometry, without
    // working the pieces out. In exact arithmetic every piece of one level
    // has the same chord: a chord c with sagitta s halves into two of
    // sqrt(c^2/4 + s^2) (no shorter than c/2), each turned by atan(2s/c)
    // from it, towards the bulge for the first and away for the second. The
    // pieces as worked out in single precision stray from those exact points
    // by `stray` at most: each level rounds its new points and carries the
    // stray of its ends, tilted by at most 2s/c, doubled for safety.
    // Only halvings in one plane (the third axis stays) with a bulge outwards.
    if (p0.z != p1.z || !(sagitta > 0))
        return OnlyCounted::no;
    const double chord = std::sqrt(d1 * d1 + d2 * d2);
    if (!(chord > 0))
        return OnlyCounted::no;
    // The ends in double precision once (exactly): the float forms, each
    // widened where it is used, kept the processor busy moving them about.
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    const double size =
        std::max(std::max(std::max(std::fabs(x0), std::fabs(y0)), std::fabs(x1)), std::fabs(y1)) +
        2 * sagitta + 1;
    // Half a unit in the last place of a float of that size, doubled for the
    // double roundings on the way.
    const double rounding = 0x1p-23 * size;
    // s/c at each level: the sagitta quarters, the chord at least halves.
    double slope = sagitta / chord;
    double stray = 0, reach = 0, shortest = chord;
    int levels = 0;
    // The sagitta halves (see CreateArc), a number, and stays one as it quarters.
    for (double s = sagitta; s >= kSagittaLimit; s /= 4) {
        if (levels == 24)
            return OnlyCounted::no;
        stray = stray * (1 + 4 * slope) + rounding;
        reach += s;
        shortest /= 2;
        slope /= 2;
        ++levels;
    }
    // Every piece moves the machine by more than a step on one of the plane's
    // axes, and nothing leaves the range reached so far.
    const std::optional<double> directionOff = directionError(
        size, stray, reach, shortest, arc.offset1, arc.offset2, arc.coarsest, arc.finest);
    if (!directionOff)
        return OnlyCounted::no;
    const double error = *directionOff;
    // Where the pieces can lie. Within reach of the chord, as every level's
    // bulge is; and, as each level turns by more than all the levels below it
    // together (tan of a level's turn is at most half the sine of the turn
    // above), the pieces turn one way only, from the first piece's direction
    // to the last's: they lie in the triangle of the chord and the two lines
    // along those directions, whose apex stands over the chord's middle by
    // half the chord times the tangent of the levels' turns added up. The
    // box is the smaller of the two boxes, widened by the stray.
    const double u1 = d1 / chord, u2 = d2 / chord;
    const auto [n1, n2] = outwardOf(u1, u2, arc.clockwise);
    // The third axis stays where the piece before ended, whose steps are
    // those the machine is at: inside the range. On the plane's axes, the
    // ends' box widened by the reach:
    const double low1 = std::min(x0, x1), high1 = std::max(x0, x1);
    const double low2 = std::min(y0, y1), high2 = std::max(y0, y1);
    // The turns are worked out only when needed: always at the first piece of
    // a 45-degree piece, which needs them for its corner anyway. `slack`
    // bounds how far they may be from this halving's own (radians). No closures
    // over these locals: they would keep every local they touch in memory,
    // which costs a good part of the whole check.
    const bool turned =
        arc.firstOfPiece || !boxSurelyInReachedRange(arc, stray, low1 - reach, high1 + reach,
                                                     low2 - reach, high2 + reach);
    double turnCos = 1, turnSin = 0, slack = 0;
    if (turned) {
        const Turns turns = turnsOf(sagitta, chord, levels);
        turnCos = turns.cos, turnSin = turns.sin, slack = turns.slack;
        // The sine and cosine of a turn up to `slack` larger are at most
        // `slack` further out.
        if (!(turnCos - slack > 0))
            return OnlyCounted::no;
        const double rise = chord / 2 * ((turnSin + slack) / (turnCos - slack)) * (1 + 0x1p-30);
        const double apex1 = (x0 + x1) / 2 + rise * n1;
        const double apex2 = (y0 + y1) / 2 + rise * n2;
        if (!boxSurelyInReachedRange(arc, stray, std::max(low1 - reach, std::min(low1, apex1)),
                                     std::min(high1 + reach, std::max(high1, apex1)),
                                     std::max(low2 - reach, std::min(low2, apex2)),
                                     std::min(high2 + reach, std::max(high2, apex2))))
            return OnlyCounted::no;
    }

    // The first piece turns from the chord towards the bulge by all the
    // levels' turns, the last as far the other way: they share the products.
    const double along1 = turnCos * u1, along2 = turnCos * u2;
    const double across1 = turnSin * n1, across2 = turnSin * n2;

    // Only the corner at the start of each 45-degree piece counts (see
    // pieceOnlyCounts); the halving's own corners are never asked about.
    bool stops = false;
    if (arc.firstOfPiece) {
        double in1, in2, in3 = 0, inError = 0;
        if (arc.pending) {
            const auto [last1, last2] = arc.pending->lastDirection();
            in1 = last1, in2 = last2;
            inError = arc.pending->error;
        } else {
            const TVector3f in = p0 - arc.recent[1]; // as the analysis measures it
            in1 = in.x, in2 = in.y, in3 = in.z;
        }
        const double first1 = along1 + across1, first2 = along2 + across2;
        const double inLength = std::sqrt(in1 * in1 + in2 * in2 + in3 * in3);
        if (!(inLength > 0))
            return OnlyCounted::no;
        // A corner that surely stops marks the record before to stop, which
        // is counted all the same.
        const double cosine = (in1 * first1 + in2 * first2) / inLength;
        const double cosineError = error + inError + slack + 0x1p-40;
        if (!path_.cosineSurelyFlows(cosine, cosineError)) [[unlikely]] {
            if (!path_.cosineSurelyStops(cosine, cosineError))
                return OnlyCounted::no;
            stops = true;
        }
    }
    ArcProgress::Halving& halving =
        arc.pending.emplace(p0, p1, sagitta, chord, arc.clockwise, levels, error, std::nullopt);
    if (turned) {
        halving.last = {along1 - across1, along2 - across2};
        halving.error = error + slack;
    }

    return countWhole(arc, int64_t{1} << levels, stops);
}

NCGenerator::OnlyCounted NCGenerator::piecesOnlyCount(ArcPiece& arc, const TVector3f* ends,
                                                      const double* sagittas, double spread,
                                                      int pieces) {
    // What halvingOnlyCounts tells of each 45-degree piece in turn, told of
    // them all at once. The pieces of one arc are chords of all but the same
    // length and sagitta: they halve as many times, and the bounds worked out
    // for the largest coordinates and sagitta and the shortest chord hold for
    // every one of them (each bound only grows with those, and so do their
    // roundings). Only the boxes and the corners are each piece's own.
    const float z = ends[0].z;
    // How many levels the first piece's halving has; any sagitta between
    // these two has as many (dividing by four is exact).
    int levels = 0;
    double fewest = kSagittaLimit / 4, most = kSagittaLimit;
    for (double s = sagittas[0]; s >= kSagittaLimit; s /= 4) {
        if (levels == 24)
            return OnlyCounted::no;
        fewest = most;
        most *= 4;
        ++levels;
    }
    if (levels == 0)
        return OnlyCounted::no;

    // The turns of the last piece's halving stand for every piece's: the
    // levels' turns grow with t by less than twice as much, and each t is a
    // few units of 2^-53 of itself from the exact one (the spread below).
    const int last = pieces - 1;
    const double lastD1 = static_cast<double>(ends[pieces].x) - ends[last].x;
    const double lastD2 = static_cast<double>(ends[pieces].y) - ends[last].y;
    const double lastChord = std::sqrt(lastD1 * lastD1 + lastD2 * lastD2);
    if (!(lastChord > 0))
        return OnlyCounted::no;
    const Turns turns = turnsOf(sagittas[last], lastChord, levels);
    const double turnCos = turns.cos, turnSin = turns.sin;

    // Each piece in one pass: what the bounds are taken over, what its box
    // is made of once the bounds are known, and the corner at its start,
    // from the last piece of the halving before (or the move before the
    // arc) to the first of its own, whose errors are added once known.
    struct Box {
        double low1, high1, low2, high2, middle1, middle2, half1, half2;
    };
    std::array<Box, kMostPieces> boxes;
    double in1 = 0, in2 = 0, in3 = 0, inError = 0;
    if (arc.pending) {
        const auto [last1, last2] = arc.pending->lastDirection();
        in1 = last1, in2 = last2;
        inError = arc.pending->error;
    } else {
        const TVector3f in = ends[0] - arc.recent[1]; // as the analysis measures it
        in1 = in.x, in2 = in.y, in3 = in.z;
    }
    double x0 = ends[0].x, y0 = ends[0].y;
    double coordinates = std::max(std::fabs(x0), std::fabs(y0));
    double largestSagitta = 0, shortestChord = INFINITY, lowestT = INFINITY, highestT = 0;
    double firstCosine = 0, innerCosine = 1;
    for (int k = 0; k < pieces; ++k) {
        const TVector3f& p1 = ends[k + 1];
        const double s = sagittas[k];
        // The third axis stays; a sagitta not a number fails both.
        if (p1.z != z || !(s - spread >= fewest && s + spread < most))
            return OnlyCounted::no;
        const double x1 = p1.x, y1 = p1.y;
        const double d1 = x1 - x0, d2 = y1 - y0;
        const double chord = std::sqrt(d1 * d1 + d2 * d2);
        if (!(chord > 0))
            return OnlyCounted::no;
        coordinates = std::max(coordinates, std::max(std::fabs(x1), std::fabs(y1)));
        largestSagitta = std::max(largestSagitta, s + spread);
        shortestChord = std::min(shortestChord, chord);
        lowestT = std::min(lowestT, 2 * (s - spread) / chord);
        highestT = std::max(highestT, 2 * (s + spread) / chord);

        const double u1 = d1 / chord, u2 = d2 / chord;
        const auto [n1, n2] = outwardOf(u1, u2, arc.clockwise);
        boxes[k] = {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1),
                    (x0 + x1) / 2,    (y0 + y1) / 2,    chord / 2 * n1,   chord / 2 * n2};

        const double along1 = turnCos * u1, along2 = turnCos * u2;
        const double across1 = turnSin * n1, across2 = turnSin * n2;
        const double cosine = in1 * (along1 + across1) + in2 * (along2 + across2);
        if (k == 0) {
            const double inLength = std::sqrt(in1 * in1 + in2 * in2 + in3 * in3);
            if (!(inLength > 0))
                return OnlyCounted::no;
            firstCosine = cosine / inLength;
        } else {
            // The last piece before is a unit direction turned by a cosine
            // and sine: its length is one to within 2^-44 (the roundings of
            // the levels' turns), which the quotient is spared. Finite, as
            // all it is made of: the least stands for all.
            innerCosine = std::min(innerCosine, cosine);
        }
        in1 = along1 - across1, in2 = along2 - across2, in3 = 0;
        x0 = x1, y0 = y1;
    }

    const double size = coordinates + 2 * largestSagitta + 1;
    const double rounding = 0x1p-23 * size;
    double slope = largestSagitta / shortestChord;
    double stray = 0, reach = 0, shortest = shortestChord;
    double s = largestSagitta;
    for (int level = 0; level < levels; ++level) {
        stray = stray * (1 + 4 * slope) + rounding;
        reach += s;
        s /= 4;
        shortest /= 2;
        slope /= 2;
    }
    const std::optional<double> directionOff = directionError(
        size, stray, reach, shortest, arc.offset1, arc.offset2, arc.coarsest, arc.finest);
    if (!directionOff)
        return OnlyCounted::no;
    const double error = *directionOff;
    const double slack = turns.slack + 2 * (highestT - lowestT) + 0x1p-47 * highestT;
    if (!(turnCos - slack > 0))
        return OnlyCounted::no;

    // Only the arc's first corner may stop it; a stop between its pieces is
    // left to them one by one.
    const double lastError = error + slack;
    if (pieces > 1 && !path_.cosineSurelyFlows(innerCosine, error + lastError + slack + 0x1p-39))
        return OnlyCounted::no;
    bool stops = false;
    const double firstError = error + inError + slack + 0x1p-40;
    if (!path_.cosineSurelyFlows(firstCosine, firstError)) {
        if (!path_.cosineSurelyStops(firstCosine, firstError))
            return OnlyCounted::no;
        stops = true;
    }

    // Each piece's box as halvingOnlyCounts bounds it, all in one.
    const double tangent = (turnSin + slack) / (turnCos - slack) * (1 + 0x1p-30);
    double from1 = INFINITY, to1 = -INFINITY, from2 = INFINITY, to2 = -INFINITY;
    for (int k = 0; k < pieces; ++k) {
        const Box& b = boxes[k];
        const double apex1 = b.middle1 + b.half1 * tangent;
        const double apex2 = b.middle2 + b.half2 * tangent;
        from1 = std::min(from1, std::max(b.low1 - reach, std::min(b.low1, apex1)));
        to1 = std::max(to1, std::min(b.high1 + reach, std::max(b.high1, apex1)));
        from2 = std::min(from2, std::max(b.low2 - reach, std::min(b.low2, apex2)));
        to2 = std::max(to2, std::min(b.high2 + reach, std::max(b.high2, apex2)));
    }
    if (!boxSurelyInReachedRange(arc, stray, from1, to1, from2, to2))
        return OnlyCounted::no;

    ArcProgress::Halving& halving =
        arc.pending.emplace(ends[last], ends[pieces], sagittas[last], lastChord, arc.clockwise,
                            levels, lastError, std::nullopt);
    halving.last = {in1, in2};
    return countWhole(arc, int64_t{pieces} << levels, stops);
}

[[gnu::always_inline]] inline NCGenerator::OnlyCounted
NCGenerator::countWhole(ArcPiece& arc, int64_t pieces, bool stops) {
    arc.counted += pieces;
    arc.countedLref = arc.lref;
    arc.movedInRow += pieces;
    arc.firstOfPiece = false;
    if (stops) [[unlikely]] {
        stopCounted();
        return OnlyCounted::stopping;
    }
    return OnlyCounted::flowing;
}

std::array<double, 2> NCGenerator::ArcProgress::Halving::turn() const {
    return levelTurns(sagitta, chord, levels);
}

void NCGenerator::ArcProgress::settle() {
    if (!pending)
        return;
    // The last pieces of the halving lie on its way down on the right: each
    // level halves the last piece of the one above.
    const Halving h = *pending;
    pending.reset();
    TVector3f before = h.from, from = h.from;
    double sagitta = h.sagitta;
    for (int level = 0; level < h.levels; ++level) {
        before = from;
        from = arcBulge(from, h.to, sagitta, h.clockwise);
        sagitta /= 4;
    }
    recent = {before, from, h.to};
}

std::optional<bool> NCGenerator::pieceOnlyCounts(const ArcPiece& arc, const TVector3f& end,
                                                 bool firstOfPiece) {
    // Sending the piece would write the record of the piece before, and
    // nothing else the preview can see, when: it moves the machine by a step
    // at least (its target differs from the last, whose piece moved), it
    // stays inside the range reached so far (no widening, no refusal: the
    // rotary axes were taken in with the arc's first moving piece), and the
    // corner at its start does not stop (SkipContouring_ holds after the
    // arc's first piece, so the record before stays as it is). The products
    // below are those the steps are rounded from; single precision moves
    // them by 2^-24 of themselves at most (see surelyInReachedRange).
    const TVector3f& last = arc.recent[2];
    const float to[3] = {end.x, end.y, end.z}, from[3] = {last.x, last.y, last.z};
    const int slots[3] = {arc.axes.first, arc.axes.second, arc.axes.third};
    bool moves = false;
    for (int slot = 0; slot < 3; ++slot) {
        const double x = arc.position(to[slot], slot) * arc.resolution[slot];
        const double y = arc.position(from[slot], slot) * arc.resolution[slot];
        if (!surelyInReachedRange(slots[slot], x, x))
            return std::nullopt;
        moves = moves || std::fabs(x - y) >
                             1 + kProductSlack * (std::fabs(x) + std::fabs(y)) + 2 * kProductFloor;
    }
    // The corner is the same in plane order as in X, Y, Z. Only the first
    // piece of a 45-degree piece reports it (CreateArc passes on the first
    // answer of its halves, addArc joins those of the 45-degree pieces); at
    // any other, the stop it could ask for is skipped with SkipContouring_.
    // A corner that surely stops marks the record before to stop, which is
    // counted all the same.
    if (!moves)
        return std::nullopt;
    if (!firstOfPiece || path_.cornerSurelyFlows(last - arc.recent[1], end - last))
        return false;
    if (!path_.cornerSurelyStops(last - arc.recent[1], end - last))
        return std::nullopt;
    stopCounted();
    return true;
}

void NCGenerator::sendCountedPieces(ArcPiece& arc) {
    arc.settle();
    // Each counted piece would have written the record of the one before it.
    if (arc.counted > arc.countedReported)
        host_.countCommands(arc.counted - arc.countedReported);
    // Where sending them all would have left the analysis, the position and
    // the held record: the last piece is measured after the two before it,
    // which moved the machine as it did.
    path_.resumeUnturned(arc.forAnalysis(arc.recent[0]), arc.forAnalysis(arc.recent[1]),
                         static_cast<size_t>(arc.counted - 1));
    const TVector3f point = arc.forAnalysis(arc.recent[2]);
    path_.AddUnturnedPosition(point.x, point.y, point.z);
    const float ends[3] = {arc.recent[2].x, arc.recent[2].y, arc.recent[2].z};
    const int slots[3] = {arc.axes.first, arc.axes.second, arc.axes.third};
    bool inRange = true;
    for (int slot = 0; slot < 3; ++slot)
        IPosition_[slots[slot]] =
            axisSteps(arc.position(ends[slot], slot), arc.resolution[slot], inRange);
    LastCommand_ = makeRecord(TCCommand::cmLinearF, arc.countedLref);
    setTarget(LastCommand_, IPosition_);
    LastSaved_ = false;
    arc.counted = 0;
    arc.countedReported = 0;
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
    const bool sameSteps = (arc.lookupsMade != 0 && last.lookupsMade == arc.lookupsMade) ||
                           (last.resolution == arc.resolution &&
                            last.toolOffset == arc.toolOffset &&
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
