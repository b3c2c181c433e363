/*
 * Builds, combines, applies and inverts transforms for column vectors, so translation sits in the
 * last column. Rotate goes through TRS, which writes the combined matrix directly instead of
 * multiplying three. Determinant and inverse share one cofactor routine that works in double, and
 * they narrow to float only at the end.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

namespace engine {
namespace {

// Being constexpr, it lets the static identity be set before any dynamic initialiser runs.
constexpr Matrix4x4 MakeIdentity() {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

}  // namespace

const Matrix4x4 Matrix4x4::zero{};
const Matrix4x4 Matrix4x4::identity = MakeIdentity();

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
    Matrix4x4 r = MakeIdentity();
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) { return TRS(Vector3::zero, q, Vector3::one); }

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    // A new matrix is all zero, so only the diagonal needs writing. The 1 in the corner passes w
    // through unchanged.
    Matrix4x4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    r.m[3][3] = 1.0f;
    return r;
}

// Each column of the 3x3 block is a rotated axis times the scale of that axis, which is why scale
// acts first. q must have unit length: it is not normalised here, and another length would distort
// the block. A 90 degree turn about y (y = w = 0.7071) gives yy = wy = 1, so column 2 becomes
// (s.z, 0, 0) and +z turns to +x.
Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x * 2.0f, yy = y * y * 2.0f, zz = z * z * 2.0f;
    const float xy = x * y * 2.0f, xz = x * z * 2.0f, yz = y * z * 2.0f;
    const float wx = w * x * 2.0f, wy = w * y * 2.0f, wz = w * z * 2.0f;
    Matrix4x4 r;
    r.m[0][0] = (1.0f - yy - zz) * s.x;
    r.m[1][0] = (xy + wz) * s.x;
    r.m[2][0] = (xz - wy) * s.x;
    r.m[0][1] = (xy - wz) * s.y;
    r.m[1][1] = (1.0f - xx - zz) * s.y;
    r.m[2][1] = (yz + wx) * s.y;
    r.m[0][2] = (xz + wy) * s.z;
    r.m[1][2] = (yz - wx) * s.z;
    r.m[2][2] = (1.0f - xx - yy) * s.z;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    r.m[3][3] = 1.0f;
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector3 a = MultiplyPoint3x4(p);
    const float w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    // With w = 0 there is no finite quotient, so the undivided point is returned. A bottom row of
    // 0, 0, 0, 1 gives w = 1, and the division then changes nothing.
    if (w == 0.0f) return a;
    return a / w;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
    return r;
}

namespace {

// Cofactor expansion in double; returns the determinant and fills the adjugate.
double Adjugate(const float (&a)[4][4], double (&inv)[16]) {
    double s[16];
    // Flattened by rows: s[6] is a[1][2]. inv uses the same layout.
    for (int i = 0; i < 16; ++i) s[i] = a[i / 4][i % 4];
    // Each entry is a signed 3x3 minor stored already transposed: inv[4] (row 1, column 0) is the
    // cofactor of s[1] (row 0, column 1). Dividing by the determinant therefore gives the inverse
    // with no further transpose.
    inv[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15] + s[9] * s[7] * s[14] +
             s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
    inv[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15] - s[8] * s[7] * s[14] -
             s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
    inv[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15] + s[8] * s[7] * s[13] +
             s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
    inv[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14] - s[8] * s[6] * s[13] -
              s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
    inv[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15] - s[9] * s[3] * s[14] -
             s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
    inv[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15] + s[8] * s[3] * s[14] +
             s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
    inv[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15] - s[8] * s[3] * s[13] -
             s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
    inv[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14] + s[8] * s[2] * s[13] +
              s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
    inv[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15] + s[5] * s[3] * s[14] +
             s[13] * s[2] * s[7] - s[13] * s[3] * s[6];
    inv[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15] - s[4] * s[3] * s[14] -
             s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
    inv[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15] + s[4] * s[3] * s[13] +
              s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
    inv[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14] - s[4] * s[2] * s[13] -
              s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
    inv[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11] - s[5] * s[3] * s[10] -
             s[9] * s[2] * s[7] + s[9] * s[3] * s[6];
    inv[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11] + s[4] * s[3] * s[10] +
             s[8] * s[2] * s[7] - s[8] * s[3] * s[6];
    inv[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11] - s[4] * s[3] * s[9] -
              s[8] * s[1] * s[7] + s[8] * s[3] * s[5];
    inv[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10] + s[4] * s[2] * s[9] + s[8] * s[1] * s[6] -
              s[8] * s[2] * s[5];
    // Expands along the top row. The matching cofactors lie in column 0 of the adjugate, hence the
    // steps of four.
    return s[0] * inv[0] + s[1] * inv[4] + s[2] * inv[8] + s[3] * inv[12];
}

}  // namespace

float Matrix4x4::determinant() const {
    double inv[16];
    return static_cast<float>(Adjugate(m, inv));
}

Matrix4x4 Matrix4x4::inverse() const {
    double inv[16];
    const double det = Adjugate(m, inv);
    Matrix4x4 r;
    // The test is for exact zero, so small scales still invert: a uniform scale of 1e-12 has
    // determinant 1e-36, well within double range. Infinite or NaN input is caught by the second
    // test.
    if (det == 0.0 || !std::isfinite(det)) return r;
    for (int i = 0; i < 16; ++i) r.m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    return r;
}

// In a * b, b acts on the vector first. The product is built in a separate matrix, so assigning it
// back to either operand works.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Leaves w undivided, unlike MultiplyPoint. With v.w = 0 the last column drops out, so a direction
// is not translated.
Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return Vector4(a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z + a.m[0][3] * v.w,
                   a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z + a.m[1][3] * v.w,
                   a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z + a.m[2][3] * v.w,
                   a.m[3][0] * v.x + a.m[3][1] * v.y + a.m[3][2] * v.z + a.m[3][3] * v.w);
}

}  // namespace engine
