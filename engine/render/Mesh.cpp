/*
 * Gives each basic shape its display name, its local bounds and one shared mesh made on first
 * request. A mesh holds just a shape and a name, so its bounds are looked up from the shape and
 * not from vertices.
 */
#include "engine/render/Mesh.h"

namespace engine {

const char* PrimitiveShapeName(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box: return "Cube";
        case PrimitiveShape::Sphere: return "Sphere";
        case PrimitiveShape::Cylinder: return "Cylinder";
        case PrimitiveShape::Quad: return "Quad";
        case PrimitiveShape::Plane: return "Plane";
    }
    return "Mesh";
}

Bounds PrimitiveBounds(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box: return Bounds(Vector3::zero, Vector3(1, 1, 1));
        case PrimitiveShape::Sphere: return Bounds(Vector3::zero, Vector3(1, 1, 1));
        case PrimitiveShape::Cylinder: return Bounds(Vector3::zero, Vector3(1, 2, 1));
        case PrimitiveShape::Quad: return Bounds(Vector3::zero, Vector3(1, 1, 0));
        case PrimitiveShape::Plane: return Bounds(Vector3::zero, Vector3(10, 0, 10));
    }
    return Bounds();
}

Mesh::Mesh(PrimitiveShape shape_, std::string name_) : shape(shape_), name(std::move(name_)) {
    if (name.empty()) name = PrimitiveShapeName(shape);
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveShape shape) {
    // One slot per enumerator, indexed by its value, so adding a shape means raising this size
    // too. Callers get the same object, so changing its shape or name changes it for every holder.
    static std::shared_ptr<Mesh> meshes[5];
    auto& m = meshes[static_cast<int>(shape)];
    if (!m) m = std::make_shared<Mesh>(shape);
    return m;
}

}  // namespace engine
