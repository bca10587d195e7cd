// Arcs become short straight feed moves: pieces of at most 45 degrees, each
// halved until the bulge of a piece over its chord is below 0.002 mm.

#include "toolpath/ncgen.h"

#include <cmath>
#include <numbers>

namespace sparvel {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kMaxPieceDeg = 45.0;
constexpr double kSagittaLimit = 0.002; // mm

// Indexes of the first, second and third axis of a plane in X, Y, Z.
struct PlaneAxes {
    int first, second, third;
};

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

double angleDeg(double d1, double d2) {
    double angle = std::atan2(d2, d1) / kDegToRad;
    if (angle < 0)
        angle += 360.0;
    return angle;
}

} // namespace

struct NCGenerator::ArcPiece {
    PlaneAxes axes;
    double a, b, c; // rotary targets: the arc leaves them where they are
    double speed;
    int32_t lref;
    bool clockwise;
};

struct NCGenerator::ArcExtent {
    PlaneAxes axes;
    TVector3f start, end;
    double center1, center2, radius, startAngle, sweep;
    bool clockwise;
};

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
    const double startAngle = angleDeg(start.x - c1, start.y - c2);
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
    const ArcExtent extent{axes, start, end, c1, c2, radius, startAngle, sweep, clockwise};
    if (!arcWithinStepRange(extent))
        return false;

    const double arcSpeed = CalcArcSpeed(speed, radius);
    const bool speedChange = std::fabs(arcSpeed - CurrentSpeed_) > std::fabs(CurrentSpeed_ * 0.05);
    if (speedChange)
        ForceStop_ = true;
    int n = 1;
    while (sweep / n > kMaxPieceDeg)
        ++n;
    const double increment = sweep / n;
    const float thirdStep = (end.z - start.z) / static_cast<float>(n);

    // The rotary axes stay at the start position, offset included, as the
    // pieces are sent without an offset of their own.
    const ArcPiece arc{axes, CurrP.a + Offset.a, CurrP.b + Offset.b, CurrP.c + Offset.c, arcSpeed,
                       lref, clockwise};
    auto sagittaOf = [&](TVector3f p, TVector3f q) {
        const double m1 = (static_cast<double>(p.x) + q.x) / 2 - c1;
        const double m2 = (static_cast<double>(p.y) + q.y) / 2 - c2;
        return radius - std::hypot(m1, m2);
    };

    bool result = false;
    TVector3f current = start;
    double angle = startAngle;
    for (int piece = 1; piece < n; ++piece) {
        angle += clockwise ? -increment : increment;
        const TVector3f next{static_cast<float>(c1 + radius * std::cos(angle * kDegToRad)),
                             static_cast<float>(c2 + radius * std::sin(angle * kDegToRad)),
                             current.z + thirdStep};
        result = CreateArc(arc, current, next, sagittaOf(current, next)) || result;
        current = next;
    }
    result = CreateArc(arc, current, end, sagittaOf(current, end)) || result;

    SkipContouring_ = false;
    CurrentSpeed_ = arcSpeed;
    ArcCanStop_ = speedChange;
    ForceStop_ = false;
    return result;
}

bool NCGenerator::CreateArc(const ArcPiece& arc, TVector3f p0, TVector3f p1, double sagitta) {
    const double chord1 = static_cast<double>(p1.x) - p0.x;
    const double chord2 = static_cast<double>(p1.y) - p0.y;
    // A sagitta that is not a number ends the halving as well as a small one does.
    // Most pieces end here, so the chord is measured only for those halved.
    const bool flat = !(std::fabs(sagitta) >= kSagittaLimit) || !std::isfinite(sagitta);
    const double chord = flat ? 0 : std::hypot(chord1, chord2);
    if (flat || !(chord > 0)) {
        // Written straight into their places: a detour through a small array
        // read back whole stalls the processor on every piece.
        TNCPosition target;
        double* const xyz[3] = {&target.x, &target.y, &target.z};
        *xyz[arc.axes.first] = p1.x;
        *xyz[arc.axes.second] = p1.y;
        *xyz[arc.axes.third] = p1.z;
        target.a = arc.a;
        target.b = arc.b;
        target.c = arc.c;
        const bool stopped = AddLinearFeed(TNCPosition{}, target, arc.speed, false, arc.lref);
        // No corner inside an arc stops the machine; only the first piece
        // decides whether the move before the arc stops.
        SkipContouring_ = true;
        return stopped;
    }
    // The chord direction turned towards the outside of the arc.
    const double u1 = chord1 / chord, u2 = chord2 / chord;
    const double n1 = arc.clockwise ? -u2 : u2;
    const double n2 = arc.clockwise ? u1 : -u1;
    const TVector3f bulge{static_cast<float>((static_cast<double>(p0.x) + p1.x) / 2 + sagitta * n1),
                          static_cast<float>((static_cast<double>(p0.y) + p1.y) / 2 + sagitta * n2),
                          (p0.z + p1.z) / 2};
    const bool first = CreateArc(arc, p0, bulge, sagitta / 4);
    CreateArc(arc, bulge, p1, sagitta / 4);
    return first;
}

bool NCGenerator::arcWithinStepRange(const ArcExtent& arc) {
    const auto fits = [&](double first, double second, double third) {
        return stepsFit(arc.axes.first, first) && stepsFit(arc.axes.second, second) &&
               stepsFit(arc.axes.third, third);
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
