/*
 * Creates networked units and vehicles and prepares the units for play. Local spawns go through
 * Spawn, and units created by other clients arrive through OnNetworkInstantiate; both paths end in
 * SetupUnitObject, which sets the owner, files the unit in the registry, counts it and names it.
 * Awake offers player spawning to other code through a hook and, when a network manager exists,
 * subscribes to remote spawns and preloads the templates. Vehicles skip the unit setup and are
 * just dropped from above.
 */
#include "match/SpawnManager.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "foundation/GameControllers.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "units/combat/HealthBase.h"
#include "units/combat/ModuleController.h"
#include "units/hooks/UnitHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

namespace {
constexpr int kVehicleDropArea = 1;
constexpr float kVehicleDropHeight = 20.0f;

bool OnlineAndNotOwner() {
    NetworkManager* manager = NetworkManager::Instance();
    // False when offline as well, so a game without a session may spawn for itself.
    return manager && manager->NetworkStream() && !manager->IsMatchOwner();
}
}  // namespace

std::string SpawnManager::OwnerName(UnitOwner owner) {
    switch (owner) {
        case UnitOwner::Player: return "Player";
        case UnitOwner::Enemy: return "Enemy";
        case UnitOwner::Null: return "Null";
        case UnitOwner::Bot: return "Bot";
    }
    // Reached by a value outside the enumerators, which is shown as its number. As the switch has
    // no default label, compilers can warn when a new enumerator is not handled.
    return std::to_string(static_cast<int>(owner));
}

std::string SpawnManager::ObjectTypeName(ObjectType type) {
    switch (type) {
        case ObjectType::FlyUnit: return "FlyUnit";
        case ObjectType::TankUnit: return "TankUnit";
        case ObjectType::CarUnit: return "CarUnit";
        case ObjectType::CharacterUnit: return "CharacterUnit";
        case ObjectType::Laser: return "Laser";
        case ObjectType::AirMissiles: return "AirMissiles";
        case ObjectType::EmmiExplosion: return "EmmiExplosion";
        case ObjectType::MachineGun: return "MachineGun";
        case ObjectType::MicrowaveGun: return "MicrowaveGun";
        case ObjectType::Shield: return "Shield";
        case ObjectType::Healing: return "Healing";
        case ObjectType::Miner: return "Miner";
        case ObjectType::TeslaCoil: return "TeslaCoil";
        case ObjectType::Mortar: return "Mortar";
        case ObjectType::Teleport: return "Teleport";
        case ObjectType::Cannon: return "Cannon";
        case ObjectType::SniperRifle: return "SniperRifle";
        case ObjectType::Shotgun: return "Shotgun";
        case ObjectType::RocketLauncher: return "RocketLauncher";
        case ObjectType::Rifle: return "Rifle";
        case ObjectType::Uzi: return "Uzi";
        case ObjectType::BlackResource: return "BlackResource";
        case ObjectType::BlueResource: return "BlueResource";
        case ObjectType::Storage: return "Storage";
        case ObjectType::Tower: return "Tower";
        case ObjectType::Null: return "Null";
    }
    return std::to_string(static_cast<int>(type));
}

void SpawnManager::Awake() {
    Singleton::Awake();
    // Provided before the network check below, so the hook is set even without a manager. The hook
    // passes no result on, so its callers do not learn whether a unit was created.
    UnitHooks::Current().SpawnPlayerUnit.Provide(
        *this, [this](const engine::Vector3& position) { SpawnPlayerUnit(position); });
    if (!NetworkManager::Instance()) return;
    // Subscribed before the preload, so a template that fails to load cannot leave other
    // clients' units unfiled.
    if (NetworkEventManager* events = NetworkEventManager::Instance())
        events->OnNetworkInstantiate.Subscribe(*this, [this](const std::string& path, engine::GameObject* spawned) {
            OnNetworkInstantiate(path, spawned);
        });
    for (const char* path : {kCharacterPlayerUnitPath, kCharacterBotUnitPath, kVehicleFlyPath, kVehicleFlyLootPath}) {
        // Caught per path, so one template that fails to load does not stop the others from being
        // preloaded.
        try {
            NetworkManager::PreloadObjects({path});
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("SpawnManager: cannot preload ") + path + ": " + e.what());
        }
    }
}

void SpawnManager::OnNetworkInstantiate(const std::string& path, engine::GameObject* spawned) {
    if (!spawned) return;
    // The template path alone decides the owner: a player unit made by another client is an enemy
    // here, while a bot stays a bot. Other paths, such as the vehicles, get no unit setup.
    if (path == kCharacterPlayerUnitPath)
        SetupUnitObject(UnitOwner::Enemy, *spawned);
    else if (path == kCharacterBotUnitPath)
        SetupUnitObject(UnitOwner::Bot, *spawned);
}

engine::GameObject* SpawnManager::SpawnPlayerUnit(const engine::Vector3& position) {
    return Spawn(kCharacterPlayerUnitPath, UnitOwner::Player, position);
}

engine::GameObject* SpawnManager::SpawnBotUnit(const engine::Vector3& position) {
    return Spawn(kCharacterBotUnitPath, UnitOwner::Bot, position);
}

// Returns null when creation throws. An object that SetupUnitObject refuses is still returned,
// because its result is not passed on, so a non-null return does not prove that the unit was
// filed.
engine::GameObject* SpawnManager::Spawn(const char* path, UnitOwner owner, const engine::Vector3& position) {
    engine::GameObject* created = nullptr;
    try {
        created = NetworkManager::NetworkInstantiate(path, position, engine::Quaternion::identity, true);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SpawnManager: cannot create ") + path + ": " + e.what());
        return nullptr;
    }
    if (created) SetupUnitObject(owner, *created);
    return created;
}

bool SpawnManager::SetupUnitObject(UnitOwner owner, engine::GameObject& newUnit) {
    UnitBase* unit = newUnit.GetComponentInChildren<UnitBase>(true);
    HealthBase* health = newUnit.GetComponentInChildren<HealthBase>(true);
    auto* slot = newUnit.GetComponentInChildren<Modules::Core::ModuleController>(true);
    // Checked before anything is written, so a refused object keeps its owner, name, parent and
    // tag, and the counters do not move.
    if (!unit || !health || !slot) {
        engine::Log::Error("SpawnManager: " + newUnit.name() + " lacks a unit, health component or weapon slot");
        return false;
    }
    // The owner is stored separately in the unit, its health and its weapon slot, so all three
    // have to be set together or they would disagree. This happens before filing, so the registry
    // receives a unit that already knows its owner.
    unit->SetIsPlayer(owner);
    health->SetIsPlayer(owner);
    slot->IsPlayer = owner;

    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    // Filing makes the local player's unit the active unit.
    if (registry) registry->File(*unit, owner);
    if (owner == UnitOwner::Player) ++_spawnedPlayerUnits;
    // Bots and enemies share one counter; an owner of Null raises neither.
    if (owner == UnitOwner::Bot || owner == UnitOwner::Enemy) ++_spawnedEnemyUnits;

    newUnit.transform().SetParent(&transform(), true);
    const bool player = owner == UnitOwner::Player;
    // Name and tag know just two sides, so a bot carries the enemy tag as well.
    newUnit.SetName(player ? "PlayerUnit" : "EnemyUnit");
    newUnit.SetTag(player ? "PlayerUnit" : "EnemyUnit");
    const int count = player ? _spawnedPlayerUnits : _spawnedEnemyUnits;
    // Names the object that holds the unit component, which may be a child of newUnit. The first
    // player character becomes Player_CharacterUnit_1; an enemy character set up after two bots
    // becomes Enemy_CharacterUnit_3, owing to the shared counter.
    unit->gameObject().SetName(OwnerName(owner) + "_" + ObjectTypeName(unit->GetObjectType()) + "_" +
                               std::to_string(count));
    return true;
}

void SpawnManager::SpawnVehicle(int count, const engine::Vector3& center, float radius) {
    // Vehicles are created over the network, so online just the match owner drops them; otherwise
    // every client would add its own set.
    if (count <= 0 || OnlineAndNotOwner()) return;
    for (int i = 0; i < count; ++i) {
        const engine::Vector3 around = center + engine::Random::insideUnitSphere() * radius;
        engine::NavMeshHit hit;
        // Moves the random point onto the navigation mesh within the same radius. If there is
        // none, the world origin is used, so the vehicle appears at (0, 20, 0).
        engine::Vector3 ground = engine::NavMesh::SamplePosition(around, hit, radius, kVehicleDropArea)
                                     ? hit.position
                                     : engine::Vector3::zero;
        ground.y += kVehicleDropHeight;
        try {
            NetworkManager::NetworkInstantiate(kVehicleFlyLootPath, ground, engine::Quaternion::identity, true);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("SpawnManager: cannot drop ") + kVehicleFlyLootPath + ": " + e.what());
            // Gives up on the remaining vehicles, as they use the same template; those already
            // dropped stay.
            return;
        }
    }
}
