/*
 * Interpolates between two vectors by rotating a's direction toward b's and blending the lengths
 * separately.
 */
#include "engine/math/Vector3.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.h"

namespace engine {

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    const float la = a.magnitude();
    const float lb = b.magnitude();
    // A near-zero vector has no usable direction, so the blend is linear.
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    const Vector3 da = a / la;
    const Vector3 db = b / lb;
    const float angle = std::atan2(Cross(da, db).magnitude(), Dot(da, db)) * Mathf::Rad2Deg;
    if (angle < 1e-3f) return LerpUnclamped(a, b, t);
    Vector3 axis = Cross(da, db);
    // Angles under 0.001 degrees have already returned, so a cross product this small means nearly
    // opposite directions.
    if (axis.sqrMagnitude() < 1e-10f) {
        // Opposite directions: turn about the axis nearest to up that is perpendicular to a.
        axis = ProjectOnPlane(up, da);
        if (axis.sqrMagnitude() < 1e-6f) axis = ProjectOnPlane(right, da);
    }
    const Vector3 dir = Quaternion::AngleAxis(angle * t, axis) * da;
    // Lengths 2 and 4 at t = 0.5 give length 3.
    return dir * Mathf::LerpUnclamped(la, lb, t);
}

}  // namespace engine
