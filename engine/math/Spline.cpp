/*
 * Finds a point on the path by splitting t into a segment index and a local fraction, then
 * deriving that segment's handles from neighbouring knots.
 */
#include "engine/math/Spline.h"

#include <cmath>

namespace engine {

Vector3 BezierPath::Evaluate(float t) const {
    if (knots_.empty()) return Vector3::zero;
    if (knots_.size() == 1) return knots_.front();
    t = std::isnan(t) ? 0.0f : Mathf::Clamp01(t);
    const int segments = segmentCount();
    const float scaled = t * static_cast<float>(segments);
    // Four knots and t = 0.5 give scaled 1.5, so segment 1 at local 0.5. At t = 1 the Min keeps
    // the last segment, with local 1.
    const int i = Mathf::Min(static_cast<int>(std::floor(scaled)), segments - 1);
    const float local = scaled - static_cast<float>(i);
    const size_t a = static_cast<size_t>(i);
    const size_t last = knots_.size() - 1;
    const Vector3& p1 = knots_[a];
    const Vector3& p2 = knots_[a + 1];
    const Vector3& p0 = knots_[a == 0 ? 0 : a - 1];
    const Vector3& p3 = knots_[a + 1 == last ? last : a + 2];
    const Vector3 c1 = p1 + (p2 - p0) / 6.0f;
    const Vector3 c2 = p2 - (p3 - p1) / 6.0f;
    return Spline::CubicBezier(p1, c1, c2, p2, local);
}

}  // namespace engine
