// The spawner between two clients on the in-process relay: what one client spawns, the other
// files through the framework's instantiate event.
#include "SpawnScene.h"
#include "tests/units/replication/ReplicationScene.h"

namespace spawntest {
namespace {

// Runs two connected clients in one process and checks how units spawned by one are filed by the
// other. Each client has its own registry and its own spawner, and code meant for one client goes
// through its In call, which hands back the lambda's result. Stepping the match advances the
// clients together; the tests step a few frames after a spawn so that the copy can arrive before
// the registries are read. The cases cover bots, players, vehicles, loot, a replaced spawner and a
// parachute landing.
class SpawnBetweenClients : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUnitTemplates();
        RegisterLootTemplate();
        NetworkManager::RegisterNetworkTemplate(SpawnManager::kVehicleFlyLootPath);
        // The match is a member, so it is built before SetUp runs; its state is checked before a
        // client is indexed.
        ASSERT_TRUE(match.ok);
        for (int i = 0; i < match.size(); ++i) spawners.push_back(AddSpawner(match[i]));
    }

    // Setting the hub's pointer is part of making a spawner, so a test that replaces one can call
    // this again.
    static SpawnManager* AddSpawner(unitrep::Client& c) {
        return c.In([&] {
            auto* spawner = engine::GameObject::Create("SpawnManager")->AddComponent<SpawnManager>();
            c.hub->SpawnManager = spawner;
            return spawner;
        });
    }

    unitrep::Match match{2};
    // Indexed like the clients. The pointers do not own the spawners, so an entry must be replaced
    // once its object is destroyed.
    std::vector<SpawnManager*> spawners;
};

TEST_F(SpawnBetweenClients, TheOtherClientFilesBotsAsBotsAndPlayersAsEnemies) {
    ASSERT_TRUE(match[0].manager->IsMatchOwner());
    UnitBase* bot = match[0].In([&] {
        return spawners[0]->SpawnBotUnit(engine::Vector3(4.0f, 0.0f, 4.0f))->GetComponentInChildren<UnitBase>(true);
    });
    UnitBase* player = match[1].In([&] {
        return spawners[1]->SpawnPlayerUnit(engine::Vector3(-4.0f, 0.0f, 4.0f))->GetComponentInChildren<UnitBase>(true);
    });
    match.Step(3);

    // Each client has two units: its own and the other's copy.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(match[i].copies.size(), 1u) << i;
    UnitBase* botCopy = match[1].copies[0]->GetComponentInChildren<UnitBase>(true);
    UnitBase* playerCopy = match[0].copies[0]->GetComponentInChildren<UnitBase>(true);
    ASSERT_NE(botCopy, nullptr);
    ASSERT_NE(playerCopy, nullptr);

    UnitsController& owner = *match[0].registry;
    EXPECT_TRUE(UnitsController::Contains(owner.BotUnits, bot));
    EXPECT_TRUE(UnitsController::Contains(owner.EnemyUnits, playerCopy));
    EXPECT_FALSE(UnitsController::Contains(owner.BotUnits, playerCopy));
    // The owner spawned only a bot, and neither that nor the remote player's copy may become its
    // active unit.
    EXPECT_EQ(owner.ActiveUnit(), nullptr);
    EXPECT_EQ(playerCopy->IsPlayer(), UnitOwner::Enemy);
    EXPECT_EQ(playerCopy->gameObject().name(), "Enemy_CharacterUnit_2");
    EXPECT_EQ(match[0].copies[0]->tag(), "EnemyUnit");

    UnitsController& other = *match[1].registry;
    EXPECT_EQ(other.ActiveUnit(), player);
    EXPECT_TRUE(UnitsController::Contains(other.PlayerUnits, player));
    EXPECT_TRUE(UnitsController::Contains(other.EnemyUnits, botCopy));
    // A remote bot is filed twice over, as an enemy and as a bot, but just once in the enemy list.
    EXPECT_TRUE(UnitsController::Contains(other.BotUnits, botCopy));
    EXPECT_EQ(other.EnemyUnits.size(), 1u);
    EXPECT_EQ(botCopy->IsPlayer(), UnitOwner::Bot);
    EXPECT_EQ(botCopy->gameObject().name(), "Bot_CharacterUnit_1");
    EXPECT_EQ(botCopy->NetworkOwner()->PeerId(), 1);
    // Equal counts show that neither client holds a network behaviour that the other lacks.
    EXPECT_EQ(match[1].manager->NetworkBehaviours().size(), match[0].manager->NetworkBehaviours().size());
}

TEST_F(SpawnBetweenClients, VehiclesAreNotFiledByTheSpawner) {
    match[0].In([&] {
        return NetworkManager::NetworkInstantiate(SpawnManager::kVehicleFlyPath, engine::Vector3::zero,
                                                  engine::Quaternion::identity, true);
    });
    match.Step(3);
    // The copy must have arrived first; otherwise the empty enemy list below would prove nothing.
    ASSERT_EQ(match[1].copies.size(), 1u);
    EXPECT_TRUE(match[1].registry->EnemyUnits.empty());
    EXPECT_EQ(spawners[1]->SpawnedEnemyUnits(), 0);
}

TEST_F(SpawnBetweenClients, OnlyTheMatchOwnerDropsVehicleLoot) {
    ASSERT_FALSE(match[1].manager->IsMatchOwner());
    // The client that is not the owner goes first, while there is no loot yet, so a drop by it
    // cannot be confused with the owner's.
    match[1].In([&] {
        spawners[1]->SpawnVehicle(2, engine::Vector3::zero, 5.0f);
        return 0;
    });
    match.Step(3);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(match[i].In([] { return Named(kLootMarker).empty(); })) << i;

    match[0].In([&] {
        spawners[0]->SpawnVehicle(2, engine::Vector3::zero, 5.0f);
        return 0;
    });
    match.Step(3);
    // The two pieces requested by the owner appear on both clients, not four on either.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(match[i].In([] { return Named(kLootMarker).size(); }), 2u) << i;
}

TEST_F(SpawnBetweenClients, ASpawnerMadeAgainstTheSameManagerFilesRemoteUnitsOnce) {
    // A new match scene brings a new spawner while the replication manager and its cache stay.
    match[1].In([&] {
        engine::Object::Destroy(&spawners[1]->gameObject());
        return 0;
    });
    // Lets the destroyed spawner go before its successor is made, so the two do not overlap.
    match.Step(1);
    spawners[1] = AddSpawner(match[1]);
    match.Step(1);

    match[0].In([&] { return spawners[0]->SpawnBotUnit(engine::Vector3(2.0f, 0.0f, 2.0f)); });
    match.Step(3);
    // One bot must give one entry: remote units may not be filed a second time because a spawner
    // existed before this one.
    EXPECT_EQ(match[1].registry->BotUnits.size(), 1u);
    EXPECT_EQ(spawners[1]->SpawnedEnemyUnits(), 1);
}

TEST_F(SpawnBetweenClients, ThePlayerLandingOnOneClientIsFiledOnTheOther) {
    RegisterParachute();
    // Held as a Ref because the parachute destroys itself on landing; the check after the 4 s of
    // play relies on it turning false.
    engine::Ref<Parachute> chute = match[0].In([&] {
        engine::GameObject* root =
            engine::Instantiate(*engine::Resources::LoadTemplate(kParachutePath), engine::Vector3(6.0f, 4.9f, -2.0f),
                                engine::Quaternion::identity);
        auto* parachute = root->GetComponent<Parachute>();
        parachute->AnimateParachute();
        return parachute;
    });
    match.StepSeconds(4.0f);
    ASSERT_FALSE(chute);
    UnitBase* mine = match[0].registry->ActiveUnit();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(match[0].input->Character.Get(), mine);

    ASSERT_EQ(match[1].copies.size(), 1u);
    UnitBase* seen = match[1].copies[0]->GetComponentInChildren<UnitBase>(true);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->IsPlayer(), UnitOwner::Enemy);
    EXPECT_TRUE(UnitsController::Contains(match[1].registry->EnemyUnits, seen));
    EXPECT_TRUE(match[1].registry->PlayerUnits.empty());
    EXPECT_EQ(match[1].registry->ActiveUnit(), nullptr);
    EXPECT_EQ(seen->NetworkOwner()->PeerId(), match[0].peer);
    // Each position is read through its own client, and only x and z are compared, so a difference
    // in height does not matter here.
    const engine::Vector3 there = match[0].In([&] { return mine->transform().position(); });
    const engine::Vector3 here = match[1].In([&] { return seen->transform().position(); });
    EXPECT_NEAR(here.x, there.x, 1e-3f);
    EXPECT_NEAR(here.z, there.z, 1e-3f);
}

}  // namespace
}  // namespace spawntest
