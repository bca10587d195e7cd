#pragma once
// Points and directions of the tube wizard, and the three rotations every
// builder and the generator share (angles in radians).

#include <cmath>

namespace sparvel::tube {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(double k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
    friend double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    double length() const { return std::sqrt(dot(*this, *this)); }
};

// A path's points are kept in single precision, as the scene stores them.
struct PointF {
    float x = 0, y = 0, z = 0;
    Vec3 toVec() const { return {x, y, z}; }
    static PointF from(Vec3 v) {
        return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
    }
    bool operator==(const PointF&) const = default;
};

constexpr double kPi = 3.14159265358979323846;
inline double radians(double degrees) { return degrees * kPi / 180.0; }
inline double degrees(double radians) { return radians * 180.0 / kPi; }

inline Vec3 rotateAboutY(Vec3 p, double alpha) {
    const double c = std::cos(alpha), s = std::sin(alpha);
    return {c * p.x + s * p.z, p.y, c * p.z - s * p.x};
}
inline Vec3 rotateAboutX(Vec3 p, double alpha) {
    const double c = std::cos(alpha), s = std::sin(alpha);
    return {p.x, c * p.y + s * p.z, c * p.z - s * p.y};
}
inline Vec3 rotateAboutZ(Vec3 p, double alpha) {
    const double c = std::cos(alpha), s = std::sin(alpha);
    return {c * p.x + s * p.y, c * p.y - s * p.x, p.z};
}

} // namespace sparvel::tube
