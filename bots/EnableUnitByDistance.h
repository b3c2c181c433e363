#pragma once
// Puts a unit to sleep while it is far from the local player's body and wakes it when the
// player comes near, with a gap between the two distances so a unit at the border does not
// flicker; every 3 s a sleeping unit is moved to a random point ahead of the player. It acts
// only once a scene or template binding has set Unit, Agent and AiBrain.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class UnitBase;
class AIBrain;
namespace engine {
class NavMeshAgent;
class Transform;
}  // namespace engine

class EnableUnitByDistance : public engine::Component {
public:
    static constexpr float SleepBeyond = 20.0f;
    static constexpr float WakeWithin = 16.0f;
    static constexpr float RelocationPeriod = 3.0f;

    std::vector<engine::Ref<engine::GameObject>> Obj;
    engine::Ref<engine::GameObject> RotatedDir;

    UnitBase* Unit() const { return _unit.Get(); }
    void SetUnit(UnitBase* unit) { _unit = unit; }
    engine::NavMeshAgent* Agent() const { return _agent.Get(); }
    void SetAgent(engine::NavMeshAgent* agent) { _agent = agent; }
    AIBrain* AiBrain() const { return _aiBrain.Get(); }
    void SetAiBrain(AIBrain* brain) { _aiBrain = brain; }
    bool Enabled() const { return _enabled; }
    bool DisableVar() const { return true; }

    void FixedUpdate() override;

private:
    engine::Ref<UnitBase> _unit;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::Ref<AIBrain> _aiBrain;
    float _timer = RelocationPeriod;
    bool _enabled = true;
};
