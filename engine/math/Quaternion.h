#pragma once

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

// Unit quaternion rotation (x, y, z imaginary, w real). Conventions, shared with Vector3:
//  - AngleAxis(+θ, up) turns forward (0,0,1) to (sin θ, 0, cos θ);
//  - Euler(x, y, z) in degrees applies z first, then x, then y (q = Ry * Rx * Rz);
//    eulerAngles() returns each angle in [0, 360);
//  - LookRotation puts +z along forward and +x along Cross(up, forward).
// == is true when both describe the same rotation (|dot| > 1 - 1e-6), so q == -q.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    static Quaternion AngleAxis(float angleDeg, const Vector3& axis) {
        const Vector3 n = axis.normalized();
        if (n.sqrMagnitude() == 0.0f) return Quaternion();
        const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
        const float s = std::sin(half);
        return Quaternion(n.x * s, n.y * s, n.z * s, std::cos(half));
    }
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    Vector3 eulerAngles() const;

    // Identity for a zero forward; when up is parallel to forward the shortest turn from
    // +z to forward is used.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion Inverse(const Quaternion& q) {
        const float sq = Dot(q, q);
        if (sq <= 0.0f) return Quaternion();
        const float inv = 1.0f / sq;
        return Quaternion(-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv);
    }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    Quaternion normalized() const {
        const float m = std::sqrt(Dot(*this, *this));
        if (m < 1e-8f) return Quaternion();
        return Quaternion(x / m, y / m, z / m, w / m);
    }
    void Normalize() { *this = normalized(); }

    // Both take the shorter way round; t is clamped to [0, 1] except in SlerpUnclamped.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta (negative turns away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// a * b applies b first, then a.
inline Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

inline bool operator==(const Quaternion& a, const Quaternion& b) {
    return std::fabs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f;
}
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

}  // namespace engine
