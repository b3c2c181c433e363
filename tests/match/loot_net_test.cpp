// Loot between two clients of one match on the in-process relay: the level's loot points set
// up by the relay server, a death drop echoed to both clients, a pickup that removes the other
// client's copy, through the match's relay operations.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/physics/PhysicsWorld.h"
#include "match/RTPacketParsers.h"
#include "tests/match/ArenaFixture.h"
#include "tests/network/NetFixture.h"

using namespace arenatest;
using combattest::CombatContent;
using combattest::TestUnit;
using engine::Vector3;

namespace {

const char* kCharacterPath = "Units/ArenaCharacter";

// One client's scene, at the same index as in `clients`. The pointers own nothing and stay null
// until StartLootMatch fills them, so a test must call that before using them or Spawn.
struct ClientScene {
    UnitsController* registry = nullptr;
    LootManager* loot = nullptr;
};

TEST(DeathDropIds, StayNegativeAndApartPerPeer) {
    std::set<int> seen;
    // Five peers times five object ids make 25 ids. The list has a positive id and one next to
    // INT_MIN, because the result must stay negative even when the arithmetic wraps. The count
    // below tolerates at most five coinciding.
    for (int peer : {0, 1, 2, 20, 127})
        for (int objectId : {-1, -2, -16777216, INT_MIN + 1, 5}) {
            const int id = DeathDropLootId(objectId, peer);
            EXPECT_LT(id, 0) << peer << " " << objectId;
            seen.insert(id);
        }
    // Object serials differ below 2^24, so every pair above but the wrapped ones is distinct.
    EXPECT_GE(seen.size(), 20u);
    EXPECT_NE(DeathDropLootId(-7, 1), DeathDropLootId(-7, 2));
    // Peer 0 leaves the object id as it is, while other peers shift it, so the same -7 on peers 1
    // and 2 gives two ids.
    EXPECT_EQ(DeathDropLootId(-7, 0), -7);
    // Positive ids count as relay loot from 1,000,000,000 upwards and negative ones such as death
    // drops count too. Small positive ids do not.
    EXPECT_FALSE(LootManager::IsRelayLootId(1));
    EXPECT_FALSE(LootManager::IsRelayLootId(999'999'999));
    EXPECT_TRUE(LootManager::IsRelayLootId(1'000'000'000));
    EXPECT_TRUE(LootManager::IsRelayLootId(-1));
}

}  // namespace

class LootNet : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        engine::Random::InitState(5);
        // The builder captures the fixture and uses its `content` whenever a unit is made, so the
        // fixture must outlive such calls. Units start with owner Null; Spawn or the instantiate
        // handler sets the side afterwards.
        engine::Resources::RegisterTemplate(kCharacterPath, [this](engine::GameObject& root) {
            content.BuildUnit<CharacterUnit>(root, "Character", UnitOwner::Null);
        });
        NetworkManager::RegisterNetworkTemplate(kCharacterPath);
    }

    // Starts a two-client match and builds the same loot scene on both. The relay operations are
    // registered first, so they are in place before the match starts and any record arrives.
    void StartLootMatch() {
        RTPacketParsers::PostAwake();
        backend::RelayMatchSetup setup;
        setup.AccessTokens = {"token-1", "token-2"};
        setup.ScriptedAnswers = true;
        // Must equal the number of points built per scene below, since the relay addresses a point
        // by its index.
        setup.LootPointCount = 2;
        setup.ModuleCount = 2;
        setup.Seed = 11;
        StartMatch(setup);
        for (std::size_t i = 0; i < 2; ++i) {
            TestClient& c = clients[i];
            ClientScene& scene = scenes[i];
            c.In([&] {
                engine::PhysicsWorld::Of(*c.engine);
                engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
                auto* hub = hubObject->AddComponent<GameControllers>();
                scene.registry = hubObject->AddComponent<UnitsController>();
                hub->UnitsController = scene.registry;
                scene.loot = engine::GameObject::Create("LootManager")->AddComponent<LootManager>();
                scene.loot->LootParent = engine::GameObject::Create("LootParent");
                scene.loot->SpawnLootPrefab = &arena.point;
                for (int p = 0; p < 2; ++p) {
                    engine::GameObject* point = engine::GameObject::Create("LootPoint" + std::to_string(p));
                    // The points lie at x = -10 and x = -15, well away from where the tests place
                    // their units, so nobody collects this loot by accident.
                    point->transform().SetPosition(Vector3(-10.0f - 5.0f * p, 0, 0));
                    auto* spawn = point->AddComponent<SpawnLoot>();
                    arena.Fill(*spawn);
                    // The position in this list is the index the relay's records use, so the
                    // points must be added in order.
                    scene.loot->LootSpawnPoints.emplace_back(spawn);
                }
                NetworkManager* manager = c.manager;
                // A unit that arrives over the network is filed as an enemy in this client's own
                // registry. `scene` refers to an element of the fixture's array, so the captured
                // reference stays valid after this loop.
                c.events->OnNetworkInstantiate.Subscribe([&scene](const std::string&, engine::GameObject* root) {
                    TestUnit u = CombatContent::Find(*root);
                    u.unit->SetIsPlayer(UnitOwner::Enemy);
                    UnitsController::Add(scene.registry->EnemyUnits, u.unit);
                });
                // Sent to the relay server alone, and last, so that any answer finds the points
                // already listed.
                manager->SendRecord(150, backend::RelayRecord{}, {backend::RelayServerPeerId});
            });
        }
        // Gives the answers time to arrive; the tests expect both points to be filled when this
        // method returns.
        StepAll(4);
    }

    // Makes a networked unit owned by client `i` and its active player there. The other client has
    // its copy only after some steps, so callers step before relying on it.
    TestUnit Spawn(std::size_t i, const Vector3& at) {
        return clients[i].In([&] {
            engine::GameObject* root =
                NetworkManager::NetworkInstantiate(kCharacterPath, at, engine::Quaternion::identity, true);
            TestUnit u = CombatContent::Find(*root);
            u.unit->SetIsPlayer(UnitOwner::Player);
            UnitsController::Add(scenes[i].registry->PlayerUnits, u.unit);
            scenes[i].registry->SetActiveUnit(u.unit);
            return u;
        });
    }

    // Both clients share these two, and each loot manager points straight into `arena`, so they
    // have to live as long as the scenes.
    combattest::CombatContent content;
    ArenaContent arena;
    ClientScene scenes[2];
};

TEST_F(LootNet, LevelPointsGetTheRelaysLootUnderTheSameIdsOnEveryClient) {
    StartLootMatch();
    for (std::size_t i = 0; i < 2; ++i) {
        clients[i].In([&] {
            for (int p = 0; p < 2; ++p) {
                SpawnLoot* point = scenes[i].loot->LootSpawnPoints[static_cast<std::size_t>(p)].Get();
                ASSERT_TRUE(point->IsInitialized()) << "client " << i << " point " << p;
                LootBase* loot = point->SpawnedLoot();
                ASSERT_NE(loot, nullptr);
                // Ids follow the point's index: point 0 gets FirstRelayLootId and point 1 the next
                // one, on both clients alike.
                EXPECT_EQ(loot->InstanceId(), LootManager::FirstRelayLootId + p);
                EXPECT_EQ(clients[i].manager->GetBehaviour(loot->InstanceId()), loot);
            }
            EXPECT_EQ(scenes[i].loot->Loots().size(), 2u);
        });
    }
}

// A second match in the same process: the first one's teardown cleared the relay operations,
// and the second registers them again, so its loot points and death drops still arrive.
TEST_F(LootNet, ASecondMatchInTheSameProcessGetsItsLootPointsAndDeathDrops) {
    for (int match = 0; match < 2; ++match) {
        // The test framework runs the first SetUp and the last TearDown itself, so this pair
        // between the matches keeps the calls balanced.
        if (match > 0) {
            TearDown();
            SetUp();
        }
        StartLootMatch();
        for (std::size_t i = 0; i < 2; ++i)
            clients[i].In([&] {
                for (const auto& point : scenes[i].loot->LootSpawnPoints)
                    EXPECT_TRUE(point->IsInitialized()) << "match " << match << " client " << i;
            });
        TestUnit victim = Spawn(1, Vector3(10, 0, 0));
        StepAll(3);
        clients[1].In([&] { victim.health->ApplyDamage(Vector3(10, 0, 0), 1000.0f, true, nullptr, false); });
        StepAll(4);
        // Two level loots plus one death drop make three on each client.
        for (std::size_t i = 0; i < 2; ++i)
            clients[i].In([&] { EXPECT_EQ(scenes[i].loot->Loots().size(), 3u) << "match " << match << " client " << i; });
    }
}

TEST_F(LootNet, DeathDropReachesBothClientsAndAPickUpRemovesTheOtherCopy) {
    StartLootMatch();
    TestUnit victim = Spawn(1, Vector3(10, 0, 0));
    TestUnit player = Spawn(0, Vector3(0, 0, 8));
    StepAll(3);
    // Read while the unit is still alive, because the drop's id is derived from it after the
    // death.
    const int objectId = victim.unit->gameObject().GetInstanceID();
    clients[1].In([&] { victim.health->ApplyDamage(Vector3(10, 0, 0), 1000.0f, true, nullptr, false); });
    // The dying unit's client shows nothing until the relay's answer.
    clients[1].In([&] { EXPECT_EQ(scenes[1].loot->Loots().size(), 2u); });
    StepAll(4);
    // The victim belongs to `clients[1]`, which is peer 2 in the match; the id depends on that
    // number, not on the array index.
    const int dropId = DeathDropLootId(objectId, 2);
    LootBase* drops[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        clients[i].In([&] {
            ASSERT_EQ(scenes[i].loot->Loots().size(), 3u) << "client " << i;
            drops[i] = clients[i].manager->GetBehaviour(dropId)
                           ? dynamic_cast<LootBase*>(clients[i].manager->GetBehaviour(dropId))
                           : nullptr;
            ASSERT_NE(drops[i], nullptr) << "client " << i;
            EXPECT_LT(Vector3::Distance(drops[i]->transform().position(), Vector3(10, 0.1f, 0)), 0.8f);
        });
    }
    // A failed ASSERT inside a lambda leaves only that lambda, so the pointers are checked again
    // here before they are dereferenced.
    ASSERT_TRUE(drops[0] && drops[1]);
    EXPECT_EQ(typeid(*drops[0]), typeid(*drops[1]));

    // Client 1's player collects it: given there, its copy on client 2 is only removed.
    engine::Ref<engine::GameObject> remoteCopy(&drops[1]->gameObject());
    // Standing on the drop is what collects it; the steps that follow leave time for the pickup
    // and for the removal to reach the other client.
    clients[0].In([&] {
        player.health->SetCurrentHealth(50.0f);
        player.root->transform().SetPosition(drops[0]->transform().position());
    });
    StepAll(90);
    EXPECT_FALSE(remoteCopy);
    for (std::size_t i = 0; i < 2; ++i) {
        clients[i].In([&] {
            EXPECT_EQ(clients[i].manager->GetBehaviour(dropId), nullptr) << "client " << i;
            EXPECT_EQ(scenes[i].loot->Loots().size(), 2u) << "client " << i;
        });
    }
    // The drop may be a gun or other loot, each with its own counter, so the sum is checked: one
    // on the collecting client, none where the copy was merely removed.
    const int counted = scenes[0].loot->PlayerPickUpLoot + scenes[0].loot->PlayerPickUpGuns;
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(scenes[1].loot->PlayerPickUpLoot + scenes[1].loot->PlayerPickUpGuns, 0);
}

TEST_F(LootNet, ALootPointOutsideTheLevelOrAKindNoPointHoldsIsDroppedWithALogLine) {
    StartLootMatch();
    std::vector<std::string> warnings;
    engine::Log::MessageReceived().Subscribe([&](const std::string& text, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Warning) warnings.push_back(text);
    });
    struct Case {
        int index, kind;
        const char* why;
    };
    // Index 2 is one past the last point and -1 lies before the first. The bad kinds go with valid
    // indices 0 and 1, so that the kind is what gets refused.
    for (const Case c : {Case{2, 0, "the level has 2 loot points"}, Case{-1, 0, "the level has 2 loot points"},
                         Case{0, 7, "no loot of that kind"}, Case{1, -3, "no loot of that kind"}}) {
        backend::RelayRecord r;
        // The loot id, for example 1,500,000,002 for index 2, is within the relay's range, so the
        // id gives no reason for the refusal.
        r.SetInt(1, c.index).SetInt(2, 1'500'000'000 + c.index).SetInt(3, c.kind).SetInt(4, 0);
        relay->Server().SendFromServer("match-1", 151, r);
        // The record is handled during the steps below, so clearing here leaves only this case's
        // warnings and the first one can be examined.
        warnings.clear();
        StepAll(2);
        ASSERT_FALSE(warnings.empty()) << c.index << " " << c.kind;
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
    }
    backend::RelayRecord drop;
    // The drop's id sits in a nested record; -99 is negative as death-drop ids are, and is looked
    // up at the end.
    drop.SetRecord(1, backend::RelayRecord{}.SetInt(2, -99));
    drop.SetInt(2, 7);
    relay->Server().SendFromServer("match-1", 153, drop);
    StepAll(2);
    for (std::size_t i = 0; i < 2; ++i)
        clients[i].In([&] {
            // Still the two level loots: none of the four point records nor the drop added
            // anything.
            EXPECT_EQ(scenes[i].loot->Loots().size(), 2u) << "nothing was made on client " << i;
            EXPECT_EQ(clients[i].manager->GetBehaviour(-99), nullptr);
        });
}
