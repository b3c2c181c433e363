/*
 * Checks the registry's unit lists and what happens to them when a driver takes over a vehicle.
 * Units are filed by hand through the static Add and Remove, and a step then lets the registry
 * rebuild its derived lists, which it does only when the number of entries has changed. SetDriver
 * and RemoveDriver change the owner lists at once, without a step. The remaining tests cover the
 * low-health screen and the call to the spawner.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/units/UnitsFixture.h"

using namespace engine;
using namespace unitstest;
using GameSparks::NetworkFramework::Data::NetworkPlayer;
using Owner = NetworkBehaviour::NetworkOwnerType;

namespace {

// Unwraps the references in order and keeps duplicates, so that lists can be compared as a whole.
// An entry whose unit was destroyed comes out as a null pointer.
std::vector<UnitBase*> Units(const UnitsController::UnitList& list) {
    std::vector<UnitBase*> out;
    for (const auto& r : list) out.push_back(r.Get());
    return out;
}

}  // namespace

using Registry = UnitWorld;

TEST_F(Registry, ListsAfterFilingUnitsAndAVehicleWithItsDriver) {
    auto* label = GameObject::Create("Counter")->AddComponent<TextLabel>();
    registry->EnemysCountText = label;
    CharacterUnit* player = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player});
    CharacterUnit* bot = MakeUnit<CharacterUnit>({Vector3(5, 0, 0), UnitOwner::Bot});
    CharacterUnit* other = MakeUnit<CharacterUnit>({Vector3(-5, 0, 0), UnitOwner::Enemy});
    FlyingUnit* vehicle = MakeUnit<FlyingUnit>({Vector3(0, 0, 5), UnitOwner::Null, false, true});
    // As the spawner files them.
    registry->SetActiveUnit(player);
    UnitsController::Add(registry->PlayerUnits, player);
    UnitsController::Add(registry->EnemyUnits, bot);
    // A bot sits in the enemy list and the bot list. The target list below still holds it once,
    // since it is put together from the player, enemy and flying lists.
    UnitsController::Add(registry->BotUnits, bot);
    UnitsController::Add(registry->EnemyUnits, other);
    Step();
    EXPECT_EQ(Units(registry->UnitsToTargets), (std::vector<UnitBase*>{player, bot, other}));
    // The counter shows the size of the enemy list, here bot and other, and leaves the player out.
    EXPECT_EQ(label->text(), "Units: 2");

    vehicle->SetDriver(other);
    // The vehicle takes its driver's place among the enemies and also joins the flying units. That
    // makes 1 + 2 + 1 = 4 targets instead of 3, so the target list is rebuilt.
    Step();
    EXPECT_EQ(Units(registry->PlayerUnits), (std::vector<UnitBase*>{player}));
    EXPECT_EQ(Units(registry->EnemyUnits), (std::vector<UnitBase*>{bot, vehicle}));
    EXPECT_EQ(Units(registry->BotUnits), (std::vector<UnitBase*>{bot}));
    EXPECT_EQ(Units(registry->FlyUnits), (std::vector<UnitBase*>{vehicle}));
    EXPECT_EQ(Units(registry->UnitsToTargets), (std::vector<UnitBase*>{player, bot, vehicle, vehicle}))
        << "a driven vehicle is a target twice";
    EXPECT_EQ(Units(registry->LocalUnitsForCount), (std::vector<UnitBase*>{player, bot, other}))
        << "the driver left and the vehicle came: same count, so not rebuilt";
    EXPECT_EQ(label->text(), "Units: 2");
    EXPECT_EQ(registry->ActiveUnit(), player);
    EXPECT_TRUE(registry->ActiveUnitsToTargets.empty());

    // A swap that keeps the total leaves the target list as it was until the count changes.
    UnitsController::Remove(registry->EnemyUnits, bot);
    UnitsController::Add(registry->FlyUnits, bot);
    // The bot went from the enemy to the flying list, so the targets still number 1 + 1 + 2 = 4
    // and the old list stands. The local count covers players and enemies only; it falls from 3 to
    // 2, and that list is rebuilt.
    Step();
    EXPECT_EQ(Units(registry->UnitsToTargets), (std::vector<UnitBase*>{player, bot, vehicle, vehicle}));
    EXPECT_EQ(Units(registry->LocalUnitsForCount), (std::vector<UnitBase*>{player, vehicle}));
    UnitsController::Remove(registry->FlyUnits, bot);
    // Now 1 + 1 + 1 = 3 targets are left, and the change in number brings the rebuild that drops
    // the bot.
    Step();
    EXPECT_EQ(Units(registry->UnitsToTargets), (std::vector<UnitBase*>{player, vehicle, vehicle}));

    // Destroyed units are not dropped by the registry: their entries read absent.
    Object::Destroy(&other->transform().root().gameObject());
    Object::Destroy(&vehicle->transform().root().gameObject());
    Step();
    // The entry left over is the vehicle's. Code that walks these lists has to check each
    // reference for null.
    EXPECT_EQ(registry->EnemyUnits.size(), 1u);
    EXPECT_EQ(registry->EnemyUnits[0].Get(), nullptr);
}

// Entering and leaving a vehicle, by the driver's owner class.
TEST_F(Registry, DriverEntersAndLeavesAVehicle) {
    for (UnitOwner owner : {UnitOwner::Player, UnitOwner::Enemy, UnitOwner::Bot, UnitOwner::Null}) {
        SCOPED_TRACE(static_cast<int>(owner));
        // One registry serves all four rounds, so the lists and the active unit are emptied before
        // the next owner class is tried.
        registry->PlayerUnits.clear();
        registry->EnemyUnits.clear();
        registry->BotUnits.clear();
        registry->FlyUnits.clear();
        registry->SetActiveUnit(nullptr);

        CharacterUnit* driver = MakeUnit<CharacterUnit>({Vector3(1, 0, 1), owner});
        auto* driverSlot = driver->gameObject().AddComponent<SlotProbe>();
        driver->ModuleController = driverSlot;
        driverSlot->kills = 3;
        // A remote owner and a player of its own give the vehicle values it would not have without
        // taking them from the driver.
        driver->SetOwnerType(Owner::Remote);
        driver->SetNetworkOwner(std::make_shared<NetworkPlayer>("P2", 2, "player-2"));
        // The one list the driver is filed in. A bot goes into the bot list alone here, so the
        // checks on this list show a plain exchange of driver and vehicle. The Null owner has no
        // list, and the pointer stays null.
        UnitsController::UnitList* home = owner == UnitOwner::Player  ? &registry->PlayerUnits
                                          : owner == UnitOwner::Enemy ? &registry->EnemyUnits
                                          : owner == UnitOwner::Bot   ? &registry->BotUnits
                                                                      : nullptr;
        if (home) UnitsController::Add(*home, driver);
        if (owner == UnitOwner::Player) {
            registry->SetActiveUnit(driver);
            input->Character = driver;
            input->IsCharacter = true;
        }

        UnitSetup vehicleSpec{Vector3(6, 0, 0), UnitOwner::Null, false, true};
        vehicleSpec.brain = true;
        FlyingUnit* vehicle = MakeUnit<FlyingUnit>(vehicleSpec);
        auto* vehicleSlot = vehicle->gameObject().AddComponent<SlotProbe>();
        vehicle->ModuleController = vehicleSlot;
        // Starts out kinematic, so the later check proves that SetDriver hands the body over to
        // physics.
        vehicle->Rb()->SetIsKinematic(true);
        Step();

        vehicle->SetDriver(driver);
        EXPECT_FALSE(driver->transform().root().gameObject().activeSelf()) << "the driver is hidden";
        EXPECT_EQ(vehicle->IsPlayer(), owner);
        EXPECT_EQ(vehicle->Driver.Get(), driver);
        // The vehicle's slot starts without these kills, so the 3 must have come over from the
        // driver's slot.
        EXPECT_EQ(vehicleSlot->kills, 3);
        EXPECT_TRUE(vehicleSlot->controllable);
        EXPECT_TRUE(vehicle->GetComponent<BrainProbe>()->controllable);
        EXPECT_FALSE(vehicle->Rb()->isKinematic());
        EXPECT_EQ(vehicle->OwnerType(), Owner::Remote) << "networked parts take the driver's owner";
        EXPECT_EQ(vehicle->NetworkOwner(), driver->NetworkOwner());
        EXPECT_EQ(Units(registry->FlyUnits), (std::vector<UnitBase*>{vehicle}));
        if (home) {
            EXPECT_EQ(Units(*home), (std::vector<UnitBase*>{vehicle}));
        }
        if (owner == UnitOwner::Player) {
            EXPECT_EQ(registry->ActiveUnit(), vehicle);
            // The controller no longer steers a character once the active unit is a vehicle, so
            // both the flag and the reference are dropped.
            EXPECT_FALSE(input->IsCharacter);
            EXPECT_EQ(input->Character.Get(), nullptr);
        }
        if (owner == UnitOwner::Null) {
            // A driver without an owner class puts the vehicle in none of the owner lists, though
            // it is still listed among the flying units.
            EXPECT_TRUE(registry->PlayerUnits.empty() && registry->EnemyUnits.empty() && registry->BotUnits.empty());
        }

        // The vehicle is moved before the driver gets out, so the driver's new position has to be
        // the vehicle's and not the place where it got in.
        vehicle->transform().SetPosition(Vector3(-4, 0, 9));
        vehicleSlot->kills = 7;
        vehicle->RemoveDriver();
        EXPECT_TRUE(driver->transform().root().gameObject().activeSelf());
        EXPECT_EQ(driver->transform().position(), Vector3(-4, 0, 9));
        // The vehicle's count replaces the driver's: 7, not 3 + 7, because the 3 had already been
        // carried into the vehicle.
        EXPECT_EQ(driverSlot->kills, 7) << "kills made in the vehicle go back to the driver";
        EXPECT_EQ(vehicle->Driver.Get(), nullptr);
        EXPECT_TRUE(registry->FlyUnits.empty());
        if (home) {
            EXPECT_EQ(Units(*home), (std::vector<UnitBase*>{driver}));
        }
        if (owner == UnitOwner::Player) {
            EXPECT_EQ(registry->ActiveUnit(), driver);
        }
        vehicle->RemoveDriver();  // nothing without a driver
        EXPECT_TRUE(registry->FlyUnits.empty());

        // Both roots go, and a step follows, so that no unit of this round is left standing in the
        // next one.
        Object::Destroy(&driver->transform().root().gameObject());
        Object::Destroy(&vehicle->transform().root().gameObject());
        Step();
    }
}

TEST_F(Registry, RedScreenBelowATenthOfTheHealth) {
    GameObject* red = GameObject::Create("RedScreen");
    red->SetActive(false);
    registry->RedScreen = red;
    CharacterUnit* player = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player, false, false, true});
    registry->SetActiveUnit(player);
    auto* health = player->GetComponent<HealthProbe>();
    struct Row {
        float health;
        bool finished;
        bool shown;
    };
    // The limit is strict: at 10 the screen stays dark, at 9.9 it shows. The rows run on the same
    // screen, so the fourth also checks that the end of the match hides it again, and the fifth
    // that it can come back.
    for (const Row& r : {Row{50, false, false}, Row{10, false, false}, Row{9.9f, false, true}, Row{9.9f, true, false},
                         Row{2, false, true}}) {
        health->current = r.health;
        finished = r.finished;
        Step();
        EXPECT_EQ(red->activeSelf(), r.shown) << r.health << (r.finished ? " finished" : "");
    }
}

TEST_F(Registry, SpawnUnitAsksTheSpawnerOnlyWithSpawnPoints) {
    std::vector<Vector3> spawned;
    UnitHooks::Current().SpawnPlayerUnit = [&](const Vector3& p) { spawned.push_back(p); };
    registry->PlayerSpawnPoint = Vector3(3, 0, 4);
    registry->SpawnUnit();
    EXPECT_TRUE(spawned.empty());
    // The list of points works as a switch only. The position handed to the spawner is
    // PlayerSpawnPoint, and the object's own position plays no part.
    registry->SpawnPlayerPoints.emplace_back(GameObject::Create("Spawn"));
    registry->SpawnUnit();
    EXPECT_EQ(spawned, (std::vector<Vector3>{Vector3(3, 0, 4)}));
}
