/*
 * Drives the falling figure along a spline and swaps it for a parachuting character. Start poses
 * the figure and hooks SpawnUnit onto a child's invisibility callback; until StartAnimation is
 * called, Update only pins the figure to the start of the path. After that the path time advances
 * each frame, driving position, shrinking and the switch to the fast-fall trigger. When the
 * callback fires, SpawnUnit creates the parachute template near the landing marker and destroys
 * this object.
 */
#include "match/CharacterFallAnimation.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "match/LandingHooks.h"
#include "match/MapPlaceSelection.h"
#include "match/Parachute.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kFallFastAt = 0.59f;
constexpr float kShrinkFrom = 0.5f;
constexpr float kShrinkPerSecond = 60.0f;
constexpr float kParachuteHeight = 4.9f;
constexpr float kParachuteAside = 1.3f;
}  // namespace

void Invisble::OnBecameInvisible() {
    if (exitting || !action) return;
    // The action is moved out and cleared before it runs, so it fires at most once per assignment,
    // and the call does not depend on a member that the action may replace.
    std::function<void()> run = std::move(action);
    action = nullptr;
    run();
}

void CharacterFallAnimation::Start() {
    animator = gameObject().GetComponentInChildren<engine::Animator>(true);
    targetScale = 90.0f;
    animationState = FallState::FallingInCenter;
    targetRotation = Quaternion::Euler(-32.0f, 0.0f, 0.0f);
    if (Invisble* invisible = gameObject().GetComponentInChildren<Invisble>(true)) {
        engine::Ref<CharacterFallAnimation> self(this);
        // An action already set on the child is kept and runs first. The reference is tested again
        // after it, since this object may be gone by then.
        std::function<void()> before = std::move(invisible->action);
        invisible->action = [self, before] {
            if (before) before();
            if (self) self->SpawnUnit();
        };
    }
    RebuildPath();
}

void CharacterFallAnimation::RebuildPath() {
    std::vector<Vector3> knots;
    knots.reserve(CurvePoints.size());
    // Empty entries are skipped, so the path can have fewer knots than there are curve points.
    for (const auto& point : CurvePoints)
        if (point) knots.push_back(point->transform().position());
    path.SetKnots(std::move(knots));
}

void CharacterFallAnimation::StartAnimation() {
    _animate = true;
    LandingHooks& hooks = LandingHooks::Current();
    if (hooks.SetCameraZoomIn) hooks.SetCameraZoomIn(true);
    StartCoroutine(Fall());
}

engine::Task CharacterFallAnimation::Fall() {
    ScaleSpeed = 1.0f;
    animationState = FallState::FallingAway;
    // Only Update advances _time, and only in the FallingAway state, so that state must be set
    // before this wait can end.
    auto fast = [this] { return _time > kFallFastAt; };
    co_await engine::WaitUntil(fast);
    if (engine::Animator* a = animator.Get()) a->SetTrigger("FallFast");
}

void CharacterFallAnimation::Update() {
    // The knots move with the camera.
    RebuildPath();
    engine::Transform& t = transform();
    if (!path.knots().empty()) t.SetPosition(path.Evaluate(0.0f));
    if (!_animate) return;
    const float dt = engine::Time::deltaTime();
    // The scale closes a fraction of the remaining gap each frame: with ScaleSpeed 1 and a 0.02 s
    // frame, 2% of it. It therefore trails targetScale instead of matching it.
    t.SetLocalScale(Vector3::Lerp(t.localScale(), Vector3::one * targetScale, dt * ScaleSpeed));
    t.SetLocalRotation(Quaternion::Lerp(t.localRotation(), targetRotation, dt * RotationSpeed));
    if (animationState == FallState::FallingAway) {
        targetPos = path.Evaluate(_time);
        _time += dt * MoveSpeed;
        // Tested against the time just advanced. From the starting 90, half a second of shrinking
        // brings the target to 60.
        if (_time > kShrinkFrom) targetScale -= kShrinkPerSecond * dt;
        targetRotation = Quaternion::Euler(-50.0f, 0.0f, 0.0f);
    }
    t.SetPosition(targetPos);
}

void CharacterFallAnimation::SpawnUnit() {
    MapPlaceSelection* selection = MapPlaceSelection::Instance();
    engine::GameObject* cube = selection ? selection->TestCube.Get() : nullptr;
    if (!cube || !ParachuteCharacter) {
        engine::Log::Error("CharacterFallAnimation: no landing marker or parachute template");
        return;
    }
    const Vector3 marker = cube->transform().position();
    // The offset is normalized in three dimensions and loses its height in the next line, so the
    // sideways shift is at most 1.3. A direction of (0.6, 0.8, 0) shifts by 0.78.
    const Vector3 away = (path.Evaluate(1.0f) - marker).normalized() * kParachuteAside;
    const Vector3 at = marker + Vector3(0.0f, kParachuteHeight, 0.0f) + Vector3(away.x, 0.0f, away.z);
    engine::GameObject* created = engine::Instantiate(*ParachuteCharacter, at, Quaternion::identity);
    if (Parachute* parachute = created ? created->GetComponentInChildren<Parachute>(true) : nullptr)
        parachute->AnimateParachute();
    engine::Object::Destroy(&gameObject());
}

Vector3 CharacterFallAnimation::GetPointFromBezierCurves(float t) const {
    if (curves.empty()) return Vector3::zero;
    // The whole part of t picks the curve and the fraction the place on it. With three curves,
    // 1.25 is a quarter along the second, 3 is the end of the third, and 3.1 falls back to the
    // very start.
    if (t < 0.0f || t > static_cast<float>(curves.size())) t = 0.0f;
    auto index = static_cast<std::size_t>(std::floor(t));
    // t equal to the count lies at the end of the last curve.
    float local = t - std::floor(t);
    if (index >= curves.size()) {
        index = curves.size() - 1;
        local = 1.0f;
    }
    const BezierCurve& c = curves[index];
    return CalculateCubicBezierPoint(local, c.StartPoint, c.FirstControlPoint, c.SecondControlPoint, c.EndPoint);
}

Vector3 CharacterFallAnimation::CalculateCubicBezierPoint(float t, const Vector3& p0, const Vector3& p1,
                                                          const Vector3& p2, const Vector3& p3) {
    return engine::Spline::CubicBezier(p0, p1, p2, p3, t);
}

Vector3 CharacterFallAnimation::CalculateQuadraticBezierPoint(float t, const Vector3& p0, const Vector3& p1,
                                                              const Vector3& p2) {
    // The three weights sum to one; at t = 0.5 they are 0.25, 0.5 and 0.25.
    const float u = 1.0f - t;
    return p0 * (u * u) + p1 * (2.0f * u * t) + p2 * (t * t);
}

float CharacterFallAnimation::PingPong(float aValue, float aMin, float aMax) {
    // Bounces within the width of the range, then shifts up by aMin: for 2 to 5, a value of 4
    // folds back to 2 and returns 4.
    return engine::Mathf::PingPong(aValue, aMax - aMin) + aMin;
}
