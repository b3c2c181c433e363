// A headless match on a small island: loot points rolled offline, the safe zone closing over
// the whole timeline with its vehicle drops falling onto the ground, and the player walking
// from loot to loot, nearest first, picking them up.
#include <gtest/gtest.h>

#include "match/LootFall.h"
#include "tests/match/ArenaFixture.h"

namespace arenatest {
namespace {

using engine::Vector3;

class ArenaMatch : public ZoneWorld {
protected:
    void SetUp() override {
        ZoneWorld::SetUp();
        engine::Random::InitState(2026);
    }
};

TEST_F(ArenaMatch, ZoneClosesWhileThePlayerCollectsTheLevelsLoot) {
    for (int i = 0; i < 8; ++i) PlacePoint(Vector3(-21.0f + 6.0f * static_cast<float>(i), 0.0f, 12.0f));
    combattest::TestUnit p = Player(Vector3(0, 0, -10));
    combattest::TestUnit bot = Enemy("Bot", Vector3(75, 0, 75));  // far outside the zone's reach
    const engine::Ref<engine::GameObject> botRoot(bot.root);
    const engine::Ref<engine::GameObject> playerRoot(p.root);
    zone = MakeZone(Vector3::zero);
    Step();
    p.health->SetCurrentHealth(20.0f);
    ASSERT_EQ(manager->Loots().size(), 8u);

    // The player walks 6 m/s to the nearest loot of the level (not the bot's drop out in the
    // red zone), by the manager's sorted copy.
    const float speed = 6.0f;
    for (float t = 0.0f; t < 150.0f; t += combattest::kDt) {
        const Vector3 here = p.root->transform().position();
        Vector3 goal = zone->WhiteCircle->transform().position();  // with nothing left, the safe area
        for (LootBase::PickUpType2 kind : {LootBase::PickUpType2::Module, LootBase::PickUpType2::Armour,
                                           LootBase::PickUpType2::Ammo, LootBase::PickUpType2::Health}) {
            LootManager::LootList nearest = manager->SortedByDistance(kind, here);
            std::erase_if(nearest, [](const engine::Ref<LootBase>& l) { return l->transform().position().x > 30.0f; });
            if (nearest.empty()) continue;
            goal = nearest.front()->transform().position();
            break;
        }
        Vector3 to = goal - here;
        to.y = 0.0f;
        if (to.magnitude() > 0.05f)
            p.root->transform().SetPosition(here + to.normalized() * std::min(speed * combattest::kDt, to.magnitude()));
        Step();
    }
    // Left: the three vehicle loots and the bot's death drop.
    EXPECT_EQ(manager->Loots().size(), 4u);
    EXPECT_EQ(manager->PlayerPickUpGuns + manager->PlayerPickUpLoot, 8);
    EXPECT_EQ(zone->CurStep(), 5);
    EXPECT_FLOAT_EQ(zone->RedCircle->Radius, 12.5f);
    EXPECT_FALSE(botRoot) << "the far bot burned in the red zone";
    ASSERT_TRUE(playerRoot) << "the player stayed inside";
    ASSERT_EQ(drops.size(), 3u);
    for (const VehicleDrop& drop : drops) {
        ASSERT_TRUE(drop.object);
        const LootFall* fall = drop.object->GetComponent<LootFall>();
        EXPECT_TRUE(fall->Landed());
        EXPECT_NEAR(fall->transform().position().y, 0.0f, 0.3f) << "on the ground";
    }
    EXPECT_EQ(manager->Units().size(), 3u) << "the vehicle loot waits to be taken";
}

}  // namespace
}  // namespace arenatest
