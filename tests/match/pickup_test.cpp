// The self-contained pickup.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/match/ArenaFixture.h"

namespace arenatest {
namespace {

using engine::Vector3;
using K = Loot::PickUpType;

// Adds to the arena world a builder for Loot pickups, a count of finished pick-ups and a list of
// the sounds played. The sound hook is replaced after the base set-up, so that this recorder is
// the one in force.
class PickupWorld : public ArenaWorld {
protected:
    void SetUp() override {
        ArenaWorld::SetUp();
        VisualHooks::Current().PlaySound = [this](const std::shared_ptr<const Sound>& sound, const Vector3&) {
            // Sounds are told apart by pointer, not by content, so each of the five members has to
            // be its own object.
            sounds.push_back(sound == heal     ? "HealPickUp"
                             : sound == shield ? "ShieldPickUp"
                             : sound == ammo   ? "AmmoPickUp"
                             : sound == weapon ? "WeaponPickUp"
                             : sound == chest  ? "ChestPickUp"
                                               : "other");
        };
    }

    // Builds one pickup at the given place. The kind is set inside the build callback, so the
    // pickup already knows it when its first frame runs. The returned pointer is good only until
    // the pickup is consumed.
    Loot* Place(K kind, const Vector3& at) {
        Loot* loot = nullptr;
        engine::BuildObject("Loot", [&](engine::GameObject& root) {
            root.transform().SetPosition(at);
            Build(root);
            loot = root.GetComponent<Loot>();
            loot->CurrentPickUpType = kind;
        });
        return loot;
    }

    // Puts a complete pickup on root: trigger, model holder, templates and sounds. The chest's
    // template uses it too, so the pickups from a burst are built just like placed ones and add to
    // the same counter.
    void Build(engine::GameObject& root) {
        AddTrigger(root);
        engine::GameObject* object = engine::GameObject::Create("ObjectLoot");
        object->transform().SetParent(&root.transform(), false);
        // The shown model is attached below the object with this name, which the module test
        // checks.
        engine::GameObject* base = engine::GameObject::Create("Base");
        base->transform().SetParent(&object->transform(), false);
        auto* loot = root.AddComponent<Loot>();
        // With a single entry a module pickup can only show and give the rifle.
        loot->Modules = {&arena.rifleModel};
        loot->SmallArmorObj = loot->BigArmorObj = loot->SmallHealthObj = loot->BigHealthObj = &model;
        loot->SmallAmmoObj = loot->BigAmmoObj = loot->Chest = &model;
        // Only the template's address is stored here. Build runs again when a chest opens, not
        // while the chest itself is being built.
        loot->ChestLoot = &chestLoot;
        loot->HealPickUp = heal;
        loot->ShieldPickUp = shield;
        loot->AmmoPickUp = ammo;
        loot->WeaponPickUp = weapon;
        loot->ChestPickUp = chest;
        loot->OnLootPickUp.Subscribe([this] { ++pickedUp; });
    }

    // An empty model is enough, since the tests look only at where the model hangs and what the
    // pickup gives.
    engine::Template model{"Loot/Model", [](engine::GameObject&) {}};
    engine::Template chestLoot{"Loot/ChestLoot", [this](engine::GameObject& root) { Build(root); }};
    std::shared_ptr<const Sound> heal = std::make_shared<Sound>(), shield = std::make_shared<Sound>(),
                                 ammo = std::make_shared<Sound>(), weapon = std::make_shared<Sound>(),
                                 chest = std::make_shared<Sound>();
    std::vector<std::string> sounds;
    int pickedUp = 0;
};

// Runs four kinds one after the other on the same player and checks each just before and just
// after its own time, for example at 0.65 s and 0.85 s for armour.
TEST_F(PickupWorld, EachKindAppliesItsAmountAfterItsTime) {
    struct Case {
        K kind;
        float pickUpTime;
        const char* sound;
    };
    const Case cases[] = {{K::BigArmour, 0.75f, "ShieldPickUp"},
                          {K::SmallHealth, 0.75f, "HealPickUp"},
                          {K::SmallAmmo, 0.5f, "AmmoPickUp"},
                          {K::BigAmmo, 0.5f, "AmmoPickUp"}};
    combattest::TestUnit p = Player();
    p.slot->SpawnModule(ObjectType::Rifle);
    Step();
    // Both values start below their maximum, since a unit that has nothing to gain is not taken
    // in.
    p.health->SetCurrentArmor(90.0f);
    p.health->SetCurrentHealth(50.0f);
    float x = 6.0f;
    for (const Case& c : cases) {
        Loot* loot = Place(c.kind, Vector3(x, 0, 0));
        Step();
        // Read after the first step: the pickup sets this time itself, according to its kind.
        EXPECT_FLOAT_EQ(loot->PickUpTime, c.pickUpTime);
        // Values are taken anew for each case, because the earlier pickups have already changed
        // the player.
        const float armour = p.health->CurrentArmor();
        const float health = p.health->CurrentHealth();
        const float spare = p.slot->AdditiveAmmoCount();
        sounds.clear();
        MoveTo(p, Vector3(x, 0, 0));
        StepSeconds(c.pickUpTime - 0.1f);
        EXPECT_FLOAT_EQ(p.health->CurrentArmor(), armour) << static_cast<int>(c.kind);
        StepSeconds(0.2f);
        switch (c.kind) {
            case K::BigArmour: EXPECT_FLOAT_EQ(p.health->CurrentArmor(), 100.0f); break;  // +50, clamped
            case K::SmallHealth: EXPECT_FLOAT_EQ(p.health->CurrentHealth(), health + 20.0f); break;
            // A small pack adds 0.33 to the spare count and a big one a whole 1.0. The sum is a
            // float, hence the small tolerance.
            case K::SmallAmmo: EXPECT_NEAR(p.slot->AdditiveAmmoCount(), spare + 0.33f, 1e-4f); break;
            default: EXPECT_NEAR(p.slot->AdditiveAmmoCount(), spare + 1.0f, 1e-4f); break;
        }
        // Comparing the whole list also catches a sound that is played twice.
        EXPECT_EQ(sounds, std::vector<std::string>{c.sound});
        // The next pickup lies 6 further on, so the player leaves the last spot when it moves
        // there.
        x += 6.0f;
    }
    EXPECT_EQ(pickedUp, 4);
    EXPECT_TRUE(engine::FindObjectsOfType<Loot>().empty());
}

TEST_F(PickupWorld, FullArmourNeverFillsTheRing) {
    combattest::TestUnit p = Player();
    Loot* loot = Place(K::SmallArmour, Vector3(6, 0, 0));
    Step();
    p.health->SetCurrentArmor(100.0f);
    MoveTo(p, Vector3(6, 0, 0));
    // Well past the time of an armour pickup, so a unit that was wrongly taken in would have
    // finished it.
    StepSeconds(2.0f);
    EXPECT_TRUE(loot->UnitsEntered().empty());
    EXPECT_EQ(pickedUp, 0);
}

TEST_F(PickupWorld, ModulePickupGivesTheWeaponItShows) {
    combattest::TestUnit p = Player();
    Loot* loot = Place(K::Module, Vector3(6, 0, 0));
    Step();
    ASSERT_NE(loot->SpawnedObject(), nullptr);
    EXPECT_EQ(loot->SpawnedObject()->transform().parent()->gameObject().name(), "Base");
    MoveTo(p, Vector3(6, 0, 0));
    StepSeconds(1.2f);
    ASSERT_NE(p.module(), nullptr);
    EXPECT_EQ(p.module()->ModuleConfig->ModuleType, ObjectType::Rifle);
    EXPECT_EQ(pickedUp, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"WeaponPickUp"});
}

// Destroys a unit while it stands inside, first with another unit waiting beside it and then
// alone. The pickup must neither go to the destroyed unit nor be used up by it.
TEST_F(PickupWorld, AUnitThatVanishesInsideDoesNotConsumeIt) {
    combattest::TestUnit p = Player();
    combattest::TestUnit bot = Enemy("Bot", Vector3(-10, 0, 0));
    Loot* loot = Place(K::BigHealth, Vector3(6, 0, 0));
    Step();
    bot.health->SetCurrentHealth(30.0f);
    p.health->SetCurrentHealth(30.0f);
    // The bot enters first, so its entry comes before the player's and has to be passed over once
    // the bot is gone.
    MoveTo(bot, Vector3(6, 0, 0));
    Step(2);
    MoveTo(p, Vector3(6, 0, 0));
    StepSeconds(0.3f);
    // Makes sure both are really inside; otherwise the destruction below would test nothing.
    ASSERT_EQ(loot->UnitsEntered().size(), 2u);
    engine::Object::Destroy(bot.root);
    StepSeconds(1.0f);
    EXPECT_EQ(pickedUp, 1);
    // Big health adds 40 to the 30 the player had.
    EXPECT_FLOAT_EQ(p.health->CurrentHealth(), 70.0f) << "the one left inside got it";

    // Alone inside and gone: the pickup stays for the next one.
    Loot* second = Place(K::SmallHealth, Vector3(-6, 0, 0));
    combattest::TestUnit other = Enemy("Other", Vector3(-20, 0, 0));
    Step();
    other.health->SetCurrentHealth(30.0f);
    MoveTo(other, Vector3(-6, 0, 0));
    StepSeconds(0.3f);
    engine::Object::Destroy(other.root);
    StepSeconds(1.0f);
    EXPECT_EQ(pickedUp, 1);
    EXPECT_NE(engine::FindObjectOfType<Loot>(), nullptr);
    // The destroyed unit must not stay listed, or the pickup would go on counting for nobody.
    EXPECT_TRUE(second->UnitsEntered().empty());
}

TEST_F(PickupWorld, ChestBurstsIntoFourPickupsAroundIt) {
    // The burst places its pickups at random offsets, so the seed is fixed.
    engine::Random::InitState(17);
    combattest::TestUnit p = Player();
    Loot* chest = Place(K::Chest, Vector3(6, 0, 4));
    Step();
    EXPECT_FLOAT_EQ(chest->PickUpTime, 2.0f);
    MoveTo(p, Vector3(6, 0, 4));
    // Just short of the chest's 2 s.
    StepSeconds(1.9f);
    EXPECT_EQ(pickedUp, 0);
    MoveTo(p, Vector3(-30, 0, 0));  // out of reach of the burst
    StepSeconds(0.01f);
    EXPECT_EQ(engine::FindObjectsOfType<Loot>().size(), 1u) << "leaving before 2 s opens nothing";
    MoveTo(p, Vector3(6, 0, 4));
    // The earlier stay does not count, so the chest needs its full 2 s again. The test stops about
    // 0.2 s after it opens, before the shortest pick-up time of 0.5 s, so the player standing
    // there has not taken any of the four yet.
    StepSeconds(2.2f);
    std::vector<Loot*> left = engine::FindObjectsOfType<Loot>();
    ASSERT_EQ(left.size(), 4u);
    // The pickups come back in no order the test relies on, so the kinds are compared as a
    // multiset.
    std::multiset<K> kinds;
    for (Loot* l : left) {
        kinds.insert(l->CurrentPickUpType);
        const Vector3 at = l->transform().position();
        // Each pickup lies at most 1 from the chest in x and in z, and at the chest's own height.
        EXPECT_LE(std::fabs(at.x - 6.0f), 1.0f);
        EXPECT_LE(std::fabs(at.z - 4.0f), 1.0f);
        EXPECT_FLOAT_EQ(at.y, 0.0f);
    }
    EXPECT_EQ(kinds, (std::multiset<K>{K::BigArmour, K::BigHealth, K::BigAmmo, K::Module}));
}

}  // namespace
}  // namespace arenatest
