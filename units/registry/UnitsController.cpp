/*
 * Keeps the match's units in owner lists and derives the target and participant lists from them.
 * Filing, vehicle swaps and deaths edit the owner lists directly, while the per-frame update
 * notices those edits by comparing list sizes and rebuilds the derived lists from scratch. The
 * same update refreshes the unit counter and the low-health screen, which follows the active unit
 * set by the filing and vehicle calls.
 */
#include "units/registry/UnitsController.h"

#include <algorithm>
#include <string>

#include "units/hooks/UnitHooks.h"
#include "units/kinds/UnitBase.h"

namespace {

// The list a driver of this owner class is swapped for its vehicle in; none for Null.
UnitsController::UnitList* SwapList(UnitsController& registry, UnitOwner owner) {
    switch (owner) {
        case UnitOwner::Player: return &registry.PlayerUnits;
        case UnitOwner::Enemy: return &registry.EnemyUnits;
        case UnitOwner::Bot: return &registry.BotUnits;
        case UnitOwner::Null: break;
    }
    return nullptr;
}

}  // namespace

// Nothing checks for an existing entry, so filing a unit twice lists it twice; call Unfile first
// when its owner class changes.
void UnitsController::File(UnitBase& unit, UnitOwner owner) {
    switch (owner) {
        case UnitOwner::Player:
            Add(PlayerUnits, &unit);
            SetActiveUnit(&unit);
            return;
        case UnitOwner::Enemy: Add(EnemyUnits, &unit); return;
        case UnitOwner::Bot:
            Add(EnemyUnits, &unit);
            Add(BotUnits, &unit);
            return;
        case UnitOwner::Null: return;
    }
}

void UnitsController::Unfile(const UnitBase& unit) {
    // Remove erases one entry per call, so it repeats until it returns false, which also clears
    // duplicates.
    for (UnitList* list : {&PlayerUnits, &EnemyUnits, &FlyUnits, &BotUnits})
        while (Remove(*list, &unit)) {
        }
    if (ActiveUnit() == &unit) SetActiveUnit(nullptr);
}

// The owner passed here should match the driver's IsPlayer() value, because ExitVehicle picks the
// list to swap back from that value.
void UnitsController::EnterVehicle(UnitBase& vehicle, const UnitBase& driver, UnitOwner owner) {
    if (UnitList* list = SwapList(*this, owner)) {
        Add(*list, &vehicle);
        Remove(*list, &driver);
    }
    if (owner == UnitOwner::Player) SetActiveUnit(&vehicle);
    Add(FlyUnits, &vehicle);
}

void UnitsController::ExitVehicle(const UnitBase& vehicle, UnitBase& driver) {
    if (driver.IsPlayer() == UnitOwner::Player) SetActiveUnit(&driver);
    if (UnitList* list = SwapList(*this, driver.IsPlayer())) {
        Add(*list, &driver);
        Remove(*list, &vehicle);
    }
    Remove(FlyUnits, &vehicle);
}

bool UnitsController::RemoveDead(const UnitBase& unit, UnitOwner owner) {
    if (owner == UnitOwner::Player) {
        Remove(PlayerUnits, &unit);
        return false;
    }
    if (owner != UnitOwner::Enemy && owner != UnitOwner::Bot) return false;
    Remove(EnemyUnits, &unit);
    Remove(BotUnits, &unit);
    // Tests the whole list, so it is also true when the unit was not listed and no enemy was left
    // anyway.
    return EnemyUnits.empty();
}

void UnitsController::Add(UnitList& list, UnitBase* unit) { list.emplace_back(unit); }

bool UnitsController::Remove(UnitList& list, const UnitBase* unit) {
    auto it = std::find_if(list.begin(), list.end(), [&](const engine::Ref<UnitBase>& r) { return r.Get() == unit; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool UnitsController::Contains(const UnitList& list, const UnitBase* unit) {
    return std::any_of(list.begin(), list.end(), [&](const engine::Ref<UnitBase>& r) { return r.Get() == unit; });
}

void UnitsController::SpawnUnit() {
    UnitHooks& hooks = UnitHooks::Current();
    // The spawn points only gate the call; the position comes from PlayerSpawnPoint.
    if (!SpawnPlayerPoints.empty() && hooks.SpawnPlayerUnit) hooks.SpawnPlayerUnit(PlayerSpawnPoint);
}

void UnitsController::Update() {
    // With one player, two enemies and no vehicle the sum is 3; when the player enters a vehicle,
    // PlayerUnits stays at 1 and FlyUnits grows to 1, so 4 differs from 3 and the lists are
    // rebuilt.
    if (PlayerUnits.size() + EnemyUnits.size() + FlyUnits.size() != UnitsToTargets.size()) {
        LocalUnits.clear();
        LocalUnits.insert(LocalUnits.end(), PlayerUnits.begin(), PlayerUnits.end());
        LocalUnits.insert(LocalUnits.end(), EnemyUnits.begin(), EnemyUnits.end());
        LocalUnits.insert(LocalUnits.end(), FlyUnits.begin(), FlyUnits.end());
        UnitsToTargets = LocalUnits;
    }
    if (PlayerUnits.size() + EnemyUnits.size() != LocalUnitsForCount.size()) {
        LocalUnitsForCount = PlayerUnits;
        LocalUnitsForCount.insert(LocalUnitsForCount.end(), EnemyUnits.begin(), EnemyUnits.end());
    }
    if (TextLabel* text = EnemysCountText.Get()) text->SetText("Units: " + std::to_string(EnemyUnits.size()));

    UnitBase* active = ActiveUnit();
    IUnitHealth* health = active ? active->Health() : nullptr;
    if (!health) return;
    const std::optional<bool> finished = UnitHooks::Current().EndGameFinished();
    // The comparison is strict: with a maximum of 100 the screen shows below 10, not at 10. An
    // empty end-game result counts as not wanted.
    const bool wanted = health->CurrentHealth() < health->MaxHealth() / 10.0f && finished && !*finished;
    if (engine::GameObject* red = RedScreen.Get(); red && red->activeSelf() != wanted) red->SetActive(wanted);
}
