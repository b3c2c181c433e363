#pragma once
// Creates the match's units through the replication framework's network instantiation and sets
// each one up: who controls it, which registry lists hold it, its object names and tag. Units
// that other clients instantiate are set up the same way when the framework announces them.
// It also drops flying-vehicle loot from the sky for the safe zone.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "foundation/Singleton.h"
#include "units/kinds/UnitTypes.h"

class SpawnManager : public Extentions::Patterns::Singleton<SpawnManager> {
public:
    // Templates the spawner creates; the framework preloads them.
    static constexpr const char* kCharacterPlayerUnitPath = "Prefabs/Units/CharacterPlayerUnit";
    static constexpr const char* kCharacterBotUnitPath = "Prefabs/Units/CharacterBotUnit";
    static constexpr const char* kVehicleFlyPath = "Prefabs/Units/Vehicle/Vehicle_Fly";
    static constexpr const char* kVehicleFlyLootPath = "Prefabs/Loots/Vehicle_FlyLoot";

    // Editor-set; nothing reads them (the paths above are fixed).
    std::string CharacterPlayerUnit;
    std::string CharacterBotUnit;
    std::string CharacterFly;
    std::string ModuleLootPath;
    std::string SmallAmmoPath;
    std::string BigAmmoPath;
    std::string SmallHealthPath;
    std::string BigHealthPath;
    std::string SmallArmorPath;
    std::string BigArmorPath;
    std::string VehicleFlyLoot;

    // Units set up as Enemy or Bot, and as Player, so far.
    int SpawnedEnemyUnits() const { return _spawnedEnemyUnits; }
    int SpawnedPlayerUnits() const { return _spawnedPlayerUnits; }

    // Network-instantiate the template at `position`, unrotated, announced to the other
    // clients, and set it up; the created object, or nullptr when nothing could be created.
    engine::GameObject* SpawnPlayerUnit(const engine::Vector3& position);
    engine::GameObject* SpawnBotUnit(const engine::Vector3& position);
    // Sets up a created unit object for `owner`; false (logged) for an object without a unit,
    // health component and weapon slot.
    bool SetupUnitObject(UnitOwner owner, engine::GameObject& newUnit);
    bool DisableVar() const { return true; }
    // Drops `count` flying-vehicle loots 20 above the navigation mesh around `center`; only
    // offline or on the match owner.
    void SpawnVehicle(int count, const engine::Vector3& center, float radius);

    static std::string OwnerName(UnitOwner owner);
    static std::string ObjectTypeName(ObjectType type);

protected:
    void Awake() override;

private:
    engine::GameObject* Spawn(const char* path, UnitOwner owner, const engine::Vector3& position);
    void OnNetworkInstantiate(const std::string& resourcesPath, engine::GameObject* spawnedObject);

    int _spawnedEnemyUnits = 0;
    int _spawnedPlayerUnits = 0;
};
