/*
 * Three-component float vector with inline arithmetic, products, projections and angle helpers;
 * only Slerp is defined elsewhere, since it needs Quaternion. Dot and Cross carry most of the
 * geometry: the angle helpers feed both to atan2, and Project and ProjectOnPlane build on Dot. The
 * header sits between Vector2.h, which it includes, and Vector4.h, which includes it, and
 * conversions to a smaller vector are defined in the larger one's header.
 */
#pragma once

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace engine {

// Only the name is needed for the constructor that drops w; its body is in Vector4.h, which code
// using that conversion must include.
struct Vector4;

// y up, left-handed: right = up x forward, so Cross(up, forward) == right.
// == and != are approximate: squared distance below 1e-10.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Lies in the z = 0 plane. Unlike the constructor from a Vector2, the two floats here are x
    // and y by position, not a ground-plane pair.
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // (v.x, v.y, z). Explicit: a stick or screen vector is mapped onto the ground plane on purpose.
    constexpr explicit Vector3(Vector2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}
    // Drops w.
    explicit Vector3(const Vector4& v);

    // Declared here and defined below the class, because a constexpr member of the struct's own
    // type needs the complete type.
    static const Vector3 zero, one, up, down, left, right, forward, back;

    // Unchecked: 0 is x, 1 is y and every other index falls through to z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector; vectors shorter than 1e-5 give zero.
    Vector3 normalized() const {
        // The cutoff keeps tiny vectors from being blown up into an arbitrary direction and avoids
        // division by zero; a NaN length also ends up as zero.
        const float m = magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    void Normalize() { *this = normalized(); }

    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Unlike normalized(), this has no guard: s = 0 leaves infinite or NaN components.
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The length is |a| |b| times the sine of the angle, so parallel or zero inputs give zero.
    // Swapping the arguments flips the sign.
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    static float Distance(const Vector3& a, const Vector3& b) {
        return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
    }
    // t outside [0, 1] extrapolates along the line. At t = 1 rounding can leave the result
    // slightly off b, because it is computed as a + (b - a).
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Spherical interpolation of direction with linear interpolation of length; opposite
    // vectors turn about an axis perpendicular to a.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        const Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
        const float sq = d.sqrMagnitude();
        // Snaps to target once it is within reach, so repeated calls end exactly on it. The first
        // test also covers current == target with a negative step, where the division below would
        // be by zero.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        // The step as a share of the distance: 10 units away with a step of 2, s is 0.2. A
        // negative step makes s negative and moves away from target.
        const float s = maxDistanceDelta / std::sqrt(sq);
        return Vector3(current.x + d.x * s, current.y + d.y * s, current.z + d.z * s);
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // Compares squares to skip the root for vectors already short enough; a zero vector always
        // fits, so it never reaches the division.
        if (sq <= maxLength * maxLength) return v;
        const float s = maxLength / std::sqrt(sq);
        return Vector3(v.x * s, v.y * s, v.z * s);
    }
    // inNormal is expected to be unit length.
    static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
        // Removes the component along the normal twice, once to reach the plane and once to mirror
        // it. A normal of another length scales that part by its square.
        const float f = -2.0f * Dot(inNormal, inDirection);
        return Vector3(f * inNormal.x + inDirection.x, f * inNormal.y + inDirection.y, f * inNormal.z + inDirection.z);
    }
    // Zero when onNormal is (nearly) zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        const float sq = Dot(onNormal, onNormal);
        if (sq < 1e-15f) return Vector3();
        // Dividing by the squared length means onNormal need not be unit: (2, 3, 0) onto (0, 2, 0)
        // has s = 6 / 4 = 1.5 and gives (0, 3, 0).
        const float s = Dot(v, onNormal) / sq;
        return Vector3(onNormal.x * s, onNormal.y * s, onNormal.z * s);
    }
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        // With a (nearly) zero normal Project returns zero, so v comes back unchanged. Slerp uses
        // this method to find a turning axis for opposite vectors.
        const Vector3 p = Project(v, planeNormal);
        return Vector3(v.x - p.x, v.y - p.y, v.z - p.z);
    }
    // Unsigned angle in degrees in [0, 180], 0 when either vector is zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        // The cross length is the sine part and the dot the cosine part, both scaled by the same
        // lengths, so no normalizing is needed.
        return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Positive when Dot(axis, Cross(from, to)) > 0.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        // axis supplies only the sign; the size is the full angle between the vectors, not one
        // measured around axis. From forward to right about up, the cross is (0, 1, 0), so the
        // result is +90. A cross at right angles to axis counts as positive.
        const Vector3 c = Cross(from, to);
        const float a = std::atan2(c.magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
        return Dot(axis, c) < 0.0f ? -a : a;
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1,
    // 2, 0). Paired with Max it yields the corners of a bounding box.
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z));
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z));
    }
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator-(const Vector3& a) { return Vector3(-a.x, -a.y, -a.z); }
inline Vector3 operator*(const Vector3& a, float s) { return Vector3(a.x * s, a.y * s, a.z * s); }
inline Vector3 operator*(float s, const Vector3& a) { return Vector3(a.x * s, a.y * s, a.z * s); }
inline Vector3 operator/(const Vector3& a, float s) { return Vector3(a.x / s, a.y / s, a.z / s); }
// Meant for values that differ by rounding. Being a fixed distance of 1e-5, it does not scale with
// the vectors' size, and it is false whenever a component is NaN.
inline bool operator==(const Vector3& a, const Vector3& b) { return (a - b).sqrMagnitude() < 1e-10f; }
inline bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

// Defined here because Vector2.h sees Vector3 only as an incomplete type and cannot read its
// members.
inline Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

}  // namespace engine
