#pragma once
// How a pickup sees the units that touch it.
#include "engine/physics/Collider.h"
#include "units/combat/HealthBase.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/CharacterUnit.h"

namespace LootUnits {

// The unit a collider belongs to (on its object, a parent, or its body's object).
UnitBase* UnitOf(engine::Collider& collider);
HealthBase* HealthOf(const UnitBase& unit);
Modules::Core::ModuleController* SlotOf(const UnitBase& unit);
// Missing, dead, or at zero health or below.
bool IsGone(const UnitBase* unit);

}  // namespace LootUnits
