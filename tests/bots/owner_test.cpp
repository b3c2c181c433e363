// Two clients on the in-process relay: only the copy of the brain that IsMine decides; the
// other copy takes the path its owner sends.
#include <gtest/gtest.h>

#include "bots/AIBrain.h"
#include "match/LootBase.h"
#include "tests/units/replication/ReplicationScene.h"

namespace {

using engine::Vector3;

const char* kBrainBotPath = "Prefabs/Test/Bots/BrainBot";

void RegisterBrainBot() {
    engine::Resources::RegisterTemplate(kBrainBotPath, [](engine::GameObject& root) {
        root.SetName("BrainBotRoot");
        engine::GameObject* body = unitrep::MakeChild(root, "Unit");
        body->AddComponent<engine::NavMeshAgent>()->SetAcceleration(100.0f);
        body->AddComponent<engine::Rigidbody>();
        body->AddComponent<engine::SphereCollider>(10.0f)->SetIsTrigger(true);
        auto* brain = body->AddComponent<AIBrain>();
        brain->TurnOn = true;
        auto* unit = body->AddComponent<CharacterUnit>();
        unit->Speed = 6.0f;
        unit->PlayerName = "bot";
        brain->UnitBase = unit;
        auto* sync = body->AddComponent<SyncTransformXZ>();
        sync->UseSyncRotation = true;
        body->AddComponent<SyncInput>();
        unitrep::BindFollow(*unit, *sync);
    });
    unitrep::NetworkManager::RegisterNetworkTemplate(kBrainBotPath);
}

TEST(BrainOnTwoClients, OnlyTheOwnersCopyDecidesAndTheOtherFollowsItsPath) {
    RegisterBrainBot();
    unitrep::Match m(2);
    ASSERT_TRUE(m.ok);
    // The other client's player stands near the bot, so the bot's path goes to that client.
    unitrep::Spawned player = m.Spawn(1, unitrep::kCharacterPath, Vector3(3.0f, 0.0f, 0.0f), UnitOwner::Player);
    unitrep::Spawned bot = m.Spawn(0, kBrainBotPath, Vector3::zero, UnitOwner::Bot);
    ASSERT_TRUE(player[1] && bot[0] && bot[1]);
    // A weapon pickup that the unarmed bot senses, on both clients: a copy that decided would
    // head for it too.
    const Vector3 pickupAt(6.0f, 0.0f, 4.0f);
    for (int client = 0; client < 2; ++client)
        m[client].In([&] {
            engine::GameObject* o = engine::GameObject::Create("WeaponPickup");
            o->transform().SetPosition(pickupAt);
            o->AddComponent<engine::SphereCollider>(0.5f)->SetIsTrigger(true);
            o->AddComponent<ModuleLoot>()->AddToLootManager = false;
            return 0;
        });
    m.StepSeconds(2.0f);  // past the loot sort's pause of 1.5 s

    AIBrain* mine = m[0].In([&] { return bot[0]->gameObject().GetComponent<AIBrain>(); });
    AIBrain* copy = m[1].In([&] { return bot[1]->gameObject().GetComponent<AIBrain>(); });
    ASSERT_TRUE(mine && copy);
    EXPECT_TRUE(mine->IsMine());
    EXPECT_FALSE(copy->IsMine());
    EXPECT_EQ(mine->NextPoint(), pickupAt);
    EXPECT_EQ(mine->LastPoint(), pickupAt);
    // The copy decided nothing of its own, and took the owner's path point on the ground.
    EXPECT_EQ(copy->NextPoint(), Vector3::zero);
    EXPECT_FLOAT_EQ(copy->LastPoint().x, pickupAt.x);
    EXPECT_FLOAT_EQ(copy->LastPoint().z, pickupAt.z);
    EXPECT_TRUE(m[1].In([&] { return bot[1]->Agent()->hasPath(); }));
    const int op = m[0].In([&] { return mine->InstanceId(); });
    EXPECT_GE(m.tap.Count(1, op, AIBrain::Path), 1u);
    EXPECT_EQ(m.tap.Count(0, op, AIBrain::Path), 0u);
}

}  // namespace
