// The spawner offline: set-up and filing of each kind of unit, the player-spawn seam and the
// vehicle drop.
#include <set>

#include "SpawnScene.h"
#include "engine/navigation/NavMesh.h"
#include "units/combat/HealthBase.h"

namespace spawntest {
namespace {

using Modules::Core::ModuleController;

class Spawner : public OfflineMatch {};

TEST_F(Spawner, BotsAreFiledAsEnemyBotsAndNamedInOrder) {
    std::vector<UnitBase*> bots;
    for (int i = 0; i < 20; ++i) {
        // Spawns each bot one unit further along x, so the twenty roots don't share a spot.
        engine::GameObject* root = spawner->SpawnBotUnit(engine::Vector3(static_cast<float>(i), 0.0f, 5.0f));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->name(), "EnemyUnit");
        EXPECT_EQ(root->tag(), "EnemyUnit");
        EXPECT_EQ(root->transform().parent(), &spawner->transform());
        UnitBase* unit = root->GetComponentInChildren<UnitBase>(true);
        // The root and the unit inside it carry different names: each root here is "EnemyUnit",
        // while the unit's object is numbered. The number starts at 1, so the bot spawned at i = 0
        // ends in _1 and the last one, i = 19, in _20.
        EXPECT_EQ(unit->gameObject().name(), "Bot_CharacterUnit_" + std::to_string(i + 1));
        EXPECT_EQ(unit->IsPlayer(), UnitOwner::Bot);
        // The owner is stored in three places: the unit, its health component and its module
        // controller. Set-up has to write all three, or they disagree about whose unit this is.
        EXPECT_EQ(unit->GetComponent<HealthBase>()->IsPlayer(), UnitOwner::Bot);
        EXPECT_EQ(unit->GetComponent<ModuleController>()->IsPlayer, UnitOwner::Bot);
        bots.push_back(unit);
    }
    // A bot is filed twice, under enemies and under bots, so adding up the list sizes would count
    // it two times.
    EXPECT_EQ(registry->EnemyUnits.size(), 20u);
    EXPECT_EQ(registry->BotUnits.size(), 20u);
    EXPECT_TRUE(registry->PlayerUnits.empty());
    for (UnitBase* bot : bots) {
        EXPECT_TRUE(UnitsController::Contains(registry->EnemyUnits, bot));
        EXPECT_TRUE(UnitsController::Contains(registry->BotUnits, bot));
    }
    // Filing bots must leave the active unit alone. The spawner's own counters have no separate
    // bot figure here: bots go into the enemy count.
    EXPECT_EQ(registry->ActiveUnit(), nullptr);
    EXPECT_EQ(spawner->SpawnedEnemyUnits(), 20);
    EXPECT_EQ(spawner->SpawnedPlayerUnits(), 0);
}

TEST_F(Spawner, ThePlayersUnitBecomesTheActiveUnit) {
    // x and z differ in size and sign, so a swapped axis or a root left at the origin fails the
    // position check below.
    const engine::Vector3 at(3.0f, 0.0f, -4.0f);
    engine::GameObject* root = spawner->SpawnPlayerUnit(at);
    ASSERT_NE(root, nullptr);
    UnitBase* unit = root->GetComponentInChildren<UnitBase>(true);
    EXPECT_EQ(root->name(), "PlayerUnit");
    EXPECT_EQ(root->tag(), "PlayerUnit");
    EXPECT_EQ(unit->gameObject().name(), "Player_CharacterUnit_1");
    EXPECT_EQ(unit->IsPlayer(), UnitOwner::Player);
    // The same object must be both filed and active; a second copy of the unit would fail this
    // pointer comparison.
    EXPECT_EQ(registry->ActiveUnit(), unit);
    EXPECT_TRUE(UnitsController::Contains(registry->PlayerUnits, unit));
    EXPECT_TRUE(registry->EnemyUnits.empty());
    EXPECT_EQ(root->transform().position(), at);
    EXPECT_EQ(spawner->SpawnedPlayerUnits(), 1);
    EXPECT_EQ(spawner->SpawnedEnemyUnits(), 0);
}

TEST_F(Spawner, UnitsFromOtherClientsAndStrayObjectsAreSetUpByOwner) {
    // One row holds an owner, the sizes expected in the three registry lists after a single set-up
    // from empty, and the two names.
    struct Case {
        UnitOwner owner;
        std::size_t players, enemies, bots;
        const char* rootName;
        const char* unitName;
    };
    // The Bot row counts in two lists. The Null row is filed nowhere and gets the suffix 0, yet
    // its root is still named as an enemy's.
    const Case cases[] = {
        {UnitOwner::Enemy, 0, 1, 0, "EnemyUnit", "Enemy_CharacterUnit_1"},
        {UnitOwner::Bot, 0, 1, 1, "EnemyUnit", "Bot_CharacterUnit_1"},
        {UnitOwner::Null, 0, 0, 0, "EnemyUnit", "Null_CharacterUnit_0"},
        {UnitOwner::Player, 1, 0, 0, "PlayerUnit", "Player_CharacterUnit_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SpawnManager::OwnerName(c.owner));
        // A new spawner for each row starts the numbering again; with a shared one the suffix
        // would depend on the rows that ran before.
        auto* fresh = engine::GameObject::Create("Spawner")->AddComponent<SpawnManager>();
        // The registry is shared by all rows and the expected sizes are totals, so whatever the
        // last row filed has to go first.
        registry->PlayerUnits.clear();
        registry->EnemyUnits.clear();
        registry->BotUnits.clear();
        registry->SetActiveUnit(nullptr);
        // Every row uses the bot template, even the Player row: the owner passed to
        // SetupUnitObject decides names and lists, not the prefab.
        engine::GameObject* root =
            engine::Instantiate(*engine::Resources::LoadTemplate(SpawnManager::kCharacterBotUnitPath));
        ASSERT_TRUE(fresh->SetupUnitObject(c.owner, *root));
        EXPECT_EQ(registry->PlayerUnits.size(), c.players);
        EXPECT_EQ(registry->EnemyUnits.size(), c.enemies);
        EXPECT_EQ(registry->BotUnits.size(), c.bots);
        EXPECT_EQ(root->name(), c.rootName);
        EXPECT_EQ(root->GetComponentInChildren<UnitBase>(true)->gameObject().name(), c.unitName);
        // Compares two yes/no values, so it fails both when a player's unit is not made active and
        // when another owner's unit is.
        EXPECT_EQ(registry->ActiveUnit() != nullptr, c.owner == UnitOwner::Player);
        engine::Object::Destroy(&fresh->gameObject());
    }
}

// The spawner files every unit under its own object: what a unit does to its own root (a driver
// hidden while it drives) stays with that unit's root, not every unit's.
TEST_F(Spawner, ADriverUnderTheSpawnerHidesItsOwnUnitOnly) {
    engine::GameObject* bot = spawner->SpawnBotUnit(engine::Vector3(5.0f, 0.0f, 0.0f));
    engine::GameObject* player = spawner->SpawnPlayerUnit(engine::Vector3::zero);
    ASSERT_TRUE(bot && player);
    engine::GameObject* vehicle = engine::Instantiate(*engine::Resources::LoadTemplate(SpawnManager::kVehicleFlyPath),
                                                      engine::Vector3(2.0f, 0.0f, 0.0f), engine::Quaternion::identity);
    Step(2);
    UnitBase* driver = player->GetComponentInChildren<UnitBase>(true);
    UnitBase* ride = vehicle->GetComponentInChildren<UnitBase>(true);
    ride->SetDriver(driver);
    EXPECT_FALSE(player->activeInHierarchy());
    // activeInHierarchy also turns false when a parent is switched off. It therefore catches the
    // shared spawner object being hidden, which the bot's own flag would not show.
    EXPECT_TRUE(bot->activeInHierarchy());
    EXPECT_TRUE(spawner->gameObject().activeSelf());
    ride->RemoveDriver();
    EXPECT_TRUE(player->activeInHierarchy());
    EXPECT_TRUE(bot->activeInHierarchy());
}

TEST_F(Spawner, AUnitWithoutWeaponSlotIsNotSetUp) {
    engine::GameObject* root = engine::Instantiate(*engine::Resources::LoadTemplate(kNoSlotPath));
    EXPECT_FALSE(spawner->SetupUnitObject(UnitOwner::Bot, *root));
    // A refused unit leaves no trace: it is in no enemy list and does not raise the counter that
    // numbering relies on.
    EXPECT_TRUE(registry->EnemyUnits.empty());
    EXPECT_EQ(spawner->SpawnedEnemyUnits(), 0);
    EXPECT_EQ(CountContaining(problems, "lacks a unit, health component or weapon slot"), 1u);
}

TEST_F(Spawner, WithoutARegistryUnitsAreCountedAndFiledNowhere) {
    // The hub's link is cleared before the registry is destroyed, and the step gives the destroy a
    // frame to take effect. The fixture's registry pointer must not be used in this test from here
    // on.
    hub->UnitsController = nullptr;
    engine::Object::Destroy(registry);
    Step();
    engine::GameObject* root = spawner->SpawnBotUnit(engine::Vector3::zero);
    ASSERT_NE(root, nullptr);
    // The count and the number in the name come from the spawner itself, so they work without any
    // registry list.
    EXPECT_EQ(spawner->SpawnedEnemyUnits(), 1);
    EXPECT_EQ(root->GetComponentInChildren<UnitBase>(true)->gameObject().name(), "Bot_CharacterUnit_1");
}

TEST_F(Spawner, TheRegistrysSpawnUnitGoesThroughTheSpawnerWhileItLives) {
    registry->PlayerSpawnPoint = engine::Vector3(7.0f, 0.0f, 7.0f);
    registry->SpawnUnit();  // no spawn points: nothing
    EXPECT_TRUE(registry->PlayerUnits.empty());

    // One entry in the list is enough to let SpawnUnit act. The point object is not placed
    // anywhere; the unit appears at PlayerSpawnPoint, as the position check shows.
    registry->SpawnPlayerPoints.emplace_back(engine::GameObject::Create("Point"));
    registry->SpawnUnit();
    ASSERT_EQ(registry->PlayerUnits.size(), 1u);
    EXPECT_EQ(registry->ActiveUnit()->transform().position(), engine::Vector3(7.0f, 0.0f, 7.0f));

    // Without the spawner, SpawnUnit has nothing to go through: the size stays 1, which is the
    // earlier entry, and no second unit joins it.
    engine::Object::Destroy(&spawner->gameObject());
    Step();
    registry->SpawnUnit();
    EXPECT_EQ(registry->PlayerUnits.size(), 1u);
}

TEST_F(Spawner, VehicleLootDropsFromAboveTheMeshNearTheCentre) {
    // Zero and a negative count both drop nothing. This runs before the real drop because the
    // marker search would also find loot from that one.
    for (int count : {0, -1}) {
        spawner->SpawnVehicle(count, engine::Vector3::zero, 5.0f);
        EXPECT_TRUE(Named(kLootMarker).empty()) << count;
    }
    const engine::Vector3 centre(10.0f, 0.0f, 10.0f);
    spawner->SpawnVehicle(2, centre, 5.0f);
    const auto loots = Named(kLootMarker);
    ASSERT_EQ(loots.size(), 2u);
    for (engine::GameObject* loot : loots) {
        const engine::Vector3 p = loot->transform().position();
        EXPECT_NEAR(p.y, 20.0f, 0.3f);  // the mesh lies at about y = 0
        // The height is left out of the distance, so only the horizontal spread is held to the
        // radius of 5; the 0.01 is for rounding.
        EXPECT_LE(engine::Vector3::Distance(engine::Vector3(p.x, 0.0f, p.z), centre), 5.0f + 0.01f);
    }
}

TEST_F(Spawner, VehicleLootFarFromTheMeshDropsAboveTheOrigin) {
    // No mesh lies within 3 of this point, so the drop falls back to the origin, still raised by
    // 20. The result is fixed, which allows an exact comparison.
    spawner->SpawnVehicle(1, engine::Vector3(500.0f, 0.0f, 500.0f), 3.0f);
    const auto loots = Named(kLootMarker);
    ASSERT_EQ(loots.size(), 1u);
    EXPECT_EQ(loots[0]->transform().position(), engine::Vector3(0.0f, 20.0f, 0.0f));
}

}  // namespace
}  // namespace spawntest
