#pragma once
// The engine's physics system: a Bullet world stepped in the engine's fixed step.
// OnPhysicsStep moves bodies to changed transforms, simulates one step and writes dynamic
// bodies back to their transforms; OnAfterPhysicsStep delivers that step's contacts.
//
// Contacts: a pair reports trigger events when either collider is a trigger and either has a
// body; collision events when neither is a trigger and either body is dynamic. Enter comes on
// the first step of a touch, stay on each later one, exit on the first step apart, or at once
// when a collider is disabled, removed or destroyed. Each event goes to every component of the
// collider's object and, when its body sits on another object, of the body's object too.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The engine's world, added on first use.
    static PhysicsWorld& Of(Engine& engine);
    // The current engine's world, or null.
    static PhysicsWorld* Current();

    void OnPhysicsStep(float fixedDeltaTime) override;
    void OnAfterPhysicsStep() override;

    Vector3 gravity() const;
    void SetGravity(const Vector3& g);
    bool queriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { _queriesHitTriggers = value; }
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    bool LayersCollide(int layer1, int layer2) const;

    void SyncTransforms();

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit, float maxDistance,
                    int layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);
    bool CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers);

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    // Pairs touching after the last step (trigger and collision).
    std::size_t contactPairCount() const;

    // Used by Collider and Rigidbody.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool sendExits = true);
    void ColliderChanged(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void BodyChanged(Rigidbody& b);
    void ApplyForce(Rigidbody& b, const Vector3& force, const Vector3* atPosition, ForceMode mode);
    void SetBodyPose(Rigidbody& b, const Vector3* position, const Quaternion* rotation);

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
    bool _queriesHitTriggers = true;
};

}  // namespace engine
