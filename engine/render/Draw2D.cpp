/*
 * Builds rectangle outlines and convex polygons from the fill and triangle calls that a concrete
 * Draw2D supplies.
 */
#include "engine/render/Draw2D.h"

#include <vector>

namespace engine {

void Draw2D::DrawRect(const Rect& r, const Color& color, float thickness) {
    const float t = thickness < 1.0f ? 1.0f : thickness;
    FillRect(Rect(r.x, r.y, r.width, t), color);
    FillRect(Rect(r.x, r.yMax() - t, r.width, t), color);
    // The side strips leave out the corners, which would otherwise blend twice when the colour is
    // translucent.
    FillRect(Rect(r.x, r.y + t, t, r.height - 2 * t), color);
    FillRect(Rect(r.xMax() - t, r.y + t, t, r.height - 2 * t), color);
}

void Draw2D::FillConvexPolygon(std::span<const Vector2> points, const Color& color) {
    if (points.size() < 3) return;
    std::vector<Vertex2D> tris;
    tris.reserve((points.size() - 2) * 3);
    // A fan around points[0]: five points give three triangles, nine vertices.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        tris.push_back(Vertex2D{points[0], color, {}});
        tris.push_back(Vertex2D{points[i], color, {}});
        tris.push_back(Vertex2D{points[i + 1], color, {}});
    }
    DrawTriangles(nullptr, tris);
}

}  // namespace engine
