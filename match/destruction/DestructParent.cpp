/*
 * Turns hits on an intact prop into a single break and repeats that break on the other clients.
 * Trigger contacts and both ApplyDamage overloads lower Health and end in Destroy, which runs the
 * prop's action, swaps the models through Break and sends one message. OnNetworkPackage enters the
 * same path further down, past the sending, so a received break is not sent on. Both routes share
 * the _isDestroyed flag, and whichever sets it first wins.
 */
#include "match/destruction/DestructParent.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "foundation/GameControllers.h"
#include "foundation/Sound.h"
#include "match/Level.h"
#include "match/LootFall.h"
#include "match/destruction/Destruct.h"
#include "match/destruction/IDestructWithAction.h"
#include "units/combat/Projectile.h"
#include "units/hooks/VisualHooks.h"
#include "units/kinds/FlyingUnit.h"

using engine::Vector3;
using Modules::Core::Projectile;

namespace {

// How hard a ramming flying unit throws the debris: the speed its agent keeps (the unit sets
// it from its own speed each frame), at most 1. Without an agent the direction stays whole.
float RammingFactor(const FlyingUnit& unit) {
    const engine::NavMeshAgent* agent = unit.Agent();
    return agent ? engine::Mathf::Clamp(agent->speed(), 0.0f, 1.0f) : 1.0f;
}

// Stands in for the hit height, which the break message does not carry; 0 when there is no hub or
// level.
float LevelHeight() {
    GameControllers* hub = GameControllers::Instance();
    const Level* level = hub ? hub->Level.Get() : nullptr;
    return level ? level->GetLevelHeight() : 0.0f;
}

}  // namespace

void DestructParent::Start() {
    if (auto* obstacle = GetComponent<engine::NavMeshObstacle>()) {
        obstacle->SetCarveOnlyStationary(true);
        const Vector3 size = obstacle->size();
        // Widens only the footprint: a 4 x 3 x 4 obstacle becomes 5 x 3 x 5, so paths keep further
        // from the prop.
        obstacle->SetSize(Vector3(size.x * 1.25f, size.y, size.z * 1.25f));
    }
    // The prop learns of contacts through OnTriggerEnter, which needs a trigger collider.
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetIsTrigger(true);
    if (sound) {
        // Sound definitions may be shared with other objects: change a copy.
        auto own = std::make_shared<Sound>(*sound);
        own->Distance.y = 8.0f;
        // Both tangents are -1, which makes this a straight fall from 1 to 0, with 0.5 at the
        // middle.
        own->VolumeChange = engine::AnimationCurve{engine::Keyframe(0.0f, 1.0f, -1.0f, -1.0f),
                                                   engine::Keyframe(1.0f, 0.0f, -1.0f, -1.0f)};
        sound = std::move(own);
    }
}

Vector3 DestructParent::DirectionFrom(const Vector3& hitter) const {
    Vector3 v = transform().position() - hitter;
    // Debris is thrown sideways even when the hit comes from above, and the jitter keeps this
    // zero.
    v.y = 0.0f;
    return JitteredDirection(v);
}

void DestructParent::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& hitter = other.gameObject();
    Vector3 dir = JitteredDirection(transform().position() - hitter.transform().position());
    FlyingUnit* flying = hitter.GetComponentInChildren<FlyingUnit>();
    Projectile* projectile = hitter.GetComponentInChildren<Projectile>();
    // A vehicle coming down as a supply drop does not flatten what it lands on.
    const bool supplyDrop = hitter.GetComponentInChildren<LootFall>() != nullptr;
    if (projectile) {
        // The shot ends on the prop and deals it twice its damage, besides any area damage.
        projectile->DoDamage(&gameObject());
        // A shot of 30 takes 60 off the default 100 here; one of 50 breaks the prop, and
        // ApplyDamage calls Destroy itself.
        ApplyDamage(2.0f * projectile->Damage(), *projectile);
    } else if (Health <= 0.0f) {
        // Health may have been zeroed from outside, as DestroyByVehicle does; then the next
        // contact breaks the prop, even one with a trigger collider.
        Destroy(hitter, dir, flying);
    }
    // From here on only solid colliders count, so a flying unit's trigger volumes do not ram the
    // prop.
    if (other.isTrigger()) return;
    if (flying && !supplyDrop) {
        Health = 0.0f;
        dir = dir * RammingFactor(*flying);
    }
    // May follow the call above for the same contact; the flag in Destroy makes the second one do
    // nothing.
    if (!projectile && Health <= 0.0f) Destroy(hitter, dir, flying);
}

void DestructParent::ApplyDamage(float dmg, Projectile& projectile) {
    // A shot outlives its shooter; without one the break goes away from the shot itself.
    const UnitBase* owner = projectile.Owner();
    const Vector3 from = owner ? owner->transform().position() : projectile.transform().position();
    const Vector3 dir = DirectionFrom(from);
    Health -= dmg;
    if (Health <= 0.0f) Destroy(projectile.gameObject(), dir, nullptr);
}

void DestructParent::ApplyDamage(float dmg, engine::GameObject& hitter) {
    const Vector3 dir = DirectionFrom(hitter.transform().position());
    Health -= dmg;
    if (Health <= 0.0f) Destroy(hitter, dir, nullptr);
}

void DestructParent::Destroy(engine::GameObject& coll, const Vector3& dir, UnitBase* isWasTheUnit) {
    // Health can stay at or below zero through further hits, so this flag, not Health, is what
    // keeps the break, the unit's callback and the message to one each.
    if (_isDestroyed) return;
    _isDestroyed = true;
    if (isWasTheUnit) isWasTheUnit->OnBuildingDamage();
    const Projectile* projectile = coll.GetComponentInChildren<Projectile>();
    // A ram carries no shot and gives 0, which makes the pieces take the fixed throw in
    // AddForceToPart.
    const float damage = projectile ? projectile->Damage() : 0.0f;
    const Vector3 at = coll.transform().position();
    if (ActionLetsBreak()) Break(damage, dir, at);
    // Sent even when the action took the place of the break: the others run it too.
    if (!IsNetworkMatch()) return;
    // The five floats must keep the order in which OnNetworkPackage reads them. Heights are left
    // out: the receiver uses 0 for the direction and the level height for the position.
    NetworkPackage package(backend::DeliveryIntent::Reliable, BreakPackage);
    package.SetFloat(dir.x).SetFloat(dir.z).SetFloat(at.x).SetFloat(at.z).SetFloat(damage);
    SendNetworkPackage(package);
}

void DestructParent::OnNetworkPackage(NetworkPackage& package, int) {
    const float dirX = package.GetFloat();
    const float dirZ = package.GetFloat();
    const float x = package.GetFloat();
    const float z = package.GetFloat();
    const float dmg = package.GetFloat();
    // NaN or infinity would otherwise reach the smoke and the debris forces. Returning before the
    // flag is set leaves the prop intact, so a later hit or message can still break it.
    if (!std::isfinite(dirX) || !std::isfinite(dirZ) || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(dmg)) {
        engine::Log::Warning("DestructParent " + gameObject().name() +
                             ": break message with a non-finite value dropped");
        return;
    }
    if (_isDestroyed) return;
    _isDestroyed = true;
    if (!ActionLetsBreak()) return;
    Break(dmg, Vector3(dirX, 0.0f, dirZ), Vector3(x, LevelHeight(), z));
}

bool DestructParent::ActionLetsBreak() {
    // The search starts at the parent because the action may sit beside the intact model instead
    // of under it.
    engine::Transform* parent = transform().parent();
    engine::GameObject& root = parent ? parent->gameObject() : gameObject();
    IDestructWithAction* action = root.GetComponentInChildren<IDestructWithAction>();
    return !action || action->DoAction();
}

void DestructParent::Break(float dmg, const Vector3& force, const Vector3& pos) {
    ReplaceWithForce(dmg, force, pos);
    // Only the models of the second prop are swapped: its own action, sound and message do not
    // run, and two props naming each other do not loop.
    if (DestructParent* other = AdditionalObj.Get()) other->ReplaceWithForce(dmg, force, pos);
    const VisualHooks& hooks = VisualHooks::Current();
    if (hooks.PlaySound) hooks.PlaySound(sound, transform().position());
}

void DestructParent::ReplaceWithForce(float dmg, const Vector3& force, const Vector3& pos) {
    if (engine::ParticleSystem* smoke = Smoke.Get()) {
        auto& velocity = smoke->velocityOverLifetime;
        velocity.enabled = true;
        velocity.space = engine::ParticleSystemSimulationSpace::World;
        // The factors come to an eighth of the force, so 8 gives a velocity between 0.8 and 1.2.
        velocity.x = force.x * 0.25f * engine::Random::Range(0.8f, 1.2f) * 0.5f;
        velocity.y = force.y * 0.25f * engine::Random::Range(0.8f, 1.2f) * 0.5f;
        velocity.z = force.z * 0.25f * engine::Random::Range(0.8f, 1.2f) * 0.5f;
    }
    if (engine::GameObject* replacement = Replacement.Get()) {
        // Activated before the throw, so that the pieces are live bodies when the impulse arrives.
        replacement->SetActive(true);
        if (auto* pieces = replacement->GetComponent<Destruct>()) pieces->AddForceToPart(dmg, force, pos);
    }
    // Hidden, not destroyed, because Destroy still has the message to send from this component;
    // DestructPart removes the whole prop later.
    gameObject().SetActive(false);
}
