/*
 * Two-component float vector with its arithmetic, interpolation, angle and clamping helpers, all
 * inline. The static helpers take vectors by value and return new ones; only the compound
 * operators, Normalize() and the mutable index change an object in place. Lengths come from
 * sqrMagnitude(), which the helpers compare directly where they can, taking a square root only
 * when they must scale.
 */
#pragma once

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

// A forward declaration is enough here because Vector3.h includes this header. The converting
// constructor is defined at the end of that file, so code that uses it must include Vector3.h.
struct Vector3;

// == and != are approximate everywhere in the engine: squared distance below 1e-10.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Keeps x and y. Explicit so a ground-plane position is never silently read as (x, y).
    explicit Vector2(const Vector3& v);

    // The struct is still incomplete at this point, so the constants are only declared here and
    // get their constexpr definitions after the class.
    static const Vector2 zero, one, up, down, left, right;

    // No range check: index 0 is x and every other value, negative ones included, gives y.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    float sqrMagnitude() const { return x * x + y * y; }
    // No NaN or infinite component (values from outside are checked with it).
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector; vectors shorter than 1e-5 give zero.
    Vector2 normalized() const {
        // A NaN length fails this comparison too, so a vector with a NaN component also normalizes
        // to zero.
        const float m = magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    void Normalize() { *this = normalized(); }

    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // s is not checked; dividing by zero follows float rules and leaves infinite or NaN
    // components.
    Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // z of the 3D cross product: positive when b is counter-clockwise from a.
    static float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).magnitude(); }
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Steps along the straight line without overshooting: from (0, 0) toward (3, 4) with a step of
    // 1, the distance is 5 and the result (0.6, 0.8). A negative step moves away from the target.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 d(target.x - current.x, target.y - current.y);
        const float sq = d.sqrMagnitude();
        // The sign test matters because squaring would hide a negative step. Returning target
        // itself gives an exact arrival and keeps a zero distance out of the division below.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        const float m = std::sqrt(sq);
        return Vector2(current.x + d.x / m * maxDistanceDelta, current.y + d.y / m * maxDistanceDelta);
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // Zero vectors leave here, so m below is not zero. For (3, 4) and maxLength 2 the result
        // is (1.2, 1.6).
        if (sq <= maxLength * maxLength) return v;
        const float m = std::sqrt(sq);
        return Vector2(v.x / m * maxLength, v.y / m * maxLength);
    }
    // inNormal is expected to be unit length.
    static Vector2 Reflect(Vector2 inDirection, Vector2 inNormal) {
        // Direction (1, -1) on normal (0, 1) has dot -1, so f is 2 and the result is (1, 1).
        const float f = -2.0f * Dot(inNormal, inDirection);
        return Vector2(f * inNormal.x + inDirection.x, f * inNormal.y + inDirection.y);
    }
    // Unsigned angle in degrees, 0 when either vector is zero.
    static float Angle(Vector2 from, Vector2 to) {
        // Both atan2 arguments scale with the two lengths, so the inputs need not be unit vectors,
        // and precision holds near 0 and 180 degrees where acos loses it.
        return std::atan2(std::fabs(Cross(from, to)), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Positive when to is counter-clockwise from from.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // From (1, 0) to (0, -1) the cross is -1, giving -90. Exactly opposite vectors have cross
        // 0 and give +180.
        return Cross(from, to) < 0.0f ? -Angle(from, to) : Angle(from, to);
    }
    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
    static Vector2 Min(Vector2 a, Vector2 b) { return Vector2(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)); }
    static Vector2 Max(Vector2 a, Vector2 b) { return Vector2(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)); }
};

// inline lets every including source file share one definition, and constexpr sets the values
// before any run-time initialisation that might read them.
inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

inline Vector2 operator+(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator-(Vector2 a) { return Vector2(-a.x, -a.y); }
inline Vector2 operator*(Vector2 a, float s) { return Vector2(a.x * s, a.y * s); }
inline Vector2 operator*(float s, Vector2 a) { return Vector2(a.x * s, a.y * s); }
inline Vector2 operator/(Vector2 a, float s) { return Vector2(a.x / s, a.y / s); }
// The cutoff equals a distance of 1e-5. Approximate equality is not transitive, and a vector with
// a NaN or infinite component is not equal even to itself.
inline bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }
inline bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

}  // namespace engine
