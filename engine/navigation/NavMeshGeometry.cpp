/*
 * Turns quads, boxes and single triangles into three flat arrays that a bake reads. Shapes are cut
 * into triangles that go through AddTriangle, which writes three fresh vertices, three indices and
 * one area, so the arrays stay in step and no corner is shared. Winding carries the facing, so the
 * shape helpers take care over corner order.
 */
#include "engine/navigation/NavMeshGeometry.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

int NavMeshGeometry::AddVertex(const Vector3& v) {
    _vertices.push_back(v.x);
    _vertices.push_back(v.y);
    _vertices.push_back(v.z);
    return static_cast<int>(_vertices.size() / 3) - 1;
}

void NavMeshGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int area) {
    const int ia = AddVertex(a);
    const int ib = AddVertex(b);
    const int ic = AddVertex(c);
    _indices.insert(_indices.end(), {ia, ib, ic});
    // Out-of-range areas are pulled to the nearest valid one, so -1 becomes 0.
    _areas.push_back(static_cast<unsigned char>(std::clamp(area, 0, NavMeshAreas::Count - 1)));
}

void NavMeshGeometry::AddQuad(float minX, float minZ, float maxX, float maxZ, float y, int area) {
    // In this order the cross product of the first two edges (+z, then +x+z) points to +y.
    // Swapping min and max on one axis would turn the quad face down.
    const Vector3 p00(minX, y, minZ), p01(minX, y, maxZ), p11(maxX, y, maxZ), p10(maxX, y, minZ);
    AddTriangle(p00, p01, p11, area);
    AddTriangle(p00, p11, p10, area);
}

void NavMeshGeometry::AddBox(const Vector3& center, const Vector3& size, const Quaternion& rotation, int area) {
    const Vector3 h = size * 0.5f;
    Vector3 c[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the x, y and z side: corner 6 is -x, +y, +z.
        const Vector3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        c[i] = center + rotation * local;
    }
    // Two triangles per face; each is turned to face away from the centre below.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        for (const auto& tri : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
            Vector3 a = c[tri[0]], b = c[tri[1]], d = c[tri[2]];
            const Vector3 n = Vector3::Cross(b - a, d - a);
            const Vector3 out = (a + b + d) / 3.0f - center;
            if (Vector3::Dot(n, out) < 0.0f) std::swap(b, d);
            AddTriangle(a, b, d, area);
        }
    }
}

void NavMeshGeometry::Append(const NavMeshGeometry& other) {
    // Taken before the insert: with 6 vertices present, incoming index 0 becomes 6.
    const int base = static_cast<int>(_vertices.size() / 3);
    _vertices.insert(_vertices.end(), other._vertices.begin(), other._vertices.end());
    for (int i : other._indices) _indices.push_back(base + i);
    _areas.insert(_areas.end(), other._areas.begin(), other._areas.end());
}

void NavMeshGeometry::Clear() {
    _vertices.clear();
    _indices.clear();
    _areas.clear();
}

}  // namespace engine
