/*
 * Checks match loot without a network: the random draws that choose a kind, the points that create
 * loot, the timed pick-up by units, and the manager's lists and counters. The world tests follow
 * one pattern: drop loot, step once so it gets its first frame, move a unit onto it, then step
 * through the pick-up time. Time passes only through those steps, so a check placed just before or
 * just after the time runs out shows exactly when the effect is applied.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "foundation/CustomArray.h"
#include "tests/match/ArenaFixture.h"

namespace arenatest {
namespace {

using engine::Vector3;
using K = Loot::PickUpType;

// The first draw picks the group: below 0.5 a module, below 0.7 armour, below 0.85 health,
// otherwise ammunition. The second picks the size, big above 0.7. So 0.84 and 0.9 give big health,
// while a module ignores the second draw.
TEST(LootDraw, FirstAndSecondDrawBoundaries) {
    struct Case {
        float v, w;
        K kind;
    };
    // 0.7f and 0.85f widen to 0.69999999 and 0.85000002: the first counts as below 0.7, the
    // second not as below 0.85; the Big test is strictly above 0.7.
    const Case cases[] = {
        {0.4999f, 0.99f, K::Module},  {0.5f, 0.7f, K::SmallArmour}, {0.7f, 0.71f, K::BigArmour},
        {0.7f, 0.7f, K::SmallArmour}, {0.85f, 0.1f, K::SmallAmmo},  {0.84f, 0.9f, K::BigHealth},
        {0.9999f, 1.0f, K::BigAmmo},  {0.0f, 1.0f, K::Module},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpawnLoot::KindOfSecondDraw(SpawnLoot::KindOfFirstDraw(c.v), c.w), c.kind) << c.v << ", " << c.w;
}

TEST_F(ArenaWorld, OfflinePointsRollEachKindAtItsOdds) {
    // A fixed seed makes the 4000 rolls the same on every run, so the statistical check below
    // cannot fail now and then.
    engine::Random::InitState(20261227);
    constexpr int n = 4000;
    for (int i = 0; i < n; ++i)
        PlacePoint(Vector3(static_cast<float>(i % 60) * 3.0f, 0.0f, static_cast<float>(i / 60) * 3.0f));
    // The points were given no kind, so each one rolls its own in this first frame.
    Step();
    std::map<K, int> counts;
    for (KindTag* tag : engine::FindObjectsOfType<KindTag>()) ++counts[tag->kind];
    // Each share is the group's odds times the size's odds. Armour has 0.7 - 0.5 = 0.2, of which
    // 0.7 is small (0.14) and 0.3 is big (0.06). Health and ammunition have 0.15 each, which gives
    // 0.105 and 0.045.
    const std::map<K, double> odds = {{K::Module, 0.5},        {K::SmallArmour, 0.14}, {K::BigArmour, 0.06},
                                      {K::SmallHealth, 0.105}, {K::BigHealth, 0.045},  {K::SmallAmmo, 0.105},
                                      {K::BigAmmo, 0.045}};
    int total = 0;
    for (const auto& [kind, p] : odds) {
        const double share = static_cast<double>(counts[kind]) / n;
        // The standard deviation of a share over n rolls. For the module it is sqrt(0.25 / 4000),
        // about 0.0079, so its share may be off by about 0.032.
        const double sigma = std::sqrt(p * (1.0 - p) / n);
        EXPECT_NEAR(share, p, 4.0 * sigma) << "kind " << static_cast<int>(kind);
        total += counts[kind];
    }
    EXPECT_EQ(total, n);  // every point holds exactly one loot
}

TEST_F(ArenaWorld, PointRefusesKindsItCannotSpawnAndMissingTemplates) {
    SpawnLoot* point = PlacePoint(Vector3(3, 0, 3));
    // Leaves a valid kind without a template, which is handled differently from an invalid kind:
    // null instead of an exception.
    point->SmallAmmo = nullptr;
    for (int bad : {7, 8, -1}) {
        try {
            point->Initialize(static_cast<K>(bad), 1'000'000'001, 0);
            // Reached only when Initialize did not throw.
            ADD_FAILURE() << "kind " << bad << " accepted";
        } catch (const ArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.ParamName(), "lootType");
        }
    }
    EXPECT_EQ(point->Initialize(K::SmallAmmo, 1'000'000'001, 0), nullptr);
    // The failed set-up must not mark the point as used, or the module set-up below would be
    // refused.
    EXPECT_FALSE(point->IsInitialized());
    EXPECT_TRUE(engine::FindObjectsOfType<KindTag>().empty());

    LootBase* made = point->Initialize(K::Module, 1'000'000'002, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->InstanceId(), 1'000'000'002);
    // The last argument selects the weapon: index 1 is the rocket launcher, which the shown model
    // confirms further down.
    EXPECT_EQ(made->ModuleIndex, 1);
    EXPECT_TRUE(point->IsInitialized());
    // The loot is there already: the first-frame roll and a repeated set-up add nothing.
    EXPECT_EQ(point->Initialize(K::BigArmour, 1'000'000'003, 0), nullptr);
    Step();
    EXPECT_EQ(engine::FindObjectsOfType<KindTag>().size(), 1u);
    auto* module = dynamic_cast<ModuleLoot*>(made);
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->ShownModel(), nullptr);
    EXPECT_EQ(module->ShownModel()->GetComponent<ModuleLootHelper>()->Type, ObjectType::RocketLauncher);
    EXPECT_EQ(module->ShownModel()->transform().parent()->gameObject().name(), "Base");
}

TEST_F(ArenaWorld, HealthLootCompletesAfterItsPickUpTime) {
    combattest::TestUnit p = Player();
    auto* loot = Drop<HealthLoot>(K::SmallHealth, Vector3(6, 0, 0));
    ASSERT_NE(loot, nullptr);
    Step();
    p.health->SetCurrentHealth(60.0f);
    MoveTo(p, Vector3(6, 0, 0));
    // The pick-up takes one second. At 0.9 s nothing has been given yet and the loot is still
    // filed; 0.2 s later it is done.
    StepSeconds(0.9f);
    EXPECT_EQ(p.health->CurrentHealth(), 60.0f);
    EXPECT_GT(loot->Alpha(), 0.8f);
    EXPECT_EQ(manager->Health().size(), 1u);
    StepSeconds(0.2f);
    EXPECT_EQ(p.health->CurrentHealth(), 100.0f);  // +50, clamped
    EXPECT_TRUE(manager->Health().empty());
    EXPECT_EQ(manager->PlayerPickUpLoot, 1);
    // Finishing the pick-up destroys the object as well as taking it off the manager's lists.
    EXPECT_TRUE(engine::FindObjectsOfType<HealthLoot>().empty());
}

// The two stays add up to 1.5 s, more than the pick-up time. Health still at 60 after the second
// stay therefore proves that leaving threw the first 0.6 s away.
TEST_F(ArenaWorld, LeavingBeforeThePickUpTimeStartsItAfresh) {
    combattest::TestUnit p = Player();
    auto* loot = Drop<HealthLoot>(K::SmallHealth, Vector3(6, 0, 0));
    Step();
    p.health->SetCurrentHealth(60.0f);
    MoveTo(p, Vector3(6, 0, 0));
    StepSeconds(0.6f);
    EXPECT_GT(loot->Alpha(), 0.5f);
    MoveTo(p, Vector3(0, 0, 0));
    Step(2);
    EXPECT_EQ(loot->Alpha(), 0.0f);
    EXPECT_TRUE(loot->UnitsEntered().empty());
    MoveTo(p, Vector3(6, 0, 0));
    StepSeconds(0.9f);
    EXPECT_EQ(p.health->CurrentHealth(), 60.0f);  // the full second again
    StepSeconds(0.2f);
    EXPECT_EQ(p.health->CurrentHealth(), 100.0f);
}

TEST_F(ArenaWorld, RingShowsTheLocalPlayersProgressWhileTheLootIsSeen) {
    combattest::TestUnit p = Player();
    combattest::TestUnit bot = Enemy("Bot", Vector3(-10, 0, 0));
    auto* loot = Drop(K::Module, Vector3(6, 0, 0));
    auto* ring = engine::GameObject::Create("Ring")->AddComponent<engine::ui::Image>();
    auto* seen = engine::GameObject::Create("Model")->AddComponent<engine::MeshRenderer>();
    loot->FillAmout = ring;
    // The ring is updated only while this renderer is visible, so the test can switch the display
    // off without stopping the pick-up.
    loot->VisibleRenderer = seen;
    ring->SetFillAmount(0.0f);
    Step();
    seen->SetVisible(true);

    MoveTo(bot, Vector3(6, 0, 0));  // a bot first: its progress is not shown
    StepSeconds(0.4f);
    EXPECT_GT(loot->Alpha(), 0.3f);
    EXPECT_EQ(ring->fillAmount(), 0.0f);
    // The bot has to leave first, so that the player's stay begins from zero progress.
    MoveTo(bot, Vector3(-10, 0, 0));
    Step(2);
    MoveTo(p, Vector3(6, 0, 0));
    StepSeconds(0.5f);
    EXPECT_NEAR(ring->fillAmount(), loot->Alpha(), 0.03f);  // the frame's update shows the last step
    EXPECT_GT(ring->fillAmount(), 0.4f);
    seen->SetVisible(false);  // out of view: the ring is left as it is
    const float shown = ring->fillAmount();
    // The stay is now 0.7 s long, still short of the full second, so the loot exists and its
    // progress has moved on while the ring has not.
    StepSeconds(0.2f);
    EXPECT_EQ(ring->fillAmount(), shown);
    seen->SetVisible(true);
    MoveTo(p, Vector3(0, 0, 0));
    Step(2);
    EXPECT_EQ(ring->fillAmount(), 0.0f) << "nobody inside: the ring empties";
}

TEST_F(ArenaWorld, HealthLootTakesInOnlyCharactersMissingAtLeastOnePoint) {
    combattest::TestUnit p = Player();
    auto* loot = Drop<HealthLoot>(K::SmallHealth, Vector3(6, 0, 0));
    Step();
    // 99.5 is the edge case: the unit is hurt, but by less than a whole point, so it is treated
    // like one at full health.
    for (float health : {100.0f, 99.5f}) {
        p.health->SetCurrentHealth(health);
        MoveTo(p, Vector3(6, 0, 0));
        // Longer than the pick-up time, so an unchanged health value is not just a matter of
        // waiting too briefly.
        StepSeconds(1.5f);
        EXPECT_TRUE(loot->UnitsEntered().empty()) << health;
        EXPECT_EQ(loot->Alpha(), 0.0f);
        EXPECT_EQ(p.health->CurrentHealth(), health);
        // Steps outside between the rounds, so that the second health value is judged on a new
        // entry.
        MoveTo(p, Vector3(0, 0, 0));
        Step(2);
    }
}

TEST_F(ArenaWorld, ArmourAndAmmunitionLoot) {
    combattest::TestUnit p = Player();
    Drop(K::BigArmour, Vector3(6, 0, 0));
    Drop(K::BigAmmo, Vector3(-6, 0, 0));
    Step();
    p.health->SetCurrentArmor(80.0f);
    // The starting amount depends on the slot, so the gain is measured against it.
    const float spare = p.slot->AdditiveAmmoCount();
    MoveTo(p, Vector3(6, 0, 0));
    StepSeconds(1.2f);
    EXPECT_EQ(p.health->CurrentArmor(), 100.0f);  // +50, clamped
    MoveTo(p, Vector3(-6, 0, 0));
    StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(p.slot->AdditiveAmmoCount(), spare + 1.0f);
    // Armour and ammunition share one counter; weapons have their own, PlayerPickUpGuns.
    EXPECT_EQ(manager->PlayerPickUpLoot, 2);
    EXPECT_TRUE(manager->Loots().empty());
}

TEST_F(ArenaWorld, ModuleLootGivesItsWeaponAndCountsOnlyThePlayersPickUps) {
    combattest::TestUnit p = Player();
    combattest::TestUnit bot = Enemy("Bot", Vector3(-20, 0, 0));
    Drop(K::Module, Vector3(6, 0, 0), 0, 0);    // the rifle
    Drop(K::Module, Vector3(-14, 0, 0), 0, 1);  // the rocket launcher
    Step();
    MoveTo(p, Vector3(6, 0, 0));
    // The bot collects its own module at the same time, far from the player, so a shared counter
    // would show 2.
    MoveTo(bot, Vector3(-14, 0, 0));
    StepSeconds(1.2f);
    ASSERT_NE(p.module(), nullptr);
    EXPECT_EQ(p.module()->ModuleConfig->ModuleType, ObjectType::Rifle);
    ASSERT_NE(bot.module(), nullptr);
    EXPECT_EQ(bot.module()->ModuleConfig->ModuleType, ObjectType::RocketLauncher);
    EXPECT_EQ(manager->PlayerPickUpGuns, 1);
    EXPECT_EQ(manager->PlayerPickUpLoot, 0);
    EXPECT_TRUE(manager->Modules().empty());
}

TEST_F(ArenaWorld, FlyingUnitIsNotTakenIn) {
    combattest::TestUnit fly = content.MakeUnit<FlyingUnit>("Fly", Vector3(0, 0, 0), UnitOwner::Bot);
    auto* loot = Drop(K::Module, Vector3(6, 0, 0));
    Step();
    MoveTo(fly, Vector3(6, 0, 0));
    // The module would be gone after one second if the flying unit were taken in.
    StepSeconds(1.5f);
    EXPECT_TRUE(loot->UnitsEntered().empty());
    EXPECT_EQ(manager->Modules().size(), 1u);
}

TEST_F(ArenaWorld, ListsFileEachLootOnceAndReadersSortACopy) {
    // The farther armour is dropped first, so the manager's list starts in the opposite order to
    // the distances and a sort in place would show.
    LootBase* far = Drop(K::SmallArmour, Vector3(10, 0, 0));
    LootBase* near = Drop(K::BigArmour, Vector3(2, 0, 0));
    LootBase* health = Drop(K::SmallHealth, Vector3(4, 0, 0));
    Step();
    // This loot is already filed and the next call passes null. Both must leave the lists as they
    // are.
    manager->AddLoot(far);
    manager->AddLoot(nullptr);
    ASSERT_EQ(manager->Armor().size(), 2u);
    EXPECT_EQ(manager->Loots().size(), 3u);
    EXPECT_EQ(manager->Health().size(), 1u);

    const LootManager::LootList sorted = manager->SortedByDistance(LootBase::PickUpType2::Armour, Vector3::zero);
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].Get(), near);
    EXPECT_EQ(manager->Armor()[0].Get(), far);  // the manager's own order is left alone

    manager->RemoveLoot(health);
    // Removing the same loot again is harmless and takes nothing else off the lists.
    manager->RemoveLoot(health);
    EXPECT_TRUE(manager->Health().empty());
    EXPECT_EQ(manager->Loots().size(), 2u);
}

TEST_F(ArenaWorld, LootPointsAreGatheredFromTheParentInChildOrder) {
    std::vector<SpawnLoot*> made;
    for (int i = 0; i < 3; ++i) {
        SpawnLoot* p = PlacePoint(Vector3(static_cast<float>(i) * 4.0f, 0, 20));
        p->transform().SetParent(&lootParent->transform(), true);
        made.push_back(p);
    }
    // Replaces whatever order the points were created in by the parent's child order. Here the two
    // agree, so the list can be compared with made.
    manager->GetLootPoints();
    ASSERT_EQ(manager->LootSpawnPoints.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(manager->LootSpawnPoints[i].Get(), made[i]);
}

TEST_F(ArenaWorld, OfflineDeathDropLeavesLootWhereTheUnitDied) {
    log.loot.clear();
    CombatHooks::Current().SpawnLoot = nullptr;
    // The manager fills the death-drop service at its creation; make a fresh one to see it.
    engine::Object::Destroy(&manager->gameObject());
    // Lets the old manager's destruction finish before the new one is created.
    Step();
    manager = engine::GameObject::Create("LootManager2")->AddComponent<LootManager>();
    manager->LootParent = lootParent;
    manager->SpawnLootPrefab = &arena.point;
    ASSERT_TRUE(CombatHooks::Current().SpawnLoot);

    combattest::TestUnit bot = Enemy("Bot", Vector3(8, 0, 3));
    Step();
    // Taken while the unit still lives, because the drop's id is derived from it.
    const int objectId = bot.unit->gameObject().GetInstanceID();
    bot.health->ApplyDamage(Vector3(8, 0, 3), 1000.0f, true, nullptr, false);
    Step();
    ASSERT_EQ(manager->Loots().size(), 1u);
    LootBase* loot = manager->Loots()[0].Get();
    EXPECT_LT(loot->InstanceId(), 0);
    // Offline the peer is 0, which leaves the object id unchanged, and that id is already
    // negative.
    EXPECT_EQ(loot->InstanceId(), DeathDropLootId(objectId, 0));
    // The drop may land beside the unit, so x and z each get a margin of 1.5.
    EXPECT_NEAR(loot->transform().position().x, 8.0f, 1.5f);
    EXPECT_NEAR(loot->transform().position().z, 3.0f, 1.5f);
    ASSERT_EQ(lootParent->transform().childCount(), 1);
}

}  // namespace
}  // namespace arenatest
