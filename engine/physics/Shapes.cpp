/*
 * Turns a collider's shape description and scale into a Bullet shape, with the scale baked into
 * its dimensions so that poses carry rotation and position alone. BuildShape fills a
 * ColliderBinding in one pass: offset, world dimensions, the shape itself and, for meshes, the
 * triangle data the shape reads. Mesh input is checked first, and input that fails gets an empty
 * shape.
 */
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletBindings.h"

namespace engine::detail {

namespace {
// Floor for half extents and radii, so a zero size or scale still gives a shape with volume.
constexpr float kMinExtent = 1e-3f;
constexpr float kDefaultMargin = 0.04f;

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Bullet follows the indices without checking them, so a bad one would read outside the vertex
// array. The first problem found is logged with the owner's name and rejects the whole mesh.
bool MeshIsValid(const CollisionMesh& m, const std::string& owner) {
    if (m.triangles.size() % 3 != 0) {
        Log::Error("MeshCollider on '" + owner + "': triangle index count " + std::to_string(m.triangles.size()) +
                   " is not a multiple of 3; mesh ignored");
        return false;
    }
    for (int i : m.triangles)
        if (i < 0 || static_cast<std::size_t>(i) >= m.vertices.size()) {
            Log::Error("MeshCollider on '" + owner + "': vertex index " + std::to_string(i) +
                       " out of range; mesh ignored");
            return false;
        }
    return true;
}
}  // namespace

// Normalised because a btTransform's basis must be a pure rotation. The object's scale is left out
// here, since BuildShape bakes it in.
btTransform ObjectPose(const Transform& t) { return btTransform(Bt(t.rotation()).normalized(), Bt(t.position())); }

// Must run again when the scale or the description changes. In `world`, just the fields of the
// current kind are written, so read them according to `kind`.
void BuildShape(Collider& c, ColliderBinding& b, const Vector3& scale) {
    const ShapeDesc desc = c.shapeDesc();
    b.bakedScale = scale;
    // The signed scale is used here, so a negative scale mirrors the centre, while the sizes below
    // use its absolute value.
    b.centerOffset = Bt(Vector3::Scale(desc.center, scale));
    b.mesh.reset();
    WorldShape& w = b.world;
    w.kind = desc.kind;
    const Vector3 s(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));

    switch (desc.kind) {
        case ShapeKind::Box: {
            const btVector3 half(std::max(kMinExtent, std::fabs(desc.size.x) * s.x * 0.5f),
                                 std::max(kMinExtent, std::fabs(desc.size.y) * s.y * 0.5f),
                                 std::max(kMinExtent, std::fabs(desc.size.z) * s.z * 0.5f));
            // A box 0.1 thick has a half extent of 0.05, so its margin is min(0.04, 0.01) = 0.01.
            auto box = std::make_unique<btBoxShape>(half);
            // The margin is inside the box; keep it small against thin boxes.
            box->setMargin(std::min(kDefaultMargin, 0.2f * half[half.minAxis()]));
            w.halfExtents = half;
            b.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            // A sphere can't stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3)
            // gives 1.5.
            w.radius = std::max(kMinExtent, std::fabs(desc.radius) * std::max({s.x, s.y, s.z}));
            b.shape = std::make_unique<btSphereShape>(w.radius);
            break;
        }
        case ShapeKind::Capsule: {
            const int axis = std::clamp(desc.direction, 0, 2);
            const float radial = axis == 0 ? MaxAbs(s.y, s.z) : (axis == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y));
            const float r = std::max(kMinExtent, std::fabs(desc.radius) * radial);
            // Height includes both caps, so it can't be less than the diameter; at that limit the
            // capsule is a sphere. Bullet wants the straight part alone: radius 0.5 and height 2
            // along y at scale (1, 2, 1) give h = 4, halfSegment = 1.5 and cylinder = 3.
            const float h = std::max(2.0f * r, std::fabs(desc.height) * s[axis]);
            w.radius = r;
            w.halfSegment = 0.5f * h - r;
            w.axis = axis;
            const float cylinder = 2.0f * w.halfSegment;
            if (axis == 0)
                b.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1)
                b.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                b.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case ShapeKind::Mesh: {
            const CollisionMesh* m = desc.mesh.get();
            if (m && !m->triangles.empty() && MeshIsValid(*m, c.gameObject().name())) {
                auto data = std::make_unique<MeshData>();
                data->vertices.reserve(m->vertices.size());
                for (const Vector3& v : m->vertices) data->vertices.push_back(Bt(Vector3::Scale(v, scale)));
                data->indices = m->triangles;
                // The array keeps pointers into `vertices` and `indices`, so both are filled
                // before this and must not be resized later. Valid, non-empty triangles guarantee
                // that vertices[0] exists.
                data->array = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(data->indices.size() / 3), data->indices.data(), 3 * static_cast<int>(sizeof(int)),
                    static_cast<int>(data->vertices.size()), &data->vertices[0][0],
                    static_cast<int>(sizeof(btVector3)));
                b.shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
                // The shape reads this data without owning it, so the binding must keep it for as
                // long as the shape lives.
                b.mesh = std::move(data);
            } else {
                b.shape = std::make_unique<btEmptyShape>();
            }
            // Mesh vertices are already relative to the object, so the description's centre is not
            // applied.
            b.centerOffset = btVector3(0, 0, 0);
            break;
        }
    }
    b.shape->setUserPointer(&c);
}

}  // namespace engine::detail
