/*
 * Provides a double-precision 3-vector with arithmetic, dot and cross products, length and
 * normalization, plus conversions to and from the float TVector3f. Mat4 stores a 4x4 matrix
 * column-major. It multiplies with another matrix or a Vec4, and transforms points with w 1 and
 * directions with w 0. Builders make an identity, a translation, a scaling or a basis from three
 * column vectors.
 */
#pragma once
// The few vector and matrix routines the 3D view needs, in double precision;
// matrices are column-major as OpenGL takes them.

#include "toolpath/vector3f.h"

#include <array>
#include <cmath>

namespace sparvel::scene {

struct Vec3 {
    double x = 0, y = 0, z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
    friend Vec3 operator*(double k, Vec3 a) { return a * k; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    // Any index other than 0 or 1 selects z.
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

inline Vec3 toVec(TVector3f v) {
    return {v.x, v.y, v.z};
}
inline TVector3f toVector3f(Vec3 v) {
    // Narrowing to float can lose precision for large coordinates.
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
inline double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
inline Vec3 normalized(Vec3 a) {
    const double l = length(a);
    // A zero-length vector is returned unchanged rather than divided by zero.
    return l > 0 ? a * (1 / l) : a;
}

struct Vec4 {
    double x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
    // Row r, column c sits at m[c * 4 + r], so a translation's x lands in m[12].
    std::array<double, 16> m{}; // column-major: m[col * 4 + row]

    static Mat4 identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    double& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    double at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
    // The product applies b first: (a * b) transforms a point as a(b(p)). Transforms built as
    // chains therefore act from right to left.
    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                double s = 0;
                for (int k = 0; k < 4; ++k)
                    s += a.at(row, k) * b.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    Vec4 operator*(Vec4 v) const {
        const double in[4] = {v.x, v.y, v.z, v.w};
        double out[4];
        for (int row = 0; row < 4; ++row)
            out[row] = at(row, 0) * in[0] + at(row, 1) * in[1] + at(row, 2) * in[2] +
                       at(row, 3) * in[3];
        return {out[0], out[1], out[2], out[3]};
    }
    Vec3 transformPoint(Vec3 p) const {
        // With w 1 the translation column is added in; the result's w is dropped without division,
        // which holds for the affine matrices built here.
        const Vec4 r = *this * Vec4{p.x, p.y, p.z, 1};
        return {r.x, r.y, r.z};
    }
    Vec3 transformDirection(Vec3 d) const {
        // With w 0 the translation column has no effect, so only rotation and scale reach the
        // direction.
        const Vec4 r = *this * Vec4{d.x, d.y, d.z, 0};
        return {r.x, r.y, r.z};
    }
    static Mat4 translation(Vec3 t) {
        Mat4 r = identity();
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    static Mat4 scaling(Vec3 s) {
        Mat4 r = identity();
        r.at(0, 0) = s.x;
        r.at(1, 1) = s.y;
        r.at(2, 2) = s.z;
        return r;
    }
    // Columns are the images of the X, Y and Z unit vectors.
    static Mat4 basis(Vec3 xAxis, Vec3 yAxis, Vec3 zAxis) {
        Mat4 r = identity();
        for (int i = 0; i < 3; ++i) {
            r.at(i, 0) = xAxis[i];
            r.at(i, 1) = yAxis[i];
            r.at(i, 2) = zAxis[i];
        }
        return r;
    }
    std::array<float, 16> toFloat() const {
        // The column-major order is kept, so the array can be passed on as OpenGL takes it.
        std::array<float, 16> f;
        for (size_t i = 0; i < 16; ++i)
            f[i] = static_cast<float>(m[i]);
        return f;
    }
};

} // namespace sparvel::scene
