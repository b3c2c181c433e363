/*
 * Moves transforms a small step per frame towards a goal pose. The Easing functions supply the
 * steps, and StepBy picks one of three interpolators for the follower and for the bobbing prop.
 * The curve component samples a quadratic curve between two objects and moves its middle control
 * point, while the tilting component feeds an agent's velocity to RotationPull. Velocities are
 * kept per instance and passed back in on the next frame; resetting them between steps would cost
 * the springs their momentum.
 */
#include "presentation/visual/MotionHelpers.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Spring.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

namespace {

Vector4 AsVector(const Quaternion& q) { return Vector4(q.x, q.y, q.z, q.w); }
Quaternion AsRotation(const Vector4& v) { return Quaternion(v.x, v.y, v.z, v.w).normalized(); }

// The per-frame share of a pull tuned at 60 frames a second.
float FrameShare(float dt) { return dt / Easing::TunedFrame; }

// The sign of `target` that lies nearer `current`: both stand for the same turn, and pulling
// a 4-vector towards the far one would swing the long way round through zero.
Quaternion Nearer(const Quaternion& current, const Quaternion& target) {
    return Quaternion::Dot(current, target) < 0.0f ? Quaternion(-target.x, -target.y, -target.z, -target.w) : target;
}

// The rotation pull: the first three components of the velocity decay and are held to
// maxLength (maxLength <= 0: not held), the fourth is dropped, then the pull.
Quaternion RotationPull(const Quaternion& current, const Quaternion& target, float decay, float pull, Vector4& velocity,
                        float maxLength, float dt) {
    Vector3 v3 = Easing::Exponential(Vector3(velocity.x, velocity.y, velocity.z), Vector3::zero, decay, dt);
    // The clamp works on the carried velocity only; the pull added below may take it past
    // maxLength for this step.
    if (maxLength > 0.0f) v3 = Vector3::ClampMagnitude(v3, maxLength);
    velocity = Vector4(v3.x, v3.y, v3.z, 0.0f);
    const Vector4 c = AsVector(current);
    // At 30 frames a second FrameShare is 2 and at 120 it is 0.5, so the velocity gained per
    // second is the same.
    velocity += (AsVector(Nearer(current, target)) - c) * (pull * FrameShare(dt));
    return AsRotation(c + velocity * dt);
}

}  // namespace

namespace Easing {

// The exponential makes the result independent of the step count: two steps of dt / 2 towards a
// fixed target land where one of dt does. With omega 5 and dt 1/60 the factor is about 0.92, so 8%
// of the gap closes.
Vector3 Exponential(const Vector3& current, const Vector3& target, float omega, float dt) {
    return target + (current - target) * std::exp(-omega * dt);
}

Vector4 Exponential(const Vector4& current, const Vector4& target, float omega, float dt) {
    return target + (current - target) * std::exp(-omega * dt);
}

Quaternion Exponential(const Quaternion& current, const Quaternion& target, float omega, float dt) {
    if (current == target) return target;
    return Quaternion::LerpUnclamped(target, current, std::exp(-omega * dt)).normalized();
}

Vector3 Pull(const Vector3& current, const Vector3& target, float speed, Vector3& velocity, float maxLength, float dt) {
    // Speed sets both the damping and the pull: at speed 5 the velocity decays at rate 3.5 and
    // gains 0.5 times the gap per 1/60 s.
    velocity = Exponential(velocity, Vector3::zero, speed * 0.5f + 1.0f, dt);
    velocity = Vector3::ClampMagnitude(velocity, maxLength);
    velocity += (target - current) * (speed * 0.1f * FrameShare(dt));
    return current + velocity * dt;
}

Quaternion Pull(const Quaternion& current, const Quaternion& target, float speed, Vector4& velocity, float maxLength,
                float dt) {
    return RotationPull(current, target, speed * 4.0f * 0.5f + 1.0f, speed * 4.0f * 0.1f, velocity, maxLength, dt);
}

}  // namespace Easing

namespace {

// One step towards a goal by the chosen interpolator.
template <class T, class V>
T StepBy(SmoothMoveToWithChangeSize::Interpolator interpolator, const T& current, const T& goal, float speed,
         V& velocity, float maxLength, float dt) {
    using I = SmoothMoveToWithChangeSize::Interpolator;
    // Only the two spring modes use the velocity; Exponential leaves it untouched. maxLength
    // matters to the Spring mode alone, since the other two take no limit.
    switch (interpolator) {
        case I::Exponential: return Easing::Exponential(current, goal, speed, dt);
        case I::Spring: return Easing::Pull(current, goal, speed, velocity, maxLength, dt);
        case I::DampedSpring: return engine::Spring::Step(current, goal, velocity, speed, dt);
    }
    return current;
}

}  // namespace

// ---------------------------------------------------------------- SmoothMoveToWithChangeSize

void SmoothMoveToWithChangeSize::SetNewMovement(const Vector3& newPosition, const Quaternion& newRotation) {
    // Only stores the goal, and Update walks there. A live follow target replaces the position,
    // and the turn only when _withRotate is set.
    _newPosition = newPosition;
    _newRotation = newRotation;
}

void SmoothMoveToWithChangeSize::SetNewMovement(const Vector3& newPosition, const Quaternion& newRotation,
                                                const Vector3& newSize) {
    SetNewMovement(newPosition, newRotation);
    _newSize = newSize;
}

void SmoothMoveToWithChangeSize::SetFollowTarget(engine::Transform* target) {
    _newTarget = target ? &target->gameObject() : nullptr;
    // -1 asks Update to measure the starting distance again for the new target.
    _distance = -1.0f;
}

void SmoothMoveToWithChangeSize::Start() {
    if (!_useFading) return;
    engine::Renderer* renderer = GetComponent<engine::Renderer>();
    if (!renderer || !renderer->sharedMaterial()) return;
    // A private copy, so that fading this object does not change the alpha of others that share
    // the material. SmoothMovement tests _mat and not the flag, so without this copy nothing
    // fades.
    _mat = std::make_shared<engine::Material>(*renderer->sharedMaterial());
    renderer->SetSharedMaterial(_mat);
}

void SmoothMoveToWithChangeSize::Update() {
    const float dt = engine::Time::deltaTime();
    if (_addSpeedWhileMove) {
        _moveSpeed += 5.0f * dt;
        _rotateSpeed += 5.0f * dt;
        _changeSizeSpeed += 5.0f * dt;
    }
    engine::GameObject* target = _newTarget.Get();
    engine::Transform* targetTransform = target ? &target->transform() : nullptr;
    SmoothMovement(_newPosition, _newRotation, _newSize, _secondSize, _moveSpeed, _rotateSpeed, _changeSizeSpeed,
                   targetTransform, _withRotate, _withChangeSize, _middleDistancePoint, _useFading);
    // Measured after the step, so the full distance is the gap left once the first frame has
    // moved. The exact comparison works because -1 is assigned, not computed.
    if (_distance == -1.0f) {
        const Vector3 goal = targetTransform ? targetTransform->position() : _newPosition;
        _distance = Vector3::Distance(transform().position(), goal);
    }
}

void SmoothMoveToWithChangeSize::SmoothMovement(Vector3 newPosition, Quaternion newRotation, Vector3 newSize,
                                                const Vector3& secondSize, float moveSpeed, float rotateSpeed,
                                                float sizeSpeed, engine::Transform* newTarget, bool withRotation,
                                                bool withChangeScale, float middleDistancePoint, bool /*useFading*/) {
    if (newTarget) {
        newPosition = newTarget->position();
        if (withRotation) newRotation = newTarget->rotation();
        if (withChangeScale) newSize = newTarget->localScale();
    }
    engine::Transform& t = transform();
    // A start already at the goal has nothing left to cover (not 0 / 0).
    const float left = Vector3::Distance(t.position(), newPosition);
    const float r = _distance == 0.0f ? 0.0f : left / _distance;
    if (_mat) {
        engine::Color c = _mat->color();
        // With a _distance of 8 and middleDistancePoint 0.3, a gap of 4 gives r 0.5 and alpha 0.5;
        // a gap of 2 gives 0.25, which is below the limit, and alpha jumps to 1.
        c.a = r < middleDistancePoint ? 1.0f : r;
        _mat->SetColor(c);
    }
    const Vector3 sizeGoal = (r < middleDistancePoint && _withSecondSize) ? secondSize : newSize;
    const float dt = engine::Time::deltaTime();
    const float maxLength = _additiveMagnitudeToSpeed;

    // A speed of 0 or less switches that channel off and leaves its part of the transform alone.
    if (moveSpeed > 0.0f)
        t.SetPosition(
            StepBy(_interpolator, t.position(), newPosition, moveSpeed, _vposition, maxLength + moveSpeed, dt));
    if (rotateSpeed > 0.0f)
        t.SetRotation(
            StepBy(_interpolator, t.rotation(), newRotation, rotateSpeed, _vrotation, maxLength + rotateSpeed, dt));
    if (sizeSpeed <= 0.0f) return;
    t.SetLocalScale(StepBy(_interpolator, t.localScale(), sizeGoal, sizeSpeed, _vsize, maxLength + sizeSpeed, dt));
}

// ---------------------------------------------------------------- SmoothPingPong

void SmoothPingPong::Start() {
    // The height offset enters the base position here, so it has to be set before Start.
    _startPos = transform().position() + Vector3(0.0f, _additiveHeightY, 0.0f);
    _startEulerAngles = transform().eulerAngles();
    _positionGoal = _startPos;
}

void SmoothPingPong::Update() {
    const float dt = engine::Time::deltaTime();
    _time += dt;
    const float t = _useGlobalTime ? engine::Time::time() : _time;
    // PingPong runs from 0 to 1 and back. With speed 2 and range 0.25, t = 0.75 gives 1.5, folded
    // to 0.5, so the goal is 0.125 above the base; one full bob takes 1 s.
    _positionGoal = _startPos + Vector3(0.0f, _rangeMoveY, 0.0f) * engine::Mathf::PingPong(t * _speedMoveY, 1.0f);
    _startEulerAngles.y += _rotateSpeed * FrameShare(dt);
    const Quaternion rotationGoal = Quaternion::Euler(_startEulerAngles);
    // Without smoothing the goals above still advance for PositionGoal and StartEulerAngles, but
    // the transform is not moved.
    if (_smooth <= 0.0f) return;

    engine::Transform& tr = transform();
    const float maxLength = _smooth + _additiveMagnitudeToSpeed;
    tr.SetPosition(StepBy(_interpolator, tr.position(), _positionGoal, _smooth, _vposition, maxLength, dt));
    tr.SetRotation(StepBy(_interpolator, tr.rotation(), rotationGoal, _smooth, _vrotation, maxLength, dt));
}

// ---------------------------------------------------------------- Bezier

Vector3 Bezier::CalculateQuadraticBezierPoint(float t, const Vector3& start, const Vector3& middle,
                                              const Vector3& end) {
    // The weights add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25, so the middle point
    // attracts the curve without lying on it.
    const float u = 1.0f - t;
    return start * (u * u) + middle * (2.0f * u * t) + end * (t * t);
}

void Bezier::Start() {
    engine::GameObject* middle = engine::GameObject::Create("MiddlePoint");
    middle->transform().SetParent(&transform(), false);
    _middlePoint = middle;
    _lineRenderer = GetComponent<engine::LineRenderer>();
    _positions.assign(static_cast<std::size_t>(std::max(_pointsCount, 0)), Vector3::zero);
    if (engine::LineRenderer* line = _lineRenderer.Get()) line->SetPositionCount(_pointsCount);
    DrawQuadraticCurve();
}

void Bezier::DrawQuadraticCurve() {
    engine::GameObject* start = _startPoint.Get();
    engine::GameObject* end = _endPoint.Get();
    engine::GameObject* middle = _middlePoint.Get();
    if (!start || !end || !middle) return;
    const std::size_t n = _positions.size();
    for (std::size_t i = 0; i < n; ++i) {
        // One point has no span to divide: it stands at the start.
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        _positions[i] = CalculateQuadraticBezierPoint(t, start->transform().position(), middle->transform().position(),
                                                      end->transform().position());
    }
    if (engine::LineRenderer* line = _lineRenderer.Get()) line->SetPositions(_positions);
}

void Bezier::PlaceMiddlePoint(float dt) {
    engine::GameObject* start = _startPoint.Get();
    engine::GameObject* end = _endPoint.Get();
    engine::GameObject* middle = _middlePoint.Get();
    if (!start || !end || !middle) return;
    const Vector3 a = start->transform().position();
    const Vector3 b = end->transform().position();
    const Vector3 mid = (a + b) * 0.5f;
    switch (_curveType) {
        case CurveType::StaticSimple:
            // A quarter turn of the chord's direction puts the middle point _radius to the side of
            // ends at equal height; the curve then bulges by half of _radius.
            middle->transform().SetPosition(mid + Quaternion::AngleAxis(-90.0f, Vector3::up) * (a - b).normalized() *
                                                      _radius);
            break;
        case CurveType::StaticOverwatch:
            middle->transform().SetPosition(a + start->transform().forward() * _radius);
            break;
        case CurveType::DynamicCircle:
            // _waveSpeed is the seconds one circle takes: 2 gives pi radians per second. A change
            // takes effect on the next frame, and because _angle is accumulated the point does not
            // jump.
            _speed = 2.0f * engine::Mathf::PI / _waveSpeed;
            _angle += _speed * dt;
            middle->transform().SetPosition(mid +
                                            Vector3(std::cos(_angle) * _radius, 0.0f, std::sin(_angle) * _radius));
            break;
        case CurveType::StaticFacing: break;
    }
}

void Bezier::Update() {
    // The line uses the middle point as the previous frame left it, since PlaceMiddlePoint runs
    // after.
    if (_updateLine) DrawQuadraticCurve();
    PlaceMiddlePoint(engine::Time::deltaTime());
}

// ---------------------------------------------------------------- DelayAnimationByAgentVelocity

void DelayAnimationByAgentVelocity::Start() { _startRotation = transform().localRotation(); }

void DelayAnimationByAgentVelocity::Update() {
    const engine::NavMeshAgent* agent = Agent.Get();
    if (!agent) return;
    // Taken in the agent's own axes, so that the tilt depends on motion relative to its facing and
    // not on the world direction.
    const Vector3 v = agent->transform().InverseTransformDirection(agent->velocity());
    // At Range 5 a forward speed of 3 turns the goal 15 degrees about x, and a sideways speed of 3
    // turns it 15 degrees about y. A standing agent gives back the start rotation.
    const Quaternion goal = _startRotation * Quaternion::Euler(v.z * Range, v.x * Range, 0.0f);
    // A maxLength of 0 switches the clamp off; with Smooth 5 the decay is 3.5 and the pull 0.25.
    transform().SetLocalRotation(RotationPull(transform().localRotation(), goal, Smooth * 0.5f + 1.0f, Smooth * 0.05f,
                                              _vrotation, 0.0f, engine::Time::deltaTime()));
}
