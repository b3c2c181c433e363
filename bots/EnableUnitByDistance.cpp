/*
 * Keeps one awake flag from the distance to the active unit and applies it to the listed objects,
 * the unit and its agent. Each physics step updates the flag first, so the relocation that follows
 * acts on the current state. Relocation runs on a timer and moves only sleeping units.
 */
#include "bots/EnableUnitByDistance.h"

#include "bots/AIBrain.h"
#include "bots/BotRandom.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "foundation/GameControllers.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Vector3;

void EnableUnitByDistance::FixedUpdate() {
    if (!_unit || !_agent || !_aiBrain || Obj.empty()) return;
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    UnitBase* active = registry ? registry->ActiveUnit() : nullptr;
    if (!active) return;
    const float d = Vector3::Distance(active->transform().position(), transform().position());
    // Between the two limits the flag keeps its value: at 18 m an awake unit stays awake and a
    // sleeping one stays asleep.
    if (_enabled && d > SleepBeyond) _enabled = false;
    if (!_enabled && d < WakeWithin) _enabled = true;
    for (const auto& object : Obj)
        if (object && object->activeSelf() != _enabled) object->SetActive(_enabled);
    if (_unit->enabled() != _enabled) _unit->SetEnabled(_enabled);
    if (_agent->enabled() != _enabled) _agent->SetEnabled(_enabled);
    // The timer also runs while awake, so a unit that has just fallen asleep may be moved in under
    // a full period.
    if (_timer > 0.0f) {
        _timer -= engine::Time::fixedDeltaTime();
        return;
    }
    _timer = RelocationPeriod;
    if (_enabled) return;
    if (&active->gameObject() == &gameObject() || registry->ActiveUnitsToTargets.size() > 3 || !RotatedDir) return;
    IBotRandom& random = BotRandom::Current();
    // Whole metres, 12 to 15 ahead and -10 to 9 sideways.
    const float f = static_cast<float>(random.Range(12, 16));
    const float s = static_cast<float>(random.Range(-10, 10));
    const engine::Transform& frame = RotatedDir->transform();
    const Vector3 to = active->transform().position() + frame.forward() * f + frame.right() * s;
    transform().SetPosition(to);
    if (_agent->isOnNavMesh()) _agent->Warp(to);
}
