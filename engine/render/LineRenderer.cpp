/*
 * Turns point lists into bands, sending one WorldDraw line per pair of neighbouring points with
 * width and colour interpolated by point index. LineRenderer's points are set by its caller and
 * may be local to the object. TrailRenderer collects world positions through Sample, which must
 * run regularly for the trail to grow and expire. Both compute bounds from the same points, padded
 * by the wider end.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/WorldDraw.h"

namespace engine {

namespace {
Bounds PointsBounds(const std::vector<Vector3>& pts, float pad) {
    if (pts.empty()) return Bounds();
    // Starts from the first point rather than a default box, so the origin is not pulled into the
    // bounds.
    Bounds b(pts[0], Vector3::zero);
    for (const auto& p : pts) b.Encapsulate(p);
    b.Expand(pad);
    return b;
}
}  // namespace

void LineRenderer::SetPositionCount(int count) { _positions.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.SetPosition index out of bounds: " + std::to_string(index) + " of " +
                   std::to_string(positionCount()));
        return;
    }
    _positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3::zero;
    return _positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
    // Clamped to both sizes, so extra input is ignored and points beyond a short input keep their
    // values.
    const std::size_t n = std::min(positions.size(), _positions.size());
    std::copy_n(positions.begin(), n, _positions.begin());
}

int LineRenderer::GetPositions(std::span<Vector3> positions) const {
    const std::size_t n = std::min(positions.size(), _positions.size());
    std::copy_n(_positions.begin(), n, positions.begin());
    return static_cast<int>(n);
}

Vector3 LineRenderer::WorldPoint(int index) const {
    const Vector3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
    std::vector<Vector3> pts;
    for (int i = 0; i < positionCount(); ++i) pts.push_back(WorldPoint(i));
    return PointsBounds(pts, std::max(startWidth, endWidth) * widthMultiplier);
}

void LineRenderer::Draw(WorldDraw& draw) const {
    const int n = positionCount();
    if (n < 2) return;
    const Color tint = sharedMaterial()->color();
    // A loop has one more segment, back to the first point. With 4 points it draws 4 segments and
    // the last runs from point 3 to 4 % 4 = 0; an open line draws 3 and never wraps.
    const int segments = loop ? n : n - 1;
    auto at = [&](int i, float& width, Color& color) {
        // The index may equal the segment count, giving t = 1, so a loop's closing segment ends
        // with the end width and colour although it lands on the first point.
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        width = (startWidth + (endWidth - startWidth) * t) * widthMultiplier;
        color = Color::Lerp(startColor, endColor, t) * tint;
    };
    for (int i = 0; i < segments; ++i) {
        float w0, w1;
        Color c0, c1;
        at(i, w0, c0);
        at(i + 1, w1, c1);
        draw.Line(WorldPoint(i), WorldPoint((i + 1) % n), c0, c1, w0, w1);
    }
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3::zero;
    return _points[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::Sample(double now) {
    // Expiry comes before the emitting check, so a trail that stopped emitting still fades away.
    std::erase_if(_points, [&](const Point& p) { return now - p.time > time; });
    if (!emitting) return;
    const Vector3 here = transform().position();
    // The empty case comes first because back() needs an element. It also gives a resting object a
    // new point once its last one has expired.
    if (_points.empty() || Vector3::Distance(_points.back().position, here) >= minVertexDistance)
        _points.push_back(Point{here, now});
}

Bounds TrailRenderer::bounds() const {
    std::vector<Vector3> pts;
    for (const auto& p : _points) pts.push_back(p.position);
    // The object's own position is included because Draw joins the trail to it, ahead of the last
    // sample; it also keeps the list from being empty.
    pts.push_back(transform().position());
    return PointsBounds(pts, std::max(startWidth, endWidth) * widthMultiplier);
}

void TrailRenderer::Draw(WorldDraw& draw) const {
    // Newest point (the object) first: the start of the trail.
    std::vector<Vector3> pts;
    if (emitting) pts.push_back(transform().position());
    // Samples are stored oldest first, hence the reverse walk. Points that coincide with the
    // previous one are skipped, as happens when the object was sampled where it now stands, to
    // avoid zero-length bands.
    for (auto it = _points.rbegin(); it != _points.rend(); ++it)
        if (pts.empty() || Vector3::Distance(pts.back(), it->position) > 1e-5f) pts.push_back(it->position);
    if (pts.size() < 2) return;
    const Color tint = sharedMaterial()->color();
    // At least 1 after the size check, so the divisions below are defined. With 5 points, segment
    // 1 runs from t = 0.25 to 0.5.
    const float segments = static_cast<float>(pts.size() - 1);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const float t0 = static_cast<float>(i) / segments, t1 = static_cast<float>(i + 1) / segments;
        draw.Line(pts[i], pts[i + 1], Color::Lerp(startColor, endColor, t0) * tint,
                  Color::Lerp(startColor, endColor, t1) * tint,
                  (startWidth + (endWidth - startWidth) * t0) * widthMultiplier,
                  (startWidth + (endWidth - startWidth) * t1) * widthMultiplier);
    }
}

}  // namespace engine
