#include "units/registry/UnitsController.h"

#include <algorithm>
#include <string>

#include "units/hooks/UnitHooks.h"
#include "units/kinds/UnitBase.h"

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
    if (!SpawnPlayerPoints.empty() && hooks.SpawnPlayerUnit) hooks.SpawnPlayerUnit(PlayerSpawnPoint);
}

void UnitsController::Update() {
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
    const bool wanted = health->CurrentHealth() < health->MaxHealth() / 10.0f && finished && !*finished;
    if (engine::GameObject* red = RedScreen.Get(); red && red->activeSelf() != wanted) red->SetActive(wanted);
}
