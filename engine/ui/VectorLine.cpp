/*
 * Keeps edited points apart from drawn ones: Resize and MakeCircle change _points, while the mesh
 * is built from _drawn, so neither shows until Draw() copies the list. MakeCircle moves only the
 * points already there, so Resize has to come first.
 */
#include "engine/ui/VectorLine.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine::ui {

void VectorLine::Resize(int n) { _points.assign(static_cast<std::size_t>(n < 0 ? 0 : n), Vector2::zero); }

void VectorLine::MakeCircle(Vector2 origin, float radius) {
    const std::size_t n = _points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Sine feeds x and cosine y, so the points run clockwise: with 4 points, i = 1 lies to the
        // right.
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        _points[i] = Vector2(origin.x + std::sin(a) * radius, origin.y + std::cos(a) * radius);
    }
}

void VectorLine::OnPopulateMesh(std::vector<UIVertex>& vertices) const {
    const std::size_t n = _drawn.size();
    if (n < 2 || _lineWidth <= 0.0f) return;
    const Color32 color = VertexColor();
    const float half = _lineWidth * 0.5f;
    const std::size_t segments = _closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vector2 a = _drawn[i];
        // The modulo wraps only on a closed line: with n = 4, i = 3 joins point 3 to point 0.
        const Vector2 b = _drawn[(i + 1) % n];
        Vector2 d(b.x - a.x, b.y - a.y);
        const float length = d.magnitude();
        // Coinciding points have no direction, and the division below would be by zero.
        if (length <= 0.0f) continue;
        const Vector2 side(-d.y / length * half, d.x / length * half);
        const UIVertex p0{Vector3(a.x - side.x, a.y - side.y, 0.0f), color, Vector2(0.0f, 0.0f)};
        const UIVertex p1{Vector3(a.x + side.x, a.y + side.y, 0.0f), color, Vector2(0.0f, 1.0f)};
        const UIVertex p2{Vector3(b.x + side.x, b.y + side.y, 0.0f), color, Vector2(1.0f, 1.0f)};
        const UIVertex p3{Vector3(b.x - side.x, b.y - side.y, 0.0f), color, Vector2(1.0f, 0.0f)};
        vertices.insert(vertices.end(), {p0, p1, p2, p2, p3, p0});
    }
}

}  // namespace engine::ui
