/*
 * Drives a tank along the path of its navigation agent and picks its animation state. Update needs
 * an agent on the navigation mesh; without one it skips the whole unit frame, name label and input
 * copy included. UpdateAnimation runs before UnitBase::Update and so judges the pose left by the
 * frame before. Unlike in CharacterUnit and FlyingUnit, the movement step leaves Speed untouched.
 */
#include "units/kinds/TankUnit.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/navigation/NavMeshAgent.h"

using engine::Quaternion;
using engine::Vector3;

void TankUnit::Update() {
    engine::NavMeshAgent* agent = Agent();
    if (!agent || !agent->isOnNavMesh()) return;
    UpdateAnimation();
    UnitBase::Update();
}

void TankUnit::UpdateAnimation() {
    engine::NavMeshAgent* agent = Agent();
    engine::Animator* animator = _animator.Get();
    const Vector3 position = transform().position();
    const Vector3 forward = transform().forward();
    // The target is brought to the tank's own height, so a height difference does not add to the
    // angles.
    const Vector3 to = (Vector3(TargetPosition().x, position.y, TargetPosition().z) - position).normalized();
    const float a = Vector3::SignedAngle(forward, to, transform().up());
    const float b = Vector3::Angle(forward, to);

    const Vector3 facing = agent->velocity().normalized();
    const float c = Vector3::Angle(facing, lastFacing);
    lastFacing = facing;
    // A paused frame turns nothing; its rate would be a division by zero.
    const float dt = engine::Time::deltaTime();
    // A heading change of 2 degrees in 0.02 s gives 100, far over the limit of 1 that counts as
    // rotating.
    CurrentAngularVelocity = dt > 0.0f ? c / dt : 0.0f;
    isRotating = CurrentAngularVelocity > 1.0f;

    if (!animator) return;
    const float speed = agent->velocity().magnitude();
    const auto& corners = agent->path().corners();
    const bool rests = engine::Mathf::Approximately(speed, 0.0f) && !corners.empty() &&
                       Vector3::Distance(position, corners.front()) < 0.1f;
    const engine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
    if (const char* state =
            ChooseAnimation(speed, rests, b, a, isRotating, current.IsTag("MoveForward"), current.IsTag("Idle")))
        animator->Play(state, 0);
}

const char* TankUnit::ChooseAnimation(float agentSpeed, bool restsOnFirstCorner, float b, float a, bool rotating,
                                      bool inMoveForward, bool inIdle) {
    if (agentSpeed > 0.2f) return inMoveForward ? nullptr : "MoveForward";
    if (restsOnFirstCorner) return "Idle";
    // With b = 40 and a = -40 a rotating tank in Idle plays RotateLeft; at b = 30 or less nothing
    // changes.
    if (b > 30.0f && rotating && inIdle) return a > 0.0f ? "RotateRight" : "RotateLeft";
    return nullptr;
}

void TankUnit::CalculateRotationAndPosition(const Quaternion& rot) {
    if (UnitHooks::Current().IsWatchingTutorials()) return;
    CalculateRotation(rot);
    CalculatePosition();
}

void TankUnit::CalculateRotation(const Quaternion& rot) {
    const float dt = engine::Time::deltaTime();
    _refRotation = Quaternion::RotateTowards(_refRotation, rot, dt * RotationSpeed * 180.0f);
    // The body turns at a quarter of the rate of _refRotation: at RotationSpeed 1 a quarter turn
    // takes 2 seconds.
    TurnTo(Quaternion::RotateTowards(transform().rotation(), _refRotation, RotationSpeed * 45.0f * dt));
}

void TankUnit::CalculatePosition() {
    if (Speed <= 0.0f) return;
    PlaceAt(SpringStep(transform().position(), _currentWaypoint, _vposition, Speed, engine::Time::deltaTime()));
}

// PhysicsMove calls this, so a tank on that path turns but does not travel.
void TankUnit::CalculatePosition(Vector3) {}
