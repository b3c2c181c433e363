/*
 * Four-component float vector following the same pattern as Vector3, with w treated as an ordinary
 * fourth component in every length, product and comparison. Spring.h uses it both as a value to be
 * sprung and as the velocity state of a sprung quaternion. Helpers return new vectors, while the
 * compound operators and Normalize() modify the object.
 */
#pragma once

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

// == and != are approximate: squared distance below 1e-10.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w is 0 unless the caller passes one. Explicit, so a Vector3 does not turn into a Vector4
    // unnoticed.
    constexpr explicit Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // Defined after the class, once the type is complete.
    static const Vector4 zero, one;

    // Unchecked: 0, 1 and 2 pick x, y and z, and every other index gives w.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector; vectors shorter than 1e-5 give zero.
    Vector4 normalized() const {
        // w counts toward the length, so this is not the same as normalizing the x, y, z part
        // alone.
        const float m = magnitude();
        return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : Vector4();
    }
    void Normalize() { *this = normalized(); }

    Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    // s = 0 is not caught and leaves infinite or NaN components.
    Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(const Vector4& a, const Vector4& b) {
        return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).magnitude();
    }
    // Blends the components independently. When the inputs are unit quaternions held as vectors,
    // the result is generally shorter than 1 and needs normalizing.
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return Vector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
    }
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
        const Vector4 d(target.x - current.x, target.y - current.y, target.z - current.z, target.w - current.w);
        const float sq = d.sqrMagnitude();
        // Returns target exactly when it is within reach, which also keeps a zero distance out of
        // the division. The sign test stops a negative step from passing as a positive one once
        // squared.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        // From zero toward (2, 2, 2, 2) the distance is 4, so a step of 1 gives s = 0.25 and the
        // result (0.5, 0.5, 0.5, 0.5).
        const float s = maxDistanceDelta / std::sqrt(sq);
        return Vector4(current.x + d.x * s, current.y + d.y * s, current.z + d.z * s, current.w + d.w * s);
    }
    static Vector4 ClampMagnitude(const Vector4& v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // Short enough vectors, zero among them, come back untouched, so the root below is never
        // zero.
        if (sq <= maxLength * maxLength) return v;
        const float s = maxLength / std::sqrt(sq);
        return Vector4(v.x * s, v.y * s, v.z * s, v.w * s);
    }
    static Vector4 Project(const Vector4& a, const Vector4& b) {
        const float sq = Dot(b, b);
        // A b this short has no meaningful direction, and dividing by its squared length could
        // overflow, so the projection is zero. Otherwise b may have any length.
        if (sq < 1e-15f) return Vector4();
        const float s = Dot(a, b) / sq;
        return Vector4(b.x * s, b.y * s, b.z * s, b.w * s);
    }
    static Vector4 Scale(const Vector4& a, const Vector4& b) {
        return Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
    }
    // Component by component, so the result can mix parts of both inputs.
    static Vector4 Min(const Vector4& a, const Vector4& b) {
        return Vector4(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w));
    }
    static Vector4 Max(const Vector4& a, const Vector4& b) {
        return Vector4(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w));
    }
};

// inline gives all including source files one shared object, and constexpr fixes its value at
// compile time.
inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

// detail::StepLinear in Spring.h is a template written in terms of +, -, * and / with the vector
// on the left, so these overloads must keep their form for it to compile.
inline Vector4 operator+(const Vector4& a, const Vector4& b) {
    return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4 operator-(const Vector4& a, const Vector4& b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4 operator-(const Vector4& a) { return Vector4(-a.x, -a.y, -a.z, -a.w); }
inline Vector4 operator*(const Vector4& a, float s) { return Vector4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Vector4 operator*(float s, const Vector4& a) { return Vector4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Vector4 operator/(const Vector4& a, float s) { return Vector4(a.x / s, a.y / s, a.z / s, a.w / s); }
// Compares components, not rotations: a quaternion and its negation describe the same rotation but
// are unequal as vectors. The quaternion Step in Spring.h flips the target's sign for that reason.
inline bool operator==(const Vector4& a, const Vector4& b) { return (a - b).sqrMagnitude() < 1e-10f; }
inline bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

// Placed here because Vector3.h only forward-declares Vector4.
inline Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

}  // namespace engine
