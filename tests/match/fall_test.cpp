/*
 * Drops LootFall objects over a baked island and checks where, when and how often they land, first
 * on one engine and then between two clients. A drop works out its EndPoint once it is stepped, so
 * each test runs a frame before reading it or starting its clock. From there the drop moves
 * towards that point for FallTime seconds and raises OnEndFall a single time. The network test
 * spawns the drop on the match owner and follows the copy on the other client until the owner
 * removes it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "match/LootFall.h"
#include "tests/match/ArenaFixture.h"
#include "tests/network/NetFixture.h"

namespace arenatest {
namespace {

using engine::Vector3;

const char* kDropPath = "Prefabs/Test/SupplyDrop";

// Shared by the local drops and the network template, so both set the values while the object is
// being built, before its first frame.
void BuildDrop(engine::GameObject& root, float fallTime, float randomRange) {
    auto* fall = root.AddComponent<LootFall>();
    fall->FallTime = fallTime;
    fall->RandomRange = randomRange;
}

// Ground 2 m up: an island whose navigation mesh lies at y = 2.
class FallWorld : public ArenaWorld {
protected:
    void SetUp() override {
        ArenaWorld::SetUp();
        auto* nav = engine.AddSystem<engine::NavigationSystem>();
        engine::GameObject* island = engine::GameObject::Create("Island");
        island->transform().SetPosition(Vector3(0.0f, 1.5f, 0.0f));
        // The box is 1 high and centred at y = 1.5, so its top lies at 1.5 + 0.5 = 2. It reaches
        // 30 to each side of the origin; a drop at x = 200 has no ground below it.
        island->AddComponent<engine::NavMeshSource>()->SetBox(Vector3::zero, Vector3(60.0f, 1.0f, 60.0f));
        ASSERT_TRUE(nav->BakeScene(engine.activeScene()));
    }

    LootFall* DropAt(const Vector3& at, float fallTime, float randomRange) {
        LootFall* fall = nullptr;
        engine::BuildObject("SupplyDrop", [&](engine::GameObject& root) {
            // Placed before LootFall is added, so the component finds the drop at its starting
            // height from the beginning.
            root.transform().SetPosition(at);
            BuildDrop(root, fallTime, randomRange);
            fall = root.GetComponent<LootFall>();
        });
        return fall;
    }
};

TEST_F(FallWorld, FallsStraightOntoTheGroundBelowInItsFallTime) {
    LootFall* fall = DropAt(Vector3(5, 20, 5), 3.0f, 0.0f);
    int ends = 0;
    fall->OnEndFall.Subscribe([&] { ++ends; });
    Step();
    const float start = engine::Time::time();
    EXPECT_NEAR(fall->EndPoint.x, 5.0f, 1e-3f);
    EXPECT_NEAR(fall->EndPoint.z, 5.0f, 1e-3f);
    EXPECT_NEAR(fall->EndPoint.y, 2.0f, 0.3f) << "the ground height";
    EXPECT_FLOAT_EQ(fall->transform().localScale().x, 2.5f);
    // Stops short of the full 3 seconds: until then the drop must stay above its end point without
    // reporting a landing. The three steps after the loop cover the rest.
    while (engine::Time::time() - start < 2.95f) {
        Step();
        EXPECT_EQ(ends, 0);
        EXPECT_GT(fall->transform().position().y, fall->EndPoint.y);
    }
    Step(3);
    EXPECT_EQ(ends, 1);
    EXPECT_LT(Vector3::Distance(fall->transform().position(), fall->EndPoint), 1e-4f);
    EXPECT_FLOAT_EQ(fall->transform().localScale().x, 1.0f);
    EXPECT_EQ(fall->SwayOffset().magnitude(), 0.0f);
    // Another second on the ground must not raise the event again.
    StepSeconds(1.0f);
    EXPECT_EQ(ends, 1);
}

TEST_F(FallWorld, SwayStaysWithinItsRangeAndTheFallStillEndsOnTime) {
    // A fixed seed gives the same sway and landing point on each run.
    engine::Random::InitState(3);
    LootFall* fall = DropAt(Vector3(-5, 20, 0), 3.0f, 1.0f);
    int ends = 0;
    float endedAt = 0.0f;
    fall->OnEndFall.Subscribe([&] {
        ++ends;
        endedAt = engine::Time::time();
    });
    Step();
    const float start = engine::Time::time();
    // RandomRange also moves the landing point, by up to 1 on each axis: a drop from x = -5 may
    // end anywhere from -6 to -4.
    EXPECT_LE(std::fabs(fall->EndPoint.x + 5.0f), 1.0f + 1e-3f);
    EXPECT_LE(std::fabs(fall->EndPoint.z), 1.0f + 1e-3f);
    float widest = 0.0f;
    // The 4 second limit lets a drop that never lands fail the check below instead of looping
    // forever.
    while (ends == 0 && engine::Time::time() - start < 4.0f) {
        Step();
        widest = std::max(widest, fall->SwayOffset().magnitude());
    }
    EXPECT_EQ(ends, 1);
    // The landing is noticed on a frame, so it may be off by up to one frame from the 3 seconds.
    EXPECT_NEAR(endedAt - start, 3.0f, combattest::kDt + 1e-3f);
    // Shows that the sway really moved the drop at some point and did not stay at zero throughout.
    EXPECT_GT(widest, 0.0f);
    // The last frame placed it with the sway as it stood before that frame's smoothing step.
    EXPECT_LT(Vector3::Distance(fall->transform().position(), fall->EndPoint + fall->SwayOffset()), 0.01f);
}

TEST_F(FallWorld, NoGroundBelowKeepsItsHeightAndZeroFallTimeLandsAtOnce) {
    // Joins two edge cases: no ground within reach, where the drop ends at its own height, and a
    // fall time of zero, which must not turn the position into NaN or infinity.
    LootFall* fall = DropAt(Vector3(200, 20, 200), 0.0f, 0.0f);
    int ends = 0;
    fall->OnEndFall.Subscribe([&] { ++ends; });
    Step(2);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(fall->transform().position().isFinite());
    EXPECT_LT(Vector3::Distance(fall->transform().position(), Vector3(200, 20, 200)), 1e-4f);
}

class FallNet : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        // Registered before the match starts, under the same path for loading and for network
        // spawning. With a range of 0 the landing point has no random part.
        engine::Resources::RegisterTemplate(kDropPath, [](engine::GameObject& root) { BuildDrop(root, 2.0f, 0.0f); });
        NetworkManager::RegisterNetworkTemplate(kDropPath);
        StartMatch(2);
        // Each client has an engine of its own, so each needs its own island and its own baked
        // mesh.
        for (auto& c : clients)
            c.In([&] {
                auto* nav = c.engine->AddSystem<engine::NavigationSystem>();
                engine::GameObject* island = engine::GameObject::Create("Island");
                island->transform().SetPosition(Vector3(0.0f, 1.5f, 0.0f));
                island->AddComponent<engine::NavMeshSource>()->SetBox(Vector3::zero, Vector3(60.0f, 1.0f, 60.0f));
                ASSERT_TRUE(nav->BakeScene(c.engine->activeScene()));
            });
    }
};

TEST_F(FallNet, OtherClientPlaysTheOwnersFallAndRemovesItWhenTold) {
    ASSERT_TRUE(clients[0].manager->IsMatchOwner());
    LootFall* fall = clients[0].In([&] {
        engine::GameObject* drop =
            NetworkManager::NetworkInstantiate(kDropPath, Vector3(3, 20, -4), engine::Quaternion::identity, true);
        return drop->GetComponent<LootFall>();
    });
    LootFall* copy = nullptr;
    // The copy shows up only after the spawn has travelled, so client 1 is asked after each frame,
    // for at most five, under the id the owner's drop carries.
    for (int f = 0; f < 5 && !copy; ++f) {
        StepAll(1);
        copy = clients[1].In([&] { return clients[1].manager->GetBehaviour<LootFall>(fall->InstanceId()); });
    }
    ASSERT_NE(copy, nullptr);
    StepAll(3);
    EXPECT_TRUE(copy->Falling());
    // Both clients head for the same point, so the copy can play the fall by itself and still land
    // where the owner's drop does.
    EXPECT_LT(Vector3::Distance(copy->EndPoint, fall->EndPoint), 1e-4f);
    // Has to outlast the 2 second fall set in the template.
    StepAll(150);
    EXPECT_TRUE(copy->Landed());
    EXPECT_LT(Vector3::Distance(copy->transform().position(), fall->transform().position()), 1e-4f);

    engine::Ref<engine::GameObject> copyObject(&copy->gameObject());
    // Called on the owner alone; the copy must disappear through the message this sends. The
    // reference above was taken first, as copy cannot be used afterwards.
    clients[0].In([&] { fall->DestroyDrop(); });
    StepAll(3);
    EXPECT_FALSE(copyObject);
}

}  // namespace
}  // namespace arenatest
