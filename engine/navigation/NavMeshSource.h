#pragma once
// Marks an object's geometry as static level geometry for the navigation bake: a box or a
// triangle mesh in the object's local space, or the static colliders of the object and its
// children. Flat enough tops become walkable (on `area`), everything else blocks.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshGeometry.h"

namespace engine {

enum class NavMeshSourceShape { Box, Mesh, Colliders };

class NavMeshSource : public Component {
public:
    NavMeshSourceShape shape() const { return _shape; }
    const Vector3& center() const { return _center; }
    const Vector3& size() const { return _size; }
    void SetBox(const Vector3& center, const Vector3& size);
    // Triangles in local space; their areas are replaced by `area`.
    void SetMesh(NavMeshGeometry localTriangles);
    // The enabled, solid colliders of this object and its active children that no Rigidbody
    // moves, read at bake time: box and mesh colliders as they are; spheres and capsules only
    // block (as their bounding boxes), they are never walked on.
    void SetFromColliders();
    int area() const { return _area; }
    void SetArea(int area) { _area = area; }

    // The shape in world space, added to `out`.
    void AppendWorldGeometry(NavMeshGeometry& out) const;

private:
    NavMeshSourceShape _shape = NavMeshSourceShape::Box;
    Vector3 _center;
    Vector3 _size = Vector3::one;
    NavMeshGeometry _mesh;
    int _area = NavMeshAreas::Walkable;
};

}  // namespace engine
