/*
 * Carries one shot from launch to impact, then parks the projectile for reuse. SetupProjectile has
 * to run before the component is enabled, because OnEnable turns the stored aim point into a
 * linear velocity or starts the arc. Update moves linear shots and ParabolaMove moves arcs; the
 * end of either flight and a trigger contact both lead to DoDamage, which chooses area or direct
 * damage. Finish then hides the body and disables the component, which makes it idle again.
 */
#include "units/combat/Projectile.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/UnitBase.h"

using engine::Vector3;

namespace Modules::Core {

namespace {

// Falls back to default tuning when no config is set. The result refers into the shared config, so
// Config must not be replaced while an arc, which keeps this reference across frames, is flying.
const ProjectileConfig& ConfigOf(const std::shared_ptr<const ProjectileConfig>& config) {
    static const ProjectileConfig defaults;
    return config ? *config : defaults;
}

// Skips null and duplicates, so a unit or body with several colliders is affected once per blast.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

// Linear: at distance 2 of radius 5 the factor is 1 - 2/5 = 0.6. Distances past the radius clamp
// to 0, and a radius of 0 or less gives 0 instead of dividing by it.
float Projectile::AreaFalloff(float distance, float radius) {
    if (radius <= 0.0f) return 0.0f;
    return 1.0f - engine::Mathf::Clamp(distance, 0.0f, radius) / radius;
}

// Solves distance = v² · sin(2a) / g for v. At 45 degrees and gravity 10, reach is 0.1, so a point
// 10 away needs sqrt(10 / 0.1) = 10.
float Projectile::ParabolaSpeed(float distance, float firingAngleDegrees, float gravity) {
    // At 0 or 90 degrees (or without gravity) no arc reaches the point: sin(2a) / g is 0.
    const float reach = std::sin(2.0f * firingAngleDegrees * engine::Mathf::Deg2Rad) / gravity;
    if (!std::isfinite(reach) || reach <= 1e-6f || distance <= 0.0f) return 0.0f;
    return std::sqrt(distance / reach);
}

engine::GameObject* Projectile::Body() const {
    return transform().childCount() > 0 ? &transform().GetChild(0)->gameObject() : nullptr;
}

void Projectile::Awake() {
    // A new projectile waits idle in its module's list until it is set up and enabled.
    if (engine::GameObject* body = Body()) body->SetActive(false);
    SetEnabled(false);
}

// Stores the shot without moving anything; the spread is drawn once here, so it shifts the whole
// flight rather than making it wobble.
void Projectile::SetupProjectile(const Vector3& hit, float dmg, UnitBase* owner, float maxDistance, bool isCrit,
                                 bool ControlByDst) {
    const ProjectileConfig& config = ConfigOf(Config);
    const float spread = config.ProjectileSpread;
    const float jx = engine::Random::Range(-spread, spread);
    const float jy = engine::Random::Range(-spread, spread);
    _isCrit = isCrit;
    _controlByDst = ControlByDst;
    _targetPosition = hit + config.Offset + Vector3(jx, jy, 0.0f);
    _owner = owner;
    _damage = dmg;
    _maxDistance = maxDistance;
    if (engine::GameObject* vfx = OnHitVFX.Get())
        if (auto* particles = vfx->GetComponent<engine::ParticleSystem>()) particles->Stop();
}

void Projectile::OnEnable() {
    if (engine::GameObject* body = Body()) body->SetActive(true);
    // The flight starts wherever the transform is now, so the projectile must be placed at its
    // launch point before it is enabled.
    _newPos = _oldPos = _startPos = transform().position();
    _velocity = (_targetPosition - transform().position()) * ConfigOf(Config).Speed;
    if (ConfigOf(Config).MovingType == MoveType::Parabola) _arcTask = StartCoroutine(ParabolaMove());
    if (engine::TrailRenderer* trail = Trail.Get()) trail->emitting = true;
    // Hides the effect that Finish left active after the previous shot.
    if (engine::GameObject* vfx = OnHitVFX.Get())
        if (vfx->activeSelf()) vfx->SetActive(false);
    OnScriptEnable.Invoke();
}

void Projectile::OnDisable() {
    // An arc left running would carry the projectile on after it has been reused.
    if (_arcTask) StopCoroutine(_arcTask);
    _arcTask = {};
    OnScriptDisable.Invoke();
}

void Projectile::Update() {
    if (ConfigOf(Config).MovingType != MoveType::Linear) return;
    _newPos += _velocity * engine::Time::deltaTime();
    // _oldPos is taken before each move, so from the second frame on this spans two steps; it
    // serves the heading alone, not the speed.
    _direction = _newPos - _oldPos;
    _oldPos = transform().position();
    transform().SetPosition(_newPos);
    if (_direction.isFinite() && _direction.normalized() != Vector3::zero)
        transform().SetRotation(engine::Quaternion::LookRotation(_direction));
    // The shot flies on past its aim point up to the maximum distance. Ending there without a
    // target, a direct shot hurts nobody while an area shot bursts.
    if (Vector3::Distance(_startPos, _newPos) > _maxDistance) DoDamage(nullptr);
}

engine::Task Projectile::ParabolaMove() {
    const ProjectileConfig& config = ConfigOf(Config);
    const float d = Vector3::Distance(transform().position(), _targetPosition);
    const float angle = config.FiringAngle * engine::Mathf::Deg2Rad;
    const float v = ParabolaSpeed(d, config.FiringAngle, config.Gravity);
    const float vx = v * std::cos(angle);
    const float vy = v * std::sin(angle);
    const Vector3 toTarget = _targetPosition - transform().position();
    if (toTarget.normalized() != Vector3::zero) transform().SetRotation(engine::Quaternion::LookRotation(toTarget));
    float elapsed = 0.0f;
    const float flightTime = vx > 0.0f ? d / vx : 0.0f;
    // A launch speed of 0 leaves no flight time, so the shot resolves where it stands.
    if (!(flightTime > 0.0f)) {
        _arcTask = {};
        DoDamage(nullptr);
        co_return;
    }
    for (;;) {
        const float dt = engine::Time::deltaTime();
        transform().Translate(Vector3(0.0f, (vy - config.Gravity * elapsed) * dt, vx * dt));
        elapsed += dt;
        co_await engine::NextFrame{};
        if (elapsed >= flightTime) break;
    }
    // Cleared first because DoDamage can disable the component, and OnDisable would otherwise stop
    // the very coroutine that is running.
    _arcTask = {};
    DoDamage(nullptr);
}

void Projectile::OnTriggerEnter(engine::Collider& other) {
    // Contacts reported while the projectile is idle or its body hidden must not deal damage
    // again.
    if (!enabled() || !gameObject().activeInHierarchy()) return;
    engine::GameObject* body = Body();
    if (body && !body->activeInHierarchy()) return;
    if (other.isTrigger()) return;
    DoDamage(&other.gameObject());
}

void Projectile::DoDamage(engine::GameObject* hittedObject) {
    const ProjectileConfig& config = ConfigOf(Config);
    if (config.DoRangeDamage) {
        // The blast comes before Finish, which moves the transform that RangeDamage takes as its
        // centre.
        RangeDamage();
        Finish();
        return;
    }
    if (!hittedObject) {
        Finish();
        return;
    }
    const float flown = Vector3::Distance(_startPos, transform().position());
    const float ratio = _maxDistance > 0.0f ? flown / _maxDistance : 1.0f;
    // Full damage at the start, half at maximum distance: 20 damage after 2 of 8 units gives ratio
    // 0.25 and 17.5.
    const float f = engine::Mathf::Lerp(0.5f * _damage, _damage, 1.0f - ratio);
    const float dealt = _controlByDst ? f : _damage;

    UnitBase* unit = hittedObject->GetComponent<UnitBase>();
    // Checked before the rigidbody, so a unit that also has one takes damage instead of a push. A
    // unit without health still stops the shot.
    if (unit) {
        // The shooter's own body does not stop its shot.
        if (unit == _owner.Get()) return;
        if (IUnitHealth* health = unit->Health())
            health->ApplyDamage(transform().position(), dealt, config.IgnoreShield, _owner.Get(), _isCrit);
        Finish();
        return;
    }
    if (auto* body = hittedObject->GetComponent<engine::Rigidbody>()) {
        body->AddForce(transform().forward() * dealt * 250.0f);
        Finish();
        return;
    }
    // A prop hit directly is damaged by its own trigger; anything else is flown through.
    if (!hittedObject->GetComponentInChildren<IDestructParent>(true)) return;
    Finish();
}

void Projectile::RangeDamage() {
    const ProjectileConfig& config = ConfigOf(Config);
    const Vector3 centre = transform().position();
    UnitBase* owner = _owner.Get();

    // Units: every unit whose collider reaches into the area and whose centre lies inside it.
    std::vector<UnitBase*> units;
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, config.Range, engine::Physics::AllLayers,
                                                              engine::QueryTriggerInteraction::Ignore))
        AddOnce(units, c->gameObject().GetComponentInParent<UnitBase>());
    for (UnitBase* unit : units) {
        // Damage dealt earlier in this loop may have destroyed a unit collected before it.
        if (!engine::IsAlive(unit)) continue;
        const float distance = Vector3::Distance(unit->transform().position(), centre);
        if (distance >= config.Range) continue;
        IUnitHealth* health = unit->Health();
        if (!health) continue;
        if (owner && unit->gameObject().name() == owner->gameObject().name()) continue;
        health->ApplyDamage(centre, _damage * AreaFalloff(distance, config.Range), false, owner, true);
    }

    // Props and bodies within a third of the range.
    const float r = config.Range / 3.0f;
    std::vector<IDestructParent*> props;
    std::vector<engine::Rigidbody*> bodies;
    // Triggers count here, unlike in the unit query, so props with trigger colliders are found.
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, r, engine::Physics::AllLayers,
                                                              engine::QueryTriggerInteraction::Collide)) {
        AddOnce(props, c->gameObject().GetComponent<IDestructParent>());
        AddOnce(bodies, c->attachedRigidbody());
    }
    for (IDestructParent* prop : props) {
        // The interface cannot tell whether its object still lives, so the check goes through the
        // component.
        auto* component = dynamic_cast<engine::Component*>(prop);
        if (!component || !engine::IsAlive(component)) continue;
        const float distance = Vector3::Distance(component->transform().position(), centre);
        prop->ApplyDamage(_damage * AreaFalloff(distance, r), *this);
    }
    for (engine::Rigidbody* body : bodies) {
        if (!engine::IsAlive(body) || body->isKinematic()) continue;
        // Scaling by mass gives light and heavy bodies the same acceleration; the push grows with
        // distance from the centre.
        body->AddForce((body->transform().position() - centre) * body->mass() * 25.0f);
    }
}

void Projectile::Finish() {
    // Cleared before the move below, or the trail could streak along the jump.
    if (engine::TrailRenderer* trail = Trail.Get()) {
        trail->emitting = false;
        trail->Clear();
    }
    if (engine::GameObject* vfx = OnHitVFX.Get()) {
        vfx->SetActive(true);
        if (auto* particles = vfx->GetComponent<engine::ParticleSystem>()) {
            particles->Emit(10);
            particles->Play();
        }
    }
    transform().SetPosition(_newPos - Vector3::up * 10.0f);
    if (engine::GameObject* body = Body()) body->SetActive(false);
    // Comes last: disabling runs OnDisable, which stops an arc cut short by a contact and raises
    // OnScriptDisable.
    SetEnabled(false);
}

}  // namespace Modules::Core
