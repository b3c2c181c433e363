/*
 * Lookups that lead from a touching collider to its unit and on to that unit's health and module
 * parts; the casts give null when the part is missing or of another type.
 */
#include "match/LootUnits.h"

#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"

namespace LootUnits {

UnitBase* UnitOf(engine::Collider& collider) {
    if (auto* unit = collider.gameObject().GetComponentInParent<UnitBase>(true)) return unit;
    engine::Rigidbody* body = collider.attachedRigidbody();
    return body ? body->gameObject().GetComponent<UnitBase>() : nullptr;
}

HealthBase* HealthOf(const UnitBase& unit) { return dynamic_cast<HealthBase*>(unit.Health()); }

Modules::Core::ModuleController* SlotOf(const UnitBase& unit) {
    return dynamic_cast<Modules::Core::ModuleController*>(unit.ModuleController.component());
}

// A unit without a HealthBase counts as present, since it has no health to judge by.
bool IsGone(const UnitBase* unit) {
    if (!unit) return true;
    const HealthBase* health = HealthOf(*unit);
    return health && (health->IsDead || health->CurrentHealth() <= 0.0f);
}

void Gauge::Add(HealthBase& h, float amount) const {
    (h.*Set)(engine::Mathf::Clamp((h.*Current)() + amount, 0.0f, (h.*Max)()));
}

}  // namespace LootUnits
