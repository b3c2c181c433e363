#pragma once
// A rocket on a prop: when the prop breaks it detaches, dips, ignites and climbs away, and
// is removed a few seconds later. The prop breaks as usual.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "match/destruction/IDestructWithAction.h"

namespace engine {
class ParticleSystem;
}

class RocketAction : public engine::Component, public IDestructWithAction {
public:
    // Angular frequency of the flight spring.
    float Speed = 5.0f;
    // Exhaust, launch smoke ring and ignition.
    engine::Ref<engine::ParticleSystem> Particles;
    engine::Ref<engine::ParticleSystem> SmokeCircle;
    engine::Ref<engine::ParticleSystem> OnStart;

    bool DoAction() override;

    bool IsFlying() const { return _fly; }
    engine::Vector3 Destination() const { return _dst; }

protected:
    void Update() override;

private:
    engine::Task Flight();
    engine::Task Lifetime();

    bool _fly = false;
    bool _gainSpeed = false;
    engine::Vector3 _dst;
    engine::Vector3 _vel;
    float _speedVel = 0.0f;
};
