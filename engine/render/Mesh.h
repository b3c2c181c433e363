#pragma once
// Meshes are simple shapes; the world drawing knows how to draw each of them.
//   Box      1 x 1 x 1, centred
//   Sphere   diameter 1, centred
//   Cylinder diameter 1, height 2 along y, centred
//   Quad     1 x 1 in the xy plane, facing -z
//   Plane    10 x 10 in the xz plane, facing +y
#include <memory>
#include <string>

#include "engine/math/Bounds.h"

namespace engine {

enum class PrimitiveShape { Box, Sphere, Cylinder, Quad, Plane };

const char* PrimitiveShapeName(PrimitiveShape shape);
// Local bounds of a shape.
Bounds PrimitiveBounds(PrimitiveShape shape);

class Mesh {
public:
    explicit Mesh(PrimitiveShape shape = PrimitiveShape::Box, std::string name = "");
    PrimitiveShape shape;
    std::string name;
    Bounds bounds() const { return PrimitiveBounds(shape); }
    // One shared mesh per shape.
    static std::shared_ptr<Mesh> Primitive(PrimitiveShape shape);
};

}  // namespace engine
