#pragma once
// Where the holes of each wizard lie, in machining order. Item k of a
// wizard's exclusion list stands for hole k of these lists.

#include <cstdint>
#include <vector>

namespace sparvel::drilling {

struct HolePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const HolePoint&, const HolePoint&) = default;
};

// The linear wizard's list is one item a hole; past this the list, the
// preview and the program are no longer of use to anyone at the machine.
inline constexpr int64_t kMaxGridHoles = 99999;

struct LinearGrid {
    double cx = 0; // first hole
    double cy = 0;
    double colIncrem = 0;
    double rowIncrem = 0;
    double rowOffset = 0;
    bool alternate = false;
    int32_t colNumber = 1;
    int32_t rowNumber = 1;
    double angle = 0; // degrees, counter-clockwise about the first hole (clockwise below 0)
};

// Rows of columns in serpentine order: even rows toward +X, odd rows back.
std::vector<HolePoint> linearHoles(const LinearGrid& grid);
int64_t gridHoleCount(const LinearGrid& grid);
// (x, y) turned by `angleDeg` counter-clockwise about (cx, cy).
HolePoint rotate(HolePoint p, double cx, double cy, double angleDeg);

struct CircularPattern {
    double cx = 0; // centre
    double cy = 0;
    double diameter = 0;
    double a1 = 0; // degrees
    double a2 = 0;
    int32_t holeCount = 1;
};

// The sweep from a1 to a2 counter-clockwise, in (0, 360]: equal angles give 360.
double angleBetween(double a, double b);
bool isFullCircle(double a1, double a2);
// Angle of each hole, from a1 on: a full circle is divided in n, an arc in
// n - 1 so that both ends are drilled; a single hole on an arc lies at a1.
std::vector<double> circularHoleAngles(const CircularPattern& pattern);
std::vector<HolePoint> circularHoles(const CircularPattern& pattern);

} // namespace sparvel::drilling
