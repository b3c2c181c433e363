#pragma once
// Collision shapes on scene objects. A collider belongs to the nearest Rigidbody on its object
// or above it; without one it is static and follows its transform when that moves.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// Triangle soup for static level geometry. A triangle's front face is the side
// Cross(b - a, c - a) points to: clockwise seen from the front in our left-handed frame.
struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
};

namespace detail {
struct ColliderBinding;
// Local shape description a collider hands to the world.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vector3 center;
    Vector3 size{1.0f, 1.0f, 1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    std::shared_ptr<const CollisionMesh> mesh;
};
}  // namespace detail

class Collider : public Component {
public:
    ~Collider() override;

    // Triggers report overlaps and never push. Changing it restarts the collider's contacts:
    // exits now, enters on the next step.
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool value);

    // The body that moves this collider, or null for a static one.
    Rigidbody* attachedRigidbody() const;

    // The collider's scene object's tag and layer.
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;
    int layer() const;

    virtual ShapeKind kind() const = 0;

    // Internal.
    virtual detail::ShapeDesc shapeDesc() const = 0;
    detail::ColliderBinding* binding() const { return _binding.get(); }

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Called by shape setters.
    void ShapeChanged();
    template <class T>
    void SetShapeValue(T& field, T value) {
        field = std::move(value);
        ShapeChanged();
    }

private:
    friend class PhysicsWorld;
    bool _isTrigger = false;
    PhysicsWorld* _world = nullptr;
    std::unique_ptr<detail::ColliderBinding> _binding;
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vector3 size, Vector3 center = Vector3::zero) : _center(center), _size(size) {}

    ShapeKind kind() const override { return ShapeKind::Box; }
    Vector3 center() const { return _center; }
    void SetCenter(const Vector3& c);
    // Full edge lengths in the object's local space.
    Vector3 size() const { return _size; }
    void SetSize(const Vector3& s);

    detail::ShapeDesc shapeDesc() const override;

private:
    Vector3 _center;
    Vector3 _size{1.0f, 1.0f, 1.0f};
};

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, Vector3 center = Vector3::zero) : _center(center), _radius(radius) {}

    ShapeKind kind() const override { return ShapeKind::Sphere; }
    Vector3 center() const { return _center; }
    void SetCenter(const Vector3& c);
    float radius() const { return _radius; }
    void SetRadius(float r);

    detail::ShapeDesc shapeDesc() const override;

private:
    Vector3 _center;
    float _radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = 1, Vector3 center = Vector3::zero)
        : _center(center), _radius(radius), _height(height), _direction(direction) {}

    ShapeKind kind() const override { return ShapeKind::Capsule; }
    Vector3 center() const { return _center; }
    void SetCenter(const Vector3& c);
    float radius() const { return _radius; }
    void SetRadius(float r);
    // End to end, caps included; never less than the diameter.
    float height() const { return _height; }
    void SetHeight(float h);
    // Local axis of the capsule: 0 = x, 1 = y, 2 = z.
    int direction() const { return _direction; }
    void SetDirection(int axis);

    detail::ShapeDesc shapeDesc() const override;

private:
    Vector3 _center;
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

// Static triangle mesh for level geometry. Ray casts hit front faces only; contacts are
// two-sided.
class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<const CollisionMesh> mesh) : _mesh(std::move(mesh)) {}

    ShapeKind kind() const override { return ShapeKind::Mesh; }
    const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return _mesh; }
    // A mesh with out-of-range indices or a triangle count that is not whole is logged and
    // treated as empty.
    void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

    detail::ShapeDesc shapeDesc() const override;

private:
    std::shared_ptr<const CollisionMesh> _mesh;
};

}  // namespace engine
