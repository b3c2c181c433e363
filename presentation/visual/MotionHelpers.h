#pragma once
// Cheap motion without animation clips: moving, turning and scaling towards a goal pose (the
// skin model follows its character this way), bobbing and spinning, a quadratic curve on a
// line renderer, and a model tilted by its navigation agent's velocity.
//
// Rates given "per frame" by the art are per 1/60 s here: they are scaled by the frame time,
// so a spin or a pull looks the same at 30, 60 or 120 frames a second.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "units/hooks/VisualHooks.h"

namespace engine {
class LineRenderer;
class Material;
class NavMeshAgent;
}  // namespace engine

namespace Easing {

// The frame time that the per-frame rates were tuned for.
inline constexpr float TunedFrame = 1.0f / 60.0f;

// target + (current - target) * e^(-omega dt).
engine::Vector3 Exponential(const engine::Vector3& current, const engine::Vector3& target, float omega, float dt);
engine::Vector4 Exponential(const engine::Vector4& current, const engine::Vector4& target, float omega, float dt);
// The normalised blend from target towards current by e^(-omega dt); the target when equal.
engine::Quaternion Exponential(const engine::Quaternion& current, const engine::Quaternion& target, float omega,
                               float dt);
// The pull step: the velocity decays, is held to maxLength and is pulled towards the target.
engine::Vector3 Pull(const engine::Vector3& current, const engine::Vector3& target, float speed,
                     engine::Vector3& velocity, float maxLength, float dt);
// The same on a rotation as a 4-vector, with speed x 4 for the decay and the pull.
engine::Quaternion Pull(const engine::Quaternion& current, const engine::Quaternion& target, float speed,
                        engine::Vector4& velocity, float maxLength, float dt);

}  // namespace Easing

class SmoothMoveToWithChangeSize : public engine::Component, public ISmoothFollow {
public:
    enum class Interpolator { Exponential = 0, Spring = 1, DampedSpring = 2 };

    float _rotateSpeed = 1.0f;
    float _smooth = 5.0f;  // carried; the motion does not use it
    float _changeSizeSpeed = 5.0f;
    float _moveSpeed = 10.0f;
    float _additiveMagnitudeToSpeed = 1.0f;
    bool _addSpeedWhileMove = false;
    Interpolator _interpolator = Interpolator::DampedSpring;
    engine::Vector3 _newPosition;
    engine::Quaternion _newRotation = engine::Quaternion::identity;
    engine::Vector3 _newSize = engine::Vector3::one;
    engine::Vector3 _secondSize = engine::Vector3::one;
    engine::Ref<engine::GameObject> _newTarget;
    bool _withRotate = false;
    bool _withChangeSize = false;
    bool _withSecondSize = false;
    // A fraction of the starting distance.
    float _middleDistancePoint = 0.0f;
    bool _useFading = false;

    float Distance() const { return _distance; }
    std::shared_ptr<engine::Material> Mat() const { return _mat; }

    void SetNewMovement(const engine::Vector3& newPosition, const engine::Quaternion& newRotation);
    void SetNewMovement(const engine::Vector3& newPosition, const engine::Quaternion& newRotation,
                        const engine::Vector3& newSize);
    void SmoothMovement(engine::Vector3 newPosition, engine::Quaternion newRotation, engine::Vector3 newSize,
                        const engine::Vector3& secondSize, float moveSpeed, float rotateSpeed, float sizeSpeed,
                        engine::Transform* newTarget, bool withRotation, bool withChangeScale,
                        float middleDistancePoint, bool useFading);

    // Follows a transform: its position, and its turn and scale when those are asked for.
    void SetFollowTarget(engine::Transform* target) override;

protected:
    void Start() override;
    void Update() override;

private:
    std::shared_ptr<engine::Material> _mat;
    float _distance = -1.0f;
    engine::Vector3 _vposition, _vsize;
    engine::Vector4 _vrotation;
};

class SmoothPingPong : public engine::Component {
public:
    using Interpolator = SmoothMoveToWithChangeSize::Interpolator;

    // Degrees about the vertical axis per 1/60 s.
    float _rotateSpeed = 1.0f;
    float _smooth = 5.0f;
    float _rangeMoveY = 0.25f;
    float _speedMoveY = 2.0f;
    float _additiveHeightY = 0.0f;
    float _additiveMagnitudeToSpeed = 1.0f;
    Interpolator _interpolator = Interpolator::DampedSpring;
    bool _useGlobalTime = false;

    float AdditiveHeightY() const { return _additiveHeightY; }
    void SetAdditiveHeightY(float h) { _additiveHeightY = h; }
    // This frame's height goal and its turn goal.
    engine::Vector3 PositionGoal() const { return _positionGoal; }
    engine::Vector3 StartEulerAngles() const { return _startEulerAngles; }

protected:
    void Start() override;
    void Update() override;

private:
    float _time = 0.0f;
    engine::Vector3 _startPos;
    engine::Vector3 _startEulerAngles;
    engine::Vector3 _positionGoal;
    engine::Vector3 _vposition;
    engine::Vector4 _vrotation;
};

class Bezier : public engine::Component {
public:
    enum class CurveType { StaticSimple = 0, StaticFacing = 1, StaticOverwatch = 2, DynamicCircle = 3 };

    engine::Ref<engine::GameObject> _startPoint;
    engine::Ref<engine::GameObject> _endPoint;
    int _pointsCount = 100;
    bool _updateLine = false;
    CurveType _curveType = CurveType::StaticSimple;
    float _radius = 0.0f;
    float _waveSpeed = 2.0f;

    engine::GameObject* MiddlePoint() const { return _middlePoint.Get(); }
    const std::vector<engine::Vector3>& Positions() const { return _positions; }

    static engine::Vector3 CalculateQuadraticBezierPoint(float t, const engine::Vector3& start,
                                                         const engine::Vector3& middle, const engine::Vector3& end);
    void DrawQuadraticCurve();
    // Where the middle point stands by the curve type (StaticFacing leaves it).
    void PlaceMiddlePoint(float dt);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::GameObject> _middlePoint;
    engine::Ref<engine::LineRenderer> _lineRenderer;
    std::vector<engine::Vector3> _positions;
    float _angle = 0.0f;
    float _speed = 0.0f;
};

class DelayAnimationByAgentVelocity : public engine::Component {
public:
    float Range = 5.0f;
    float Smooth = 5.0f;
    engine::Ref<engine::NavMeshAgent> Agent;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Quaternion _startRotation = engine::Quaternion::identity;
    engine::Vector4 _vrotation;
};
