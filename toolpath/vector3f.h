#pragma once
// A point or direction in single precision, as the path analysis and the arc
// pieces keep them.

#include <cmath>

namespace sparvel {

struct TVector3f {
    float x = 0, y = 0, z = 0;

    friend TVector3f operator+(TVector3f p, TVector3f q) {
        return {p.x + q.x, p.y + q.y, p.z + q.z};
    }
    friend TVector3f operator-(TVector3f p, TVector3f q) {
        return {p.x - q.x, p.y - q.y, p.z - q.z};
    }
    friend bool operator==(TVector3f p, TVector3f q) = default;
};

// Narrowed from the double precision the interpreter works in.
inline TVector3f toVector3f(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

inline float dot(TVector3f p, TVector3f q) {
    return p.x * q.x + p.y * q.y + p.z * q.z;
}
inline float length(TVector3f p) {
    return std::sqrt(dot(p, p));
}
inline bool isZero(TVector3f p) {
    return p.x == 0 && p.y == 0 && p.z == 0;
}

} // namespace sparvel
