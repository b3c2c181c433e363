#pragma once
// The opening fall: the player's character falls past the camera along a curved path through
// the camera's knot objects; once it has left the view, a parachute is created above the world
// landing marker and opened.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Spline.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {
class Animator;
}

enum class FallState : int { FallingInCenter = 0, FloatingInAir = 1, FallingAway = 2 };

struct BezierCurve {
    engine::Vector3 StartPoint;
    engine::Vector3 FirstControlPoint;
    engine::Vector3 SecondControlPoint;
    engine::Vector3 EndPoint;

    BezierCurve(const engine::Vector3& start, const engine::Vector3& first, const engine::Vector3& second,
                const engine::Vector3& end)
        : StartPoint(start), FirstControlPoint(first), SecondControlPoint(second), EndPoint(end) {}
};

// On the falling character's renderer: runs its action, once, when the renderer has left the
// view of every camera (not while the application quits).
class Invisble : public engine::Component, public engine::VisibilityListener {
public:
    std::function<void()> action;
    bool exitting = false;

    void OnBecameInvisible() override;
    void OnApplicationQuit() override { exitting = true; }
};

class CharacterFallAnimation : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    float MoveSpeed = 1.0f;
    float RotationSpeed = 1.0f;
    float ScaleSpeed = 1.0f;
    engine::Vector3 targetPos;
    engine::Quaternion targetRotation = engine::Quaternion::identity;
    float targetScale = 0.0f;
    FallState animationState = FallState::FallingInCenter;
    // The parachute template.
    const engine::Template* ParachuteCharacter = nullptr;
    std::vector<BezierCurve> curves;
    engine::BezierPath path;
    // The path's knots, in order.
    std::vector<engine::Ref<engine::GameObject>> CurvePoints;

    float Time() const { return _time; }
    bool Animating() const { return _animate; }

    void StartAnimation();
    // Creates the parachute above the world landing marker and removes the fall.
    void SpawnUnit();

    // Curve floor(t) at t - floor(t); t below 0 or above the curve count reads as 0.
    engine::Vector3 GetPointFromBezierCurves(float t) const;
    static engine::Vector3 CalculateCubicBezierPoint(float t, const engine::Vector3& p0, const engine::Vector3& p1,
                                                     const engine::Vector3& p2, const engine::Vector3& p3);
    static engine::Vector3 CalculateQuadraticBezierPoint(float t, const engine::Vector3& p0, const engine::Vector3& p1,
                                                         const engine::Vector3& p2);
    static float PingPong(float aValue, float aMin, float aMax);

protected:
    void Start() override;
    void Update() override;

private:
    void RebuildPath();
    engine::Task Fall();

    float _time = 0.0f;
    bool _animate = false;
};
