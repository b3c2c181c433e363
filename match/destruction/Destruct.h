#pragma once
// The fractured model of a destructible prop: inactive until the break, then its pieces are
// thrown, freeze after 5 s, sink for 5 s and the whole prop is removed at 10 s. Debris physics
// is local to each client.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace engine {
class BoxCollider;
class Rigidbody;
struct Collision;
}  // namespace engine

// v with x and z each scaled by its own random factor in [0.8, 1.2], y kept, and the whole
// then scaled by a third such factor.
engine::Vector3 JitteredDirection(const engine::Vector3& v);

class Destruct : public engine::Component {
public:
    // The pieces' bodies, filled when the prop is prepared.
    std::vector<engine::Ref<engine::Rigidbody>> Objects;
    // Seconds since the break.
    float t = 0.0f;
    // The freeze timer runs.
    bool s = false;

    // Throws the pieces away from `pos`: by force * 8 * damage (at most 10) for a real hit,
    // by force * 3000 for a hit without damage. Pieces that lie low and away from the hit stay
    // in place.
    void AddForceToPart(float dmg, const engine::Vector3& force, const engine::Vector3& pos);
    // Authoring: each piece remembers the nearest pieces below it.
    void PreparePhysicsUnders();

    engine::Vector3 LastForce() const { return _force; }

protected:
    void Update() override;

private:
    engine::Vector3 _force;
};

class DestructPart : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> Physics;
    // Nothing sets it.
    engine::Ref<engine::Rigidbody> PhysicsUnder;
    // Up to three pieces below this one, nearest first; filled by authoring only.
    std::vector<engine::Ref<engine::Rigidbody>> PhysicsUnders;
    // Seconds since the fractured model became active.
    float t = 0.0f;
    bool s = true;

    // Authoring.
    void PreparePhysicsUnder();
    void GetRB();

protected:
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    // Unused.
    engine::Vector3 _finalSize;
    engine::Ref<engine::BoxCollider> _b;
};
