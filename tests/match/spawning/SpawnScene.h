/*
 * Sets up what the spawning tests share. The register functions store builders under a path, and a
 * builder runs when an object is created from that path. OfflineMatch registers the units and the
 * vehicle loot, builds and wires the scene, runs one frame and then bakes the navigation mesh;
 * after that time passes only through its step methods. The parachute is registered only by tests
 * that call for it. The search helpers read back what was created or logged.
 */
#pragma once
// The unit templates the spawner creates, under their real paths, and a small offline match
// scene: an 80 m floor with a navigation mesh, the match hub with its units registry, level and
// spawner, and the input controller with its two sticks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "foundation/GameControllers.h"
#include "match/Level.h"
#include "match/Parachute.h"
#include "match/SpawnManager.h"
#include "network/NetworkManager.h"
#include "tests/support/EngineTest.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/ModuleController.h"
#include "units/hooks/UnitHooks.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/FlyingUnit.h"
#include "units/registry/UnitsController.h"
#include "units/replication/SyncTransformXZ.h"

namespace spawntest {

using GameSparks::NetworkFramework::Managers::NetworkManager;

// Fifty frames a second, the default frame length of OfflineMatch::Step.
inline constexpr float kDt = 1.0f / 50.0f;
inline const char* kNoSlotPath = "Prefabs/Test/Spawning/NoWeaponSlot";
inline const char* kLootMarker = "VehicleLootMarker";

// Creates a child that takes its place relative to the parent, not in the world. The scene owns
// the object; the pointer is only for further set-up.
inline engine::GameObject* Child(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

// A character template: root, and a child with the unit, its health and its weapon slot.
template <class Unit>
void BuildUnit(engine::GameObject& root, const std::string& rootName, ObjectType type, bool slot = true,
               bool named = true) {
    root.SetName(rootName);
    // The unit sits on this child and not on the root, so a test holding the unit has to go up one
    // level to reach the object that was spawned.
    engine::GameObject* body = Child(root, "Unit");
    body->AddComponent<HealthUnitController>();
    // Without a slot the unit has no ModuleController, which lets a test spawn a character that
    // cannot carry a weapon.
    if (slot) body->AddComponent<Modules::Core::ModuleController>();
    auto* unit = body->AddComponent<Unit>();
    unit->SetObjectType(type);
    if (named) unit->PlayerName = "unit";  // keeps the label logic out of the way
    body->AddComponent<SyncTransformXZ>();
}

// With `nameBots` clear, bots take their names from the bot spawner's table.
inline void RegisterUnitTemplates(bool nameBots = true) {
    engine::Resources::RegisterTemplate(SpawnManager::kCharacterPlayerUnitPath, [](engine::GameObject& root) {
        BuildUnit<CharacterUnit>(root, "CharacterPlayerUnit", ObjectType::CharacterUnit);
    });
    // The flag is captured by value, because the builder runs later, when this function's
    // parameter no longer exists. Only the bot template follows it; the other units are named in
    // either case.
    engine::Resources::RegisterTemplate(SpawnManager::kCharacterBotUnitPath, [nameBots](engine::GameObject& root) {
        BuildUnit<CharacterUnit>(root, "CharacterBotUnit", ObjectType::CharacterUnit, true, nameBots);
    });
    engine::Resources::RegisterTemplate(SpawnManager::kVehicleFlyPath, [](engine::GameObject& root) {
        BuildUnit<FlyingUnit>(root, "Vehicle_Fly", ObjectType::FlyUnit);
    });
    engine::Resources::RegisterTemplate(kNoSlotPath, [](engine::GameObject& root) {
        BuildUnit<CharacterUnit>(root, "NoSlot", ObjectType::CharacterUnit, false);
    });
    // The paths the spawner uses are registered for the network too. The template without a slot
    // is left out, so it can only be created locally.
    for (const char* path :
         {SpawnManager::kCharacterPlayerUnitPath, SpawnManager::kCharacterBotUnitPath, SpawnManager::kVehicleFlyPath})
        NetworkManager::RegisterNetworkTemplate(path);
}

// The vehicle loot the zone drops: a marker object only.
inline void RegisterLootTemplate() {
    // The name is all a test needs: Named(kLootMarker) finds what was dropped and where it lies.
    engine::Resources::RegisterTemplate(SpawnManager::kVehicleFlyLootPath,
                                        [](engine::GameObject& root) { root.SetName(kLootMarker); });
}

inline const char* kParachutePath = "Prefabs/Test/Landing/Parachute";

// The parachute: its component and the folded canopy.
inline void RegisterParachute() {
    engine::Resources::RegisterTemplate(kParachutePath, [](engine::GameObject& root) {
        root.SetName("ParachuteRoot");
        root.AddComponent<Parachute>();
        // A scale of zero is the folded state, so a test can tell an opened canopy by its scale.
        Child(root, "parachute")->transform().SetLocalScale(engine::Vector3::zero);
    });
}

// Every live object of the active scene named `name`, depth first.
inline void CollectNamed(engine::GameObject& o, const std::string& name, std::vector<engine::GameObject*>& found) {
    // An object marked for destruction can still hang in the scene until the frame is over, so it
    // is skipped here. Its children are still visited and judged by their own mark.
    if (o.name() == name && !o.IsDestroying()) found.push_back(&o);
    for (engine::Transform* child : o.transform().children()) CollectNamed(child->gameObject(), name, found);
}
// Searches from every root of the active scene and returns all matches, since several spawned
// objects can share a name. The pointers are only good until those objects are destroyed.
inline std::vector<engine::GameObject*> Named(const std::string& name) {
    std::vector<engine::GameObject*> found;
    for (engine::GameObject* o : engine::Engine::Current().activeScene().GetRootGameObjects())
        CollectNamed(*o, name, found);
    return found;
}

// How many recorded warnings and errors contain `part`.
inline std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    // Counts lines, not occurrences: a line that holds the text twice adds one. An empty text
    // matches every line.
    std::size_t n = 0;
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) ++n;
    return n;
}

// The fixture for spawning tests without a network. QuietLog is a base class, so it is built
// before the engine member and destroyed after it.
class OfflineMatch : public ::testing::Test, protected QuietLog {
protected:
    void SetUp() override {
        // Fixes the random choices made during a test, so that a run can be repeated.
        engine::Random::InitState(19);
        // Called with its default, so bots are already named. A test that wants names from the
        // spawner's table registers the templates again with the flag off.
        RegisterUnitTemplates();
        RegisterLootTemplate();
        nav = eng.AddSystem<engine::NavigationSystem>();
        engine::PhysicsWorld::Of(eng);
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        // The box is 1 thick and centred at -0.5, so its top lies at y = 0. It reaches 40 to each
        // side in x and z.
        floor->transform().SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
        floor->AddComponent<engine::BoxCollider>(engine::Vector3(80.0f, 1.0f, 80.0f));
        // The same size as the collider, so the surface agents walk on matches the one physics
        // stops them at.
        floor->AddComponent<engine::NavMeshSource>()->SetBox(engine::Vector3::zero,
                                                             engine::Vector3(80.0f, 1.0f, 80.0f));

        engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
        hub = hubObject->AddComponent<GameControllers>();
        registry = hubObject->AddComponent<UnitsController>();
        // Nothing links these objects by itself: each reference on the hub is assigned by hand,
        // here and below.
        hub->UnitsController = registry;
        level = engine::GameObject::Create("Level")->AddComponent<Level>();
        // The level reads its ground height from this object's y, so a test changes the height by
        // moving it.
        level->LevelHeight = engine::GameObject::Create("LevelHeight");
        hub->Level = level;
        spawner = engine::GameObject::Create("SpawnManager")->AddComponent<SpawnManager>();
        hub->SpawnManager = spawner;

        input = engine::GameObject::Create("InputController")->AddComponent<InputController>();
        moveStick = engine::GameObject::Create("MoveStick")->AddComponent<Joystick>();
        aimStick = engine::GameObject::Create("AimStick")->AddComponent<Joystick>();
        // Set on one stick only, to tell the aiming stick from the moving one.
        aimStick->IsRight = true;
        input->PositionStick = moveStick;
        input->RotationStick = aimStick;
        // Reports that the match is still running. The optional holds false; an empty one would
        // mean that there is no answer.
        UnitHooks::Current().EndGameIsFinish = [] { return std::optional<bool>(false); };
        // The new components get their first frame before the mesh is baked. The bake takes the
        // scene as it stands, so ground added by a test later needs another BakeScene call.
        Step();
        nav->BakeScene(eng.activeScene());
    }
    void Step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) eng.Step(dt);
    }
    // Adding 0.5 rounds to the nearest frame. Without it a quotient that comes out as 14.999 would
    // be cut to 14 frames; 0.3 s is meant to give 15.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }

    // Owns the scene and its systems. The pointers below only refer into it and are filled by
    // SetUp, so they are null before that.
    engine::Engine eng;
    engine::NavigationSystem* nav = nullptr;
    GameControllers* hub = nullptr;
    UnitsController* registry = nullptr;
    Level* level = nullptr;
    SpawnManager* spawner = nullptr;
    InputController* input = nullptr;
    Joystick* moveStick = nullptr;
    Joystick* aimStick = nullptr;
};

}  // namespace spawntest
