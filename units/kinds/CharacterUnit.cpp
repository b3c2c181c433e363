/*
 * Moves and turns a walking unit within the frame run by UnitBase. On the navigation path the unit
 * springs toward _currentWaypoint; on the physics path it sets the rigidbody's velocity. Both
 * paths store a new Speed only after the old one was used, so movement runs on the Speed worked
 * out in the frame before.
 */
#include "units/kinds/CharacterUnit.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Clamp;
using engine::Mathf::Clamp01;

float CharacterUnit::SpeedFactor() const {
    if (_isPlayer == UnitOwner::Bot) return _velocity.normalized().magnitude();
    return InputDir.magnitude();
}

void CharacterUnit::SlowDownSpeedWhenShooting() {
    bool attacking;
    if (_isPlayer == UnitOwner::Player) {
        attacking = RotationStickAxis.magnitude() > 0.1f;
    } else {
        IWeaponSlot* slot = ModuleController.Get();
        attacking = slot && slot->IsAttacking();
    }
    const float s = attacking ? -1.0f : 1.0f;
    // At 2 per second the factor falls from 1 to 0.5 in a quarter of a second and recovers as
    // fast.
    _newSpeed = Clamp(_newSpeed + 2.0f * engine::Time::deltaTime() * s, 0.5f, 1.0f);
}

void CharacterUnit::CalculateRotationAndPosition(const Quaternion& rot) {
    CalculateRotation(rot);
    CalculatePosition();
    // The floor of 0.25 keeps a quarter of the speed with the stick released, so the spring can
    // still close the gap to the waypoint.
    Speed = Clamp(SpeedFactor(), 0.25f, 1.0f) * RefSpeed() * SpeedMulriplier;
}

void CharacterUnit::CalculateRotation(const Quaternion& rot) {
    const float dt = engine::Time::deltaTime();
    _refRotation = Quaternion::RotateTowards(_refRotation, rot, dt * RotationSpeed * 90.0f);
    // Not scaled by the frame time: from RotationSpeed 0.2 on it snaps to _refRotation, so
    // the turn-rate cap above is what limits the turn.
    const float k = RotationStickAxis.magnitude() > 0.1f ? 200.0f : 1.0f;
    TurnTo(Quaternion::Slerp(transform().rotation(), _refRotation, Clamp01(k * RotationSpeed * 5.0f)));
}

void CharacterUnit::CalculatePosition() {
    if (Speed <= 0.0f) return;
    PlaceAt(SpringStep(transform().position(), _currentWaypoint, _vposition, Speed * 10.0f, engine::Time::deltaTime()));
}

void CharacterUnit::CalculatePosition(Vector3 moveDir) {
    float m;
    if (_isPlayer == UnitOwner::Bot) {
        m = SpeedFactor();
    } else {
        const float stick = InputDir.magnitude();
        // Half a push is already full speed: 0.3 gives 0.8, 0.5 and more give 1, and up to 0.1
        // counts as released.
        m = stick > 0.1f ? Clamp01(stick + 0.5f) : 0.0f;
    }
    Speed = m * RefSpeed() * SpeedMulriplier;
    moveDir = DeflectOffObstacles(moveDir);
    if (engine::Rigidbody* rb = Rb()) rb->SetVelocity(moveDir);
}
