/*
 * Computes hole positions for both wizards in machining order. The grid walks its rows in a
 * serpentine, shifts rows by the row offset and turns everything about the first hole. The circle
 * takes an angle for each hole from the sweep between a1 and a2 and places the holes at those
 * angles. Angle comparisons go through one normalisation, so that the same angle typed two ways
 * counts as a full circle.
 */
#include "wizards/drilling/hole_patterns.h"

#include "platform/numbers.h"

#include <cmath>
#include <numbers>

namespace sparvel::drilling {

namespace {

// Into -180 .. 180 and then 0 .. 360, in single precision as the angle fields
// hold them, so that 360 and 0 or -90 and 270 name the same angle.
float normalisedAngle(double angle) {
    float a = static_cast<float>(angle);
    // For example, -450 leaves -90 here and ends at 270, 720 ends at 0, and both 180 and -180 end
    // at 180.
    a = a - 360.0f * std::trunc(a / 360.0f);
    if (a > 180.0f)
        a -= 360.0f;
    if (a < -180.0f)
        a += 360.0f;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}

} // namespace

int64_t gridHoleCount(const LinearGrid& grid) {
    // Widened before multiplying, because 99999 by 99999 overflows 32 bits.
    return static_cast<int64_t>(grid.rowNumber) * static_cast<int64_t>(grid.colNumber);
}

HolePoint rotate(HolePoint p, double cx, double cy, double angleDeg) {
    const double a = angleDeg * kDegToRad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double dx = p.x - cx;
    const double dy = p.y - cy;
    return {cx + dx * c - dy * s, cy + dx * s + dy * c};
}

std::vector<HolePoint> linearHoles(const LinearGrid& grid) {
    std::vector<HolePoint> holes;
    // A count below 1, or a total past kMaxGridHoles, gives no holes.
    if (grid.rowNumber < 1 || grid.colNumber < 1 || gridHoleCount(grid) > kMaxGridHoles)
        return holes;
    holes.reserve(static_cast<size_t>(gridHoleCount(grid)));
    double off = 0;
    const int32_t cols = grid.colNumber;
    for (int32_t i = 0; i < grid.rowNumber; ++i) {
        const double y = grid.cy + i * grid.rowIncrem;
        for (int32_t j = 0; j < cols; ++j) {
            const int32_t column = i % 2 == 0 ? j : cols - 1 - j;
            HolePoint p{grid.cx + column * grid.colIncrem + off, y};
            if (grid.angle != 0)
                p = rotate(p, grid.cx, grid.cy, grid.angle);
            holes.push_back(p);
        }
        // A negative row offset is ignored. With an offset of 5, rows shift 0, 5, 10, 15; with
        // alternate the shift resets after every second row, giving 0, 5, 0, 5.
        if (grid.rowOffset > 0)
            off += grid.rowOffset;
        if (i % 2 == 1 && grid.alternate)
            off = 0;
    }
    return holes;
}

double angleBetween(double a, double b) {
    const float a1 = normalisedAngle(a);
    const float a2 = normalisedAngle(b);
    // Strictly greater, so equal angles fall through and give 360. From 350 to 10 gives 360 - 340
    // = 20.
    if (a2 > a1)
        return static_cast<double>(a2) - static_cast<double>(a1);
    return 360.0 - (static_cast<double>(a1) - static_cast<double>(a2));
}

bool isFullCircle(double a1, double a2) {
    return normalisedAngle(a1) == normalisedAngle(a2);
}

std::vector<double> circularHoleAngles(const CircularPattern& pattern) {
    std::vector<double> angles;
    const int32_t n = pattern.holeCount;
    if (n < 1)
        return angles;
    const double sweep = angleBetween(pattern.a1, pattern.a2);
    double step = 0;
    // Four holes on a full circle from 0 lie at 0, 90, 180 and 270; on the arc from 0 to 90 they
    // lie at 0, 30, 60 and 90.
    if (isFullCircle(pattern.a1, pattern.a2))
        step = sweep / n;
    else if (n > 1)
        step = sweep / (n - 1);
    angles.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        angles.push_back(pattern.a1 + k * step);
    return angles;
}

std::vector<HolePoint> circularHoles(const CircularPattern& pattern) {
    // A diameter is a length: a minus typed before it must not move every
    // hole to the opposite side of the centre.
    const double r = std::fabs(pattern.diameter) / 2;
    std::vector<HolePoint> holes;
    for (double angle : circularHoleAngles(pattern)) {
        const double a = angle * kDegToRad;
        holes.push_back({pattern.cx + r * std::cos(a), pattern.cy + r * std::sin(a)});
    }
    return holes;
}

} // namespace sparvel::drilling
