#pragma once
// Internal to engine_physics: the Bullet objects behind colliders and bodies, and the world's
// private state. Game code includes the public headers only.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
class Transform;
}

namespace engine::detail {

inline btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 Ev(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion Eq(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

btTransform ObjectPose(const Transform& t);

// Kept in btCollisionObject::getUserIndex; the user pointer is the Collider or Rigidbody.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// A collider's geometry in world units, for the queries.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    btTransform pose = btTransform::getIdentity();  // world centre, object rotation
    btVector3 halfExtents{0, 0, 0};
    float radius = 0.0f;
    float halfSegment = 0.0f;
    int axis = 1;
};

struct MeshData {
    std::vector<btVector3> vertices;  // scaled into the object's frame
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderBinding {
    PhysicsWorld* owner = nullptr;
    std::uint64_t serial = 0;
    Rigidbody* body = nullptr;  // nearest registered body at or above the collider
    bool inCompound = false;    // a solid child of body's compound shape
    bool trigger = false;
    int layer = 0;
    std::uint64_t syncedVersion = 0;
    Vector3 bakedScale{1.0f, 1.0f, 1.0f};
    btVector3 centerOffset{0, 0, 0};  // scaled centre in the object's frame
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object unless inCompound
    btTransform localInBody = btTransform::getIdentity();
    WorldShape world;
};

struct BodyBinding {
    std::uint64_t serial = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> solids;
    std::vector<Collider*> triggers;
    std::uint64_t syncedVersion = 0;
    btVector3 preStepVelocity{0, 0, 0};
    bool wasActive = false;
};

// Builds the Bullet shape and world-unit parameters of a collider at the given scale.
void BuildShape(Collider& c, ColliderBinding& b, const Vector3& lossyScale);
// Whether a sphere touches or holds the collider (its shape as last placed).
bool SphereTouches(const ColliderBinding& b, const btVector3& center, float radius);
// Whether two colliders' shapes overlap; two meshes never do.
bool ShapesOverlap(const ColliderBinding& a, const ColliderBinding& b);

using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // serials, lower first

struct PairState {
    Collider* a = nullptr;  // lower serial
    Collider* b = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // seen from a
};

enum class ContactPhase { Enter, Stay, Exit };

struct ContactEvent {
    ContactPhase phase;
    bool trigger;
    PairKey key;
    Ref<Collider> a;
    Ref<Collider> b;
    Ref<Rigidbody> bodyA;  // bodies at the time of the event: a removed collider has none left
    Ref<Rigidbody> bodyB;
    Vector3 relativeVelocityA;  // b relative to a
    std::vector<ContactPoint> contactsA;
};

}  // namespace engine::detail

namespace engine {

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };
    // Trigger pairs skip Bullet's narrowphase: an overlap test is all they need, and contact
    // generation for a shape deep inside another is the costly case.
    struct Dispatcher : btCollisionDispatcher {
        Impl* impl = nullptr;
        explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {}
    };

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PairFilter filter;

    std::vector<Collider*> colliders;  // registration order
    std::vector<Rigidbody*> bodies;
    std::uint64_t nextSerial = 1;
    // After many insertions the broadphase trees are rebalanced, once the new static proxies
    // have settled into the fixed tree (two steps in Bullet).
    int insertionsSinceOptimize = 0;
    int stepsSinceInsertion = 0;
    std::uint32_t ignore[32] = {};  // bit j of ignore[i]: layers i and j do not collide
    btVector3 gravity{0.0f, -9.81f, 0.0f};
    float lastStep = 0.02f;
    std::map<detail::PairKey, detail::PairState> pairs;
    std::vector<detail::ContactEvent> pending;
    std::vector<std::pair<Collider*, Collider*>> triggerTouches;  // found during the step

    // Registration.
    Rigidbody* FindBody(Collider& c) const;
    void Attach(Collider& c, Rigidbody* body);
    void Detach(Collider& c);
    void RebuildBody(Rigidbody& rb);
    void ApplyBodySettings(Rigidbody& rb);
    void ReinsertObject(Collider& c);
    void WakeTouching(const Collider& c);
    void UpdateWorldShape(Collider& c);
    btTransform ColliderPose(Collider& c) const;
    bool ObjectsMayTouch(const btCollisionObject& a, const btCollisionObject& b) const;
    bool PairReports(const Collider& a, const Collider& b) const;

    // Steps.
    void SyncBodies();
    void SyncColliders();
    void WriteBack();
    void CollectContacts();
    std::vector<detail::ContactEvent> TakePairsOf(const Collider& c);
    void Dispatch(const detail::ContactEvent& e, bool checkCurrent);
    Collider* ResolveCollider(const btCollisionObject* o, int index) const;
    void TriggerPair(const btCollisionObject& o0, const btCollisionObject& o1, bool active);

    // Queries.
    bool HitsTriggers(QueryTriggerInteraction q) const;
    float QueryLength(const btVector3& origin, float maxDistance) const;
    std::vector<RaycastHit> Ray(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers, bool all);
};

}  // namespace engine
