#pragma once
// The per-match registry of units, reached through the match hub. Others file units into the
// owner lists (spawner, parachute, vehicle entry and exit, death); everybody else reads them.
// It never drops destroyed units by itself: their entries read absent until the death
// sequence removes them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "units/kinds/UnitTypes.h"
#include "units/visual/TextLabel.h"

class UnitBase;

class UnitsController : public engine::Component {
public:
    using UnitList = std::vector<engine::Ref<UnitBase>>;

    engine::Vector3 PlayerMoveTargetPoint() const { return _playerMoveTargetPoint; }
    void SetPlayerMoveTargetPoint(const engine::Vector3& p) { _playerMoveTargetPoint = p; }
    // The local player's current body: its character, or the vehicle it drives.
    UnitBase* ActiveUnit() const { return _activeUnit.Get(); }
    void SetActiveUnit(UnitBase* unit) { _activeUnit = unit; }
    // Never set.
    bool AllPlayerUnitsDead() const { return _allPlayerUnitsDead; }
    bool AllEnemyUnitsDead() const { return _allEnemyUnitsDead; }

    // Scene data.
    std::vector<engine::Ref<engine::GameObject>> SpawnPlayerPoints;
    engine::Ref<engine::GameObject> RedScreen;
    engine::Ref<TextLabel> EnemysCountText;
    engine::Ref<engine::GameObject> RotatedDir;

    // Every unit that can be targeted: PlayerUnits, EnemyUnits and FlyUnits, rebuilt only when
    // their total count changes (a driven vehicle is listed twice).
    UnitList UnitsToTargets;
    UnitList LocalUnits;
    // The participants: PlayerUnits then EnemyUnits, rebuilt when their count changes.
    UnitList LocalUnitsForCount;
    // Nothing fills it.
    UnitList ActiveUnitsToTargets;
    UnitList PlayerUnits;
    // Other players' units and every bot, with their vehicles while driven.
    UnitList EnemyUnits;
    // Flying vehicles that have a driver.
    UnitList FlyUnits;
    // The bots (a subset of EnemyUnits), with their vehicles while driven.
    UnitList BotUnits;
    // The landing point chosen by the player or placed at random.
    engine::Vector3 PlayerSpawnPoint;

    // Network-spawns the player's character at PlayerSpawnPoint (bound in the scene).
    void SpawnUnit();
    bool DisableIf() const { return true; }

    void Update() override;

    // Filing. A unit is filed by its owner class: the local player's unit in PlayerUnits as the
    // active unit, another player's in EnemyUnits, a bot in EnemyUnits and BotUnits; a Null unit
    // (a vehicle without driver) in none.
    void File(UnitBase& unit, UnitOwner owner);
    // Takes every entry of the unit out of every list (and clears it as the active unit).
    void Unfile(const UnitBase& unit);
    // A character got into a vehicle: the vehicle takes the driver's place in the owner list of
    // its class and joins FlyUnits; the local player's vehicle becomes the active unit.
    void EnterVehicle(UnitBase& vehicle, const UnitBase& driver, UnitOwner owner);
    // The driver got out: it takes the vehicle's place again and the vehicle leaves FlyUnits.
    void ExitVehicle(const UnitBase& vehicle, UnitBase& driver);
    // A unit died: the local player's leaves PlayerUnits, another's or a bot leaves EnemyUnits
    // and BotUnits. True when that left no enemy.
    bool RemoveDead(const UnitBase& unit, UnitOwner owner);

    static void Add(UnitList& list, UnitBase* unit);
    // Removes the first entry of the unit; false when it is not listed.
    static bool Remove(UnitList& list, const UnitBase* unit);
    static bool Contains(const UnitList& list, const UnitBase* unit);

private:
    engine::Vector3 _playerMoveTargetPoint;
    engine::Ref<UnitBase> _activeUnit;
    bool _allPlayerUnitsDead = false;
    bool _allEnemyUnitsDead = false;
};
