#pragma once
// The intact model of a destructible prop placed in the level. It takes damage from shots,
// area hits and melee strikes, breaks once at zero health (or when a flying vehicle rams it)
// into the fractured model beside it, runs the prop's action, and tells the other clients
// with one message so that the same prop breaks there too.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "network/NetworkBehaviour.h"
#include "units/hooks/CombatHooks.h"

class Sound;
class UnitBase;
class IDestructWithAction;
namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

class DestructParent : public NetworkBehaviour, public IDestructParent {
public:
    // The fractured model, inactive until the break.
    engine::Ref<engine::GameObject> Replacement;
    // Dust burst, sent along the break direction.
    engine::Ref<engine::ParticleSystem> Smoke;
    float Health = 100.0f;
    // The break sound.
    std::shared_ptr<const Sound> sound;
    // A second prop that breaks together with this one.
    engine::Ref<DestructParent> AdditionalObj;

    // Package kind of the break message.
    static constexpr int BreakPackage = 0;

    void ApplyDamage(float dmg, Modules::Core::Projectile& projectile) override;
    void ApplyDamage(float dmg, engine::GameObject& hitter) override;
    // The break on this client: `coll` hit the prop along `dir`; `isWasTheUnit` smashed it.
    void Destroy(engine::GameObject& coll, const engine::Vector3& dir, UnitBase* isWasTheUnit);
    // Swaps the intact model for the fractured one and throws the pieces.
    void ReplaceWithForce(float dmg, const engine::Vector3& force, const engine::Vector3& pos);
    // The break reported by another client.
    void OnNetworkPackage(NetworkPackage& package, int index) override;

    bool IsDestroyed() const { return _isDestroyed; }

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // Runs the prop's action, if it has one; false when the action takes the place of the break.
    bool ActionLetsBreak();
    void Break(float dmg, const engine::Vector3& force, const engine::Vector3& pos);
    engine::Vector3 DirectionFrom(const engine::Vector3& hitter) const;

    bool _isDestroyed = false;
};
