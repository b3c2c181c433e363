// The safe zone between clients of one match on the in-process relay: the match owner's
// circles reach the others, no zone without the all-loaded answer, and a new owner starts a
// zone the old one never started.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "tests/match/ArenaFixture.h"
#include "tests/network/NetFixture.h"

using namespace arenatest;
using engine::Vector3;

namespace {

constexpr int kZoneId = 4242;

struct ZoneClient {
    MovingBattleArea* zone = nullptr;
    UnitsController* registry = nullptr;
};

}  // namespace

class ZoneNet : public NetFixture {
protected:
    // Every client gets the island, the hub with its player's unit and the scene's zone under
    // its fixed id.
    void StartZoneMatch(int n) {
        StartMatch(n);
        zones.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            TestClient& c = clients[static_cast<std::size_t>(i)];
            ZoneClient& z = zones[static_cast<std::size_t>(i)];
            c.In([&] {
                engine::PhysicsWorld::Of(*c.engine);
                auto* nav = c.engine->AddSystem<engine::NavigationSystem>();
                engine::GameObject* island = engine::GameObject::Create("Island");
                island->transform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
                island->AddComponent<engine::NavMeshSource>()->SetBox(Vector3::zero, Vector3(160.0f, 1.0f, 160.0f));
                ASSERT_TRUE(nav->BakeScene(c.engine->activeScene()));
                engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
                auto* hub = hubObject->AddComponent<GameControllers>();
                z.registry = hubObject->AddComponent<UnitsController>();
                hub->UnitsController = z.registry;
                z.zone = MakeZone(Vector3::zero);
                z.zone->SetInstanceId(kZoneId);
                z.zone->SetOwnerType(NetworkBehaviour::NetworkOwnerType::StaticInScene);
                c.manager->SaveBehaviour(z.zone);
                combattest::TestUnit me = content.MakeUnit("Me", Vector3(1, 0, 1), UnitOwner::Player);
                z.registry->SetActiveUnit(me.unit);
            });
        }
    }

    void AllLoaded() {
        for (auto& c : clients) c.manager->AllPlayersIsLoaded = true;
    }

    combattest::CombatContent content;
    std::vector<ZoneClient> zones;
};

TEST_F(ZoneNet, OwnersCirclesReachTheOtherClient) {
    StartZoneMatch(2);
    AllLoaded();
    StepAll(5);
    ASSERT_TRUE(clients[0].manager->IsMatchOwner());
    ASSERT_TRUE(zones[0].zone->HasCircles());
    ASSERT_TRUE(zones[1].zone->HasCircles());
    const auto& sent = zones[0].zone->MovingAreas;
    const auto& got = zones[1].zone->MovingAreas;
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_LT(Vector3::Distance(got[i].Position, sent[i].Position), 1e-4f) << i;
        EXPECT_FLOAT_EQ(got[i].Radius, sent[i].Radius) << i;
    }
    // The first move starts wider on the receiver: 1.5 against 1.1 times the start radius.
    EXPECT_GT(zones[1].zone->RedCircle->Radius, zones[0].zone->RedCircle->Radius);
    clients[1].In([&] {
        // A peer that is not the match owner cannot re-seed the zone.
        NetworkPackage forged(backend::DeliveryIntent::Reliable, MovingBattleArea::Circles);
        forged.SetInt(1).SetVector3(Vector3(70, 0, 70)).SetFloat(1.0f);
        clients[1].manager->SendRecord(kZoneId, forged.Data());
    });
    StepAll(3);
    EXPECT_EQ(zones[0].zone->MovingAreas.size(), 7u);
    EXPECT_LT(Vector3::Distance(zones[0].zone->MovingAreas[0].Position, sent[0].Position), 1e-4f);
}

TEST_F(ZoneNet, WithoutTheAllLoadedAnswerNoClientStartsTheZone) {
    StartZoneMatch(2);
    StepAll(120);
    EXPECT_FALSE(zones[0].zone->HasCircles());
    EXPECT_FALSE(zones[1].zone->HasCircles());
    EXPECT_EQ(zones[0].zone->CurStep(), -1);
}

TEST_F(ZoneNet, ANewOwnerStartsTheZoneTheLeaverNeverStarted) {
    StartZoneMatch(3);
    // The owner has no unit yet, so it has not computed the circles when it leaves.
    zones[0].registry->SetActiveUnit(nullptr);
    AllLoaded();
    StepAll(5);
    for (const ZoneClient& z : zones) ASSERT_FALSE(z.zone->HasCircles());
    backend::RelayRecord left;
    left.SetInt(1, 1);
    ASSERT_TRUE(relay->Server().SendFromServer("match-1", 803, left, {2, 3}));
    StepAll(5);
    EXPECT_TRUE(clients[1].manager->IsMatchOwner());
    ASSERT_TRUE(zones[1].zone->HasCircles());
    ASSERT_TRUE(zones[2].zone->HasCircles()) << "the new owner's circles arrived";
    EXPECT_LT(Vector3::Distance(zones[2].zone->MovingAreas[3].Position, zones[1].zone->MovingAreas[3].Position), 1e-4f);
}
