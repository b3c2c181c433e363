#pragma once
// The aim lines of a weapon: while it fires each line reaches MaxFireDistance along the
// weapon's forward axis (the second set AdditiveDistance further), otherwise it collapses.
// The lines work in their local space; the module sets IsFiring.
#include <vector>

#include "engine/core/Component.h"
#include "units/hooks/CombatHooks.h"

namespace engine {
class LineRenderer;
class ParticleSystem;
}  // namespace engine

class Line : public engine::Component, public IAimLine {
public:
    std::vector<engine::Ref<engine::LineRenderer>> Lines;
    std::vector<engine::Ref<engine::LineRenderer>> LinesWithAdditiveLength;
    float AdditiveDistance = 0.1f;
    engine::Ref<engine::ParticleSystem> PreparingEffect;  // not used

    bool IsFiring() const override { return _isFiring; }
    void SetIsFiring(bool firing) override { _isFiring = firing; }
    float MaxFireDistance() const { return _maxFireDistance; }
    void SetMaxFireDistance(float distance) { _maxFireDistance = distance; }

protected:
    void Update() override;

private:
    bool _isFiring = false;
    float _maxFireDistance = 5.0f;
};
