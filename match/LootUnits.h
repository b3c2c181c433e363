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

// Armour or health of a health component, as the pickups fill it.
struct Gauge {
    float (HealthBase::*Current)() const;
    float (HealthBase::*Max)() const;
    void (HealthBase::*Set)(float);

    float Missing(const HealthBase& h) const { return (h.*Max)() - (h.*Current)(); }
    // Adds `amount`, clamped to 0..maximum.
    void Add(HealthBase& h, float amount) const;
};
inline constexpr Gauge Armour{&HealthBase::CurrentArmor, &HealthBase::MaxArmor, &HealthBase::SetCurrentArmor};
inline constexpr Gauge Health{&HealthBase::CurrentHealth, &HealthBase::MaxHealth, &HealthBase::SetCurrentHealth};

}  // namespace LootUnits
