#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

// 4x4 matrix acting on column vectors (M * v); m[row][column].
struct Matrix4x4 {
    float m[4][4] = {};

    static const Matrix4x4 zero;
    static const Matrix4x4 identity;

    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }

    Vector4 GetColumn(int i) const { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); }
    Vector4 GetRow(int i) const { return Vector4(m[i][0], m[i][1], m[i][2], m[i][3]); }
    void SetColumn(int i, const Vector4& v) {
        m[0][i] = v.x;
        m[1][i] = v.y;
        m[2][i] = v.z;
        m[3][i] = v.w;
    }
    void SetRow(int i, const Vector4& v) {
        m[i][0] = v.x;
        m[i][1] = v.y;
        m[i][2] = v.z;
        m[i][3] = v.w;
    }

    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& s);
    // Scale first, then rotate, then translate.
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s);

    // Full projective transform: divides by the resulting w.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine transform: ignores the bottom row.
    Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return Vector3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                       m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                       m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
    }
    // Direction: no translation.
    Vector3 MultiplyVector(const Vector3& v) const {
        return Vector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                       m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }

    float determinant() const;
    // General inverse; the zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);

}  // namespace engine
