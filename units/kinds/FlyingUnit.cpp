/*
 * Moves the flying vehicle with smoothed speed and deals damage on contact. On the navigation path
 * it springs to _currentWaypoint, on the physics path it steers vel toward the wanted direction;
 * both ease the speed factor in UpdateSpeed. OnCollisionEnter looks for a character first, then
 * for another FlyingUnit, then for a destructible object, while OnCollisionStay pushes a touched
 * character along through its navigation agent.
 */
#include "units/kinds/FlyingUnit.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/CharacterUnit.h"

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Clamp;

namespace {
// The unit a collider belongs to: on the collider's object or above it.
template <class T>
T* UnitOf(const engine::Collision& collision) {
    return collision.gameObject ? collision.gameObject->GetComponentInParent<T>(true) : nullptr;
}
}  // namespace

float FlyingUnit::SpeedFactor() const {
    if (_isPlayer == UnitOwner::Bot) {
        engine::NavMeshAgent* agent = Agent();
        return agent ? agent->desiredVelocity().normalized().magnitude() : 0.0f;
    }
    return InputDir.magnitude();
}

void FlyingUnit::UpdateSpeed() {
    // The blend is 2 * dt: with a frame of 0.02 s, a change from 0.25 to 1 gains 0.03 in the first
    // frame.
    _magnitude = engine::Mathf::Lerp(_magnitude, Clamp(SpeedFactor(), 0.25f, 1.0f), 2.0f * engine::Time::deltaTime());
    Speed = RefSpeed() * SpeedMulriplier * _magnitude;
}

Vector3 FlyingUnit::OwnVelocity() const {
    engine::Rigidbody* rb = Rb();
    return rb ? rb->velocity() : Vector3::zero;
}

void FlyingUnit::CalculateRotationAndPosition(const Quaternion& rot) {
    // UnitBase::NavigationMove sets the agent's speed to zero in the same case, so agent and
    // vehicle stop together.
    if (UnitHooks::Current().IsWatchingTutorials()) return;
    CalculateRotation(rot);
    CalculatePosition();
    UpdateSpeed();
}

void FlyingUnit::CalculateRotation(const Quaternion& rot) {
    const float dt = engine::Time::deltaTime();
    _refRotation = Quaternion::RotateTowards(_refRotation, rot, dt * RotationSpeed * 90.0f);
    TurnTo(SpringStep(transform().rotation(), _refRotation, _vrotation, RotationSpeed * 1.5f, dt));
}

void FlyingUnit::CalculatePosition() {
    // More than 5 units away the vehicle jumps to the waypoint and, as this comes before the Speed
    // check, does so even at zero speed.
    if (Vector3::Distance(transform().position(), _currentWaypoint) > 5.0f) PlaceAt(_currentWaypoint);
    if (Speed <= 0.0f) return;
    PlaceAt(SpringStep(transform().position(), _currentWaypoint, _vposition, Speed * 2.0f, engine::Time::deltaTime()));
}

void FlyingUnit::CalculatePosition(Vector3 moveDir) {
    UpdateSpeed();
    vel = Vector3::Lerp(vel, moveDir, 2.0f * engine::Time::deltaTime());
    // The reflection steers this frame only; vel keeps the unreflected course.
    const Vector3 v = DeflectOffObstacles(vel);
    if (engine::Rigidbody* rb = Rb()) rb->SetVelocity(v);
}

void FlyingUnit::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.collider || collision.collider->isTrigger()) return;
    const float speed = OwnVelocity().magnitude();
    if (CharacterUnit* character = UnitOf<CharacterUnit>(collision)) {
        if (IUnitHealth* health = character->Health()) {
            // Speed 0.5 costs the character 1; from speed 1 on the cap of 10 applies.
            const float damage = speed < 1.0f ? 1.0f : engine::Mathf::Min(speed * 10.0f, 10.0f);
            health->ApplyDamage(character->transform().position(), damage, false, this, false);
        }
    } else if (FlyingUnit* other = UnitOf<FlyingUnit>(collision)) {
        // Between two vehicles there is no cap: speed 3 costs the other one 30.
        if (IUnitHealth* health = other->Health())
            health->ApplyDamage(other->transform().position(), speed * 10.0f, false, this, false);
    } else if (collision.gameObject && collision.gameObject->GetComponent<IDestructParent>()) {
        // Here it is this vehicle that pays, a fixed 2 whatever the speed.
        if (IUnitHealth* health = Health()) health->ApplyDamage(transform().position(), 2.0f, false, this, false);
    }
}

void FlyingUnit::OnCollisionStay(const engine::Collision& collision) {
    if (!collision.collider || collision.collider->isTrigger()) return;
    CharacterUnit* character = UnitOf<CharacterUnit>(collision);
    if (!character) return;
    const Vector3 v = OwnVelocity();
    // A nearly still vehicle gives no usable direction, so the character moves 0.2 along its own
    // facing; at speed 5 it moves 1 unit along the vehicle's course.
    const Vector3 push = (v.magnitude() < 1.0f ? character->transform().forward().normalized() : v) * 0.2f;
    const Vector3 p = character->transform().position() + push;
    engine::NavMeshAgent* agent = character->Agent();
    if (!agent || !agent->isActiveAndEnabled()) return;
    agent->Warp(p);
    if (IUnitBrain* brain = character->AIBrain()) brain->SetNextPoint(p);
}
