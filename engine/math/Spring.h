#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

// Critically damped spring, one implicit step:
//   v := (v - (c - t) * w * w * dt) / (1 + w * dt)^2,   result = c + v * dt
// with c the current value, t the target, v the velocity state, w the angular frequency.
namespace engine::Spring {

namespace detail {
template <class V>
V StepLinear(const V& current, const V& target, V& velocity, float omega, float dt) {
    const float k = 1.0f + omega * dt;
    velocity = (velocity - (current - target) * (omega * omega * dt)) / (k * k);
    return current + velocity * dt;
}
}  // namespace detail

inline float Step(float current, float target, float& velocity, float omega, float dt) {
    return detail::StepLinear(current, target, velocity, omega, dt);
}
inline Vector2 Step(Vector2 current, Vector2 target, Vector2& velocity, float omega, float dt) {
    return detail::StepLinear(current, target, velocity, omega, dt);
}
inline Vector3 Step(const Vector3& current, const Vector3& target, Vector3& velocity, float omega, float dt) {
    return detail::StepLinear(current, target, velocity, omega, dt);
}
inline Vector4 Step(const Vector4& current, const Vector4& target, Vector4& velocity, float omega, float dt) {
    return detail::StepLinear(current, target, velocity, omega, dt);
}
// The rotation is sprung as a 4-vector toward the nearer of target and -target, then renormalised.
inline Quaternion Step(const Quaternion& current, const Quaternion& target, Vector4& velocity, float omega, float dt) {
    const float sign = Quaternion::Dot(current, target) < 0.0f ? -1.0f : 1.0f;
    const Vector4 c(current.x, current.y, current.z, current.w);
    const Vector4 t(target.x * sign, target.y * sign, target.z * sign, target.w * sign);
    const Vector4 r = detail::StepLinear(c, t, velocity, omega, dt);
    return Quaternion(r.x, r.y, r.z, r.w).normalized();
}

}  // namespace engine::Spring
