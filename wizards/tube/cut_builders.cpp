/*
 * Turns a cut's values into a path of points on the tube wall. Plane cuts step a wall point around
 * the tube and move it along X, while pipe cuts cast rays at a capped cylinder and keep the hits.
 * Each builder steps by GetCutResolution of the CutRadius field. AddSupports relies on the hole
 * builder's point count and order.
 */
#include "wizards/tube/cut_builders.h"

#include "wizards/tube/tube_cylinder.h"

#include <cmath>

namespace sparvel::tube {

namespace {

Cut newCut(TCutType type, double angle, double positionX) {
    Cut cut;
    cut.info = {type, angle};
    cut.path.xPosition = static_cast<float>(positionX);
    return cut;
}

void append(Cut& cut, Vec3 p) { cut.path.points.push_back(PointF::from(p)); }

// A point of the tube wall at angle a (degrees) in the cut plane x.
Vec3 wallPoint(double x, double r, double aDeg) {
    // At 90 degrees the point is on top (y 0, z r), at 180 on the +Y flank and at 270 underneath.
    const double a = radians(aDeg);
    return {x, -r * std::cos(a), r * std::sin(a)};
}

} // namespace

// Example: radius 25 steps by 0.5 degrees, so one turn from 90 to 450 gives 721 points.
double GetCutResolution(double cutRadius) {
    if (cutRadius > 20)
        return 0.5;
    if (cutRadius > 10)
        return 1;
    if (cutRadius > 5)
        return 2;
    return 4;
}

Cut BuildAngledCut(const TubeCutFields& f, double r) {
    Cut cut = newCut(f.CutAngle == 0 ? TCutType::ctright : TCutType::ctanglecut, f.CutAngle,
                     f.CutPositionX);
    // x = k·cos(a) is 0 on top and underneath and ±k on the flanks; at CutAngle 0, k is 0 and the
    // outline is a ring.
    const double k = std::tan(radians(f.CutAngle)) * r;
    const double step = GetCutResolution(f.CutRadius);
    for (double a = 90; a <= 450; a += step)
        append(cut, wallPoint(k * std::cos(radians(a)), r, a));
    return cut;
}

Cut BuildBiangledCut(const TubeCutFields& f, double r) {
    Cut cut = newCut(TCutType::ctanglecut, 90, f.CutPositionX);
    const double k1 = std::tan(radians(f.CutAngle)) * r;
    const double step = GetCutResolution(f.CutRadius);
    double a = 90;
    for (; a <= 270; a += step)
        append(cut, wallPoint(-k1 * std::cos(radians(a)), r, a));
    const double k2 = std::tan(radians(f.secondCutAngle)) * r;
    for (; a <= 450; a += step)
        append(cut, wallPoint(k2 * std::cos(radians(a)), r, a));
    return cut;
}

CutResult BuildRectangleCut(const TubeCutFields& f, double r, double sizeX, double sizeY) {
    if (!(sizeY < 2 * kPi * r))
        return {std::nullopt,
                "La finestra è larga quanto la circonferenza del tubo o più: taglierebbe il "
                "tubo in due. Scegliere una dimensione Y minore."};
    Cut cut = newCut(TCutType::ctRectangle, f.CutAngle, f.CutPositionX);
    // The window's width in degrees: radius 40 and sizeY 10 give 10 / 251.33 × 360, about 14.3.
    const double width = sizeY / (2 * kPi * r) * 360;
    const double step = GetCutResolution(f.CutRadius);
    double a = 90;
    for (; a <= 90 + width / 2; a += step)
        append(cut, wallPoint(0, r, a));
    // The step rarely lands on a corner, so each corner is appended exactly; the next loop starts
    // there at x = -sizeX, which draws the edge along X.
    a = 90 + width / 2;
    append(cut, wallPoint(0, r, a));
    for (; a >= 90 - width / 2; a -= step)
        append(cut, wallPoint(-sizeX, r, a));
    a = 90 - width / 2;
    append(cut, wallPoint(-sizeX, r, a));
    for (; a <= 90; a += step)
        append(cut, wallPoint(0, r, a));
    // Here a is past 90; stepping back gives the last angle drawn, and if that fell short of 90
    // the top point closes the outline.
    a -= step;
    if (a < 90)
        append(cut, wallPoint(0, r, 90));
    return {std::move(cut), {}};
}

Cut BuildCutIntersection(const TubeCutFields& f, double r) {
    Cut cut = newCut(TCutType::ctCut, f.CutAngle, f.CutPositionX);
    double bigR = f.CutRadius;
    // Two pipes of one diameter would meet in two lines crossing at the top;
    // a hair more keeps every ray's hit distinct.
    if (bigR == r)
        bigR += 0.005;
    const CappedCylinder other{bigR, 100 * r};
    Vec3 d{0, 0, -1};
    const double step = GetCutResolution(f.CutRadius);
    const double angle = radians(f.CutAngle);
    double h = bigR;
    if (f.CutAngle != 0) {
        h = std::tan(angle) * r + bigR / std::cos(angle) + 0.01;
        d = rotateAboutY(d, -angle);
    }
    for (double a = 270; a <= 630; a += step) {
        const double ar = radians(a);
        Vec3 s{r * std::cos(ar), r * std::sin(ar) + f.CutOffset, h};
        if (f.CutAngle != 0)
            s = rotateAboutY(s, -angle);
        // A ray that misses adds no point. The hit distance becomes the point's X (-t), and its Y
        // and Z are put back on the tube's circle, turned by 90 degrees.
        if (const auto t = other.hit(s, d))
            append(cut, {-*t, r * std::sin(ar + kPi / 2), r * std::cos(ar + kPi / 2)});
    }
    return cut;
}

CutResult BuildHoleIntersection(const TubeCutFields& f, const TubeDimensions& tube) {
    const double r = tube.radius;
    Cut cut = newCut(TCutType::ctHole, f.CutAngle, f.CutPositionX);
    const CappedCylinder wall{r, 10000};
    double bigR = f.CutRadius;
    // A pipe as wide as the tube would touch its flanks only tangentially.
    if (r == bigR)
        bigR -= 0.005;
    Vec3 d{0, 0, -1};
    const double step = GetCutResolution(f.CutRadius);
    const double angle = radians(f.CutAngle);
    double h = r;
    double shift = 0;
    if (f.CutAngle != 0) {
        h = std::tan(angle) * bigR + r / std::cos(angle) + 0.01;
        d = rotateAboutY(d, angle);
        // Inclined rays land further along -X; shifting back keeps the hole
        // centred on the cut's position.
        if (const auto t = wall.hit(d, d))
            shift = (d + *t * d).x;
    }
    for (double a = 0; a <= 360; a += step) {
        const double ar = radians(a);
        // deformaY widens the sources only in Y: bigR 20 and deformaY 5 place them from -25 to 25
        // around CutOffset.
        Vec3 s{bigR * std::cos(ar), bigR * std::sin(ar) + f.CutOffset + f.deformaY * std::sin(ar),
               h};
        if (f.CutAngle != 0)
            s = rotateAboutY(s, angle);
        if (const auto t = wall.hit(s, d)) {
            const Vec3 p = s + *t * d;
            append(cut, {p.x + shift, p.y, p.z});
        }
    }
    CutResult result;
    auto& points = cut.path.points;
    // One point per step plus the closing one, e.g. 721 at step 0.5; fewer means a ray missed and
    // indexing by step no longer holds.
    const size_t expected = static_cast<size_t>(std::lround(360 / step)) + 1;
    // The size check runs first, so AddSupports never gets an empty list and points.size() - 1
    // cannot wrap; on refusal the hole is kept without bridges.
    if (tube.DimSupX != 0 && tube.DimSupY != 0 &&
        (points.size() != expected ||
         !AddSupports(points, 0, points.size() - 1, f.CutRadius, tube.DimSupX, tube.DimSupY)))
        result.message = "I supporti non entrano in questo foro: viene tagliato senza supporti.";
    result.cut = std::move(cut);
    return result;
}

bool AddSupports(std::vector<PointF>& points, size_t startNode, size_t endNode, double cutRadius,
                 double dimSupX, double dimSupY) {
    if (dimSupX == 0 || dimSupY == 0)
        return true;
    if (endNode >= points.size() || startNode >= endNode)
        return false;
    const Vec3 p0 = points[startNode].toVec();
    const float xs = static_cast<float>(p0.x - dimSupX);
    // How many points from the start lie within half the support's width.
    size_t count = 0;
    double dist = 0;
    // count ends one past the last point within dimSupY/2 of the start: points 0.35 mm apart and
    // dimSupY 4 give a count of 7.
    while (dimSupY / 2 >= dist) {
        if (startNode + count > endNode)
            return false;
        dist = (points[startNode + count].toVec() - p0).length();
        ++count;
    }
    // The index of the point opposite the start: 360 at step 0.5.
    const size_t half = static_cast<size_t>(std::lround(180 / GetCutResolution(cutRadius)));
    // The three stretches (start, half way, end) must stay apart, or one
    // bridge would overwrite another and the outline would run off its end.
    const auto first = static_cast<ptrdiff_t>(startNode), last = static_cast<ptrdiff_t>(endNode);
    const auto n = static_cast<ptrdiff_t>(count), h = static_cast<ptrdiff_t>(half);
    // Refused when the outline is shorter than a full turn, when the start stretch would reach the
    // middle one, or when the middle one would reach the end.
    if (last - first < 2 * h || first + n >= first + h - n || first + h + n >= last - n)
        return false;
    for (size_t i = 0; i <= count; ++i) {
        points[startNode + i].x = xs;
        points[endNode - i].x = xs;
    }
    // The middle bridge runs from half-count to half+count. It takes its first point's X plus
    // dimSupX, which pulls that side of the hole the other way.
    const size_t mid = startNode + half - count;
    const float xm = static_cast<float>(points[mid].x + dimSupX);
    for (size_t i = 0; i <= count; ++i) {
        points[mid + i].x = xm;
        points[mid + 2 * count - i].x = xm;
    }
    return true;
}

} // namespace sparvel::tube
