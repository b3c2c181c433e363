#pragma once
// The crash of a flying vehicle: when the vehicle dies the wreck leaves the unit's object,
// falls along a curve while it spins, throws its rotor blades off with physics, sinks into
// the ground and is removed.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"

class ConstantMotion;
class HealthUnitController;
namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

class DeadUnitController : public engine::Component {
public:
    // The fixed heights the wreck falls to (ground at y = 0).
    static constexpr float LandingHeight = 0.92f;
    static constexpr float EndHeight = -2.08f;

    engine::Ref<engine::ParticleSystem> _particlesOnStartFall;
    engine::Ref<engine::ParticleSystem> _particlesOnEndFall;
    engine::Ref<ConstantMotion> _rotationController;
    std::vector<engine::Ref<ConstantMotion>> _blades;
    engine::Ref<HealthUnitController> _healthUnitController;
    float _fallRadius = 0.0f;
    // Metres per second along the curve.
    float _moveSpeed = 1.0f;
    float _hideSpeed = 1.0f;
    float _waitBeforeHide = 1.0f;
    engine::Vector3 _targetPoint;  // not used
    engine::Ref<engine::Collider> Collider;
    // The wreck; this component's own object when not set.
    engine::Ref<engine::GameObject> Wreck;

    // The curve of a fall from `position` with the three drawn offsets a, b and c (already
    // scaled by the fall radius): P0..P3, the wreck moving along P1 to P2.
    struct FallCurve {
        engine::Vector3 P0, P1, P2, P3;
        // Half the sum of the segment lengths, |P1 - P2| counted twice.
        float Length() const;
        engine::Vector3 At(float t) const;
    };
    static FallCurve CurveFrom(const engine::Vector3& position, const engine::Vector3& a, const engine::Vector3& b,
                               const engine::Vector3& c);

    bool IsFalling() const { return _falling; }
    bool HasLanded() const { return _landed; }

    // The vehicle died: the crash begins.
    void OnUnitDestroyed();

protected:
    void Awake() override;

private:
    engine::Task Fall(FallCurve curve);
    engine::Task Hide();
    void Land();

    bool _falling = false;
    bool _landed = false;
};
