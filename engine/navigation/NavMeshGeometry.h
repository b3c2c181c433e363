#pragma once
// Triangle soup that a bake rasterises. A triangle is an upward surface when its corners run
// clockwise seen from above (y up, left-handed); walls and down-facing triangles only block.
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshPath.h"

namespace engine {

class NavMeshGeometry {
public:
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int area = NavMeshAreas::Walkable);
    // A horizontal rectangle at height y, facing up.
    void AddQuad(float minX, float minZ, float maxX, float maxZ, float y, int area = NavMeshAreas::Walkable);
    // A solid box; its top is walkable when flat enough, its sides block.
    void AddBox(const Vector3& center, const Vector3& size, const Quaternion& rotation = Quaternion::identity,
                int area = NavMeshAreas::Walkable);
    void Append(const NavMeshGeometry& other);
    void Clear();

    bool empty() const { return _areas.empty(); }
    int triangleCount() const { return static_cast<int>(_areas.size()); }
    const std::vector<float>& vertices() const { return _vertices; }  // x, y, z per vertex
    const std::vector<int>& indices() const { return _indices; }      // 3 per triangle
    const std::vector<unsigned char>& areas() const { return _areas; }

private:
    int AddVertex(const Vector3& v);
    std::vector<float> _vertices;
    std::vector<int> _indices;
    std::vector<unsigned char> _areas;
};

}  // namespace engine
