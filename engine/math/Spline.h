#pragma once

#include <utility>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine::Spline {

// Point of the uniform Catmull-Rom segment from p1 (t = 0) to p2 (t = 1); t is not clamped.
inline Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// Cubic Bezier in Bernstein form: p0 at t = 0, p3 at t = 1.
inline Vector3 CubicBezier(const Vector3& p0, const Vector3& c1, const Vector3& c2, const Vector3& p3, float t) {
    const float u = 1.0f - t;
    return p0 * (u * u * u) + c1 * (3.0f * u * u * t) + c2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

}  // namespace engine::Spline

namespace engine {

// Open path of cubic Bezier segments passing through every knot in order. Handles follow the
// Catmull-Rom tangents (a sixth of the chord between a knot's neighbours; the end knots use their
// one neighbour), so the path is smooth at each knot. t in [0, 1] spans the whole path with an
// equal share per segment; t outside is clamped.
class BezierPath {
public:
    BezierPath() = default;
    explicit BezierPath(std::vector<Vector3> knots) : knots_(std::move(knots)) {}

    void SetKnots(std::vector<Vector3> knots) { knots_ = std::move(knots); }
    const std::vector<Vector3>& knots() const { return knots_; }
    int segmentCount() const { return knots_.size() < 2 ? 0 : static_cast<int>(knots_.size()) - 1; }

    // Zero for an empty path, the knot itself for a single one.
    Vector3 Evaluate(float t) const;

private:
    std::vector<Vector3> knots_;
};

}  // namespace engine
