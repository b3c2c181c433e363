/*
 * Checks weapons from the aiming formulas up to the slot that holds them. The formula tests call
 * static functions of Module and need no world. The others equip a unit through its slot, take a
 * Step, and then drive the Module directly with Action or Shoot, or let Step run the slot and
 * module together. Ammunition is shared between the two: spare magazines are counted in the slot
 * and loaded rounds in the Module, and both decide whether the weapon stays in hand. Several tests
 * change the rifle config, which the shots then use.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CombatFixture.h"
#include "engine/core/Time.h"
#include "units/combat/ModuleLootHelper.h"
#include "units/combat/WeaponBackHolder.h"

using namespace combattest;
using engine::Vector2;
using engine::Vector3;

namespace {

// Counts the shots in flight. The pool also holds spent projectiles, which are disabled, and an
// entry may be empty, so both are skipped.
int EnabledProjectiles(const Module& m) {
    int n = 0;
    for (const auto& p : m.Projectiles())
        if (p && p->enabled()) ++n;
    return n;
}

}  // namespace

// A roll is critical when it is strictly above 1 - chance / 100: with 25 percent 0.76 passes the
// limit of 0.75, and with 50 percent exactly 0.5 does not. The division must not be done in
// integers, or 99 percent would become 0.
TEST(ModuleMath, CriticalRollIsAPercentageInFloatingPoint) {
    struct Case {
        int chance;
        float roll;
        bool crit;
    };
    const Case cases[] = {
        {0, 1.0f, false},  {50, 0.5f, false},  {50, 0.5001f, true},  {50, 0.2f, false},
        {25, 0.76f, true}, {100, 0.0f, false}, {100, 0.0001f, true}, {99, 0.02f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Module::IsCriticalRoll(c.roll, c.chance), c.crit) << c.chance << "% with roll " << c.roll;
}

TEST(ModuleMath, FanSpreadAcrossFirePointsAndASingleMuzzleAlongTheAim) {
    struct Case {
        int count;
        std::vector<float> spreads;
    };
    const Case cases[] = {
        {4, {-22.5f, -11.25f, 0.0f, 11.25f}},
        {2, {-22.5f, 0.0f}},
        {1, {0.0f}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(Module::FanSpread(i, c.count, 45.0f), c.spreads[static_cast<std::size_t>(i)], 1e-3f)
                << c.count << " fire points, index " << i;
}

// The stick is turned by 45 degrees against the world axes, so pushing right means the diagonal
// (0.7071, 0, 0.7071). A positive spread turns the aim from there towards +x, a negative one
// towards +z, and the height of the start point is kept.
TEST(ModuleMath, StickAimPointFollowsTheWorldMapping) {
    struct Case {
        Vector2 stick;
        float spread;
        Vector3 direction;
    };
    const Case cases[] = {
        {Vector2(1, 0), 0.0f, Vector3(0.7071f, 0, 0.7071f)},
        {Vector2(0, 1), 0.0f, Vector3(-0.7071f, 0, 0.7071f)},
        {Vector2(-1, 0), 0.0f, Vector3(-0.7071f, 0, -0.7071f)},
        {Vector2(1, 0), 45.0f, Vector3(1, 0, 0)},
        {Vector2(1, 0), -45.0f, Vector3(0, 0, 1)},
    };
    const Vector3 from(1, 2, 3);
    for (const Case& c : cases) {
        const Vector3 aim = Module::StickAimPoint(from, c.stick, c.spread, 10.0f);
        const Vector3 expected = from + c.direction * 10.0f;
        EXPECT_NEAR(aim.x, expected.x, 1e-3f);
        EXPECT_NEAR(aim.y, expected.y, 1e-3f);
        EXPECT_NEAR(aim.z, expected.z, 1e-3f);
    }
}

using Weapon = CombatWorld;

TEST_F(Weapon, SeededCriticalRollsHitTheirShare) {
    struct Case {
        int chance;
        int min, max;
    };
    // 200 shots each; the seed fixes the draws.
    const Case cases[] = {{0, 0, 0}, {50, 70, 130}, {100, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chance);
        // Reseeded for each case, so the draws of one chance do not depend on how many the
        // previous one used up.
        engine::Random::InitState(77);
        content.rifle->CritChance = c.chance;
        TestUnit bot = Enemy("Bot" + std::to_string(c.chance), Vector3(0, 0, 0));
        bot.slot->SpawnModule(ObjectType::Rifle);
        Step();
        Module* rifle = bot.module();
        int crits = 0;
        for (int shot = 0; shot < 200; ++shot) {
            // The projectile is read on the next line without a Step, so the coroutine has to
            // launch it before its first wait. 200 shots also outrun the 60 rounds of the
            // magazine, which works because an unpaid shot still flies.
            rifle->StartCoroutine(rifle->Shoot());
            Projectile* p = rifle->Projectiles().at(0).Get();
            if (p->IsCrit()) ++crits;
            EXPECT_FLOAT_EQ(p->Damage(), p->IsCrit() ? 30.0f : 15.0f);
            p->DoDamage(nullptr);  // back to the pool for the next shot
        }
        // Since the projectile is ended after each shot, the pool reuses it 200 times and does not
        // grow.
        EXPECT_EQ(rifle->Projectiles().size(), 1u);
        EXPECT_GE(crits, c.min);
        EXPECT_LE(crits, c.max);
        // The bot is removed and a step taken before the next case, which puts its own bot on the
        // same spot.
        engine::Object::Destroy(bot.root);
        Step();
    }
}

TEST_F(Weapon, CooldownSpacesTheShotsOfABotInRange) {
    TestUnit bot = Enemy("Bot", Vector3(0, 0, 0));
    bot.slot->SpawnModule(ObjectType::Rifle);
    Step();
    Module* rifle = bot.module();
    ASSERT_NE(rifle, nullptr);
    int shots = 0;
    rifle->OnFirstShoot.AddListener([&] { ++shots; });
    // 8 m is inside the rifle's range, and a bot needs no stick, so the aim point alone makes it
    // fire during the steps.
    rifle->SetTargeted(Vector3(0, 0, 8));
    // Cooldown 0.11 s at 50 frames a second: a shot every sixth frame.
    Step(60);
    // Five frames last 0.10 s, just under the cooldown, so the wait rounds up to six and 60 frames
    // give 10 shots. Firing every fifth frame would give 12.
    EXPECT_EQ(shots, 10);
    EXPECT_EQ(rifle->ActionAmount(), 60 - 10);
    EXPECT_TRUE(bot.slot->IsAttacking());
}

// Tries the conditions for a bot's attack one at a time. The reach lies between 9.9 and 10.5 m and
// ignores height: the second case is over 31 m away in a straight line and still attacks.
TEST_F(Weapon, InRangeMeasuresHorizontallyAndNeedsAnAimAndTheSwitch) {
    TestUnit bot = Enemy("Bot", Vector3(0, 0, 0));
    bot.slot->SpawnModule(ObjectType::Rifle);
    Step();
    Module* rifle = bot.module();
    // The offsets start from the rifle and not from the bot's root, because a case 0.1 m inside
    // the range would otherwise depend on where the weapon is held.
    const Vector3 at = rifle->transform().position();
    struct Case {
        const char* name;
        Vector3 targeted;
        bool enable;
        bool attacks;
    };
    const Case cases[] = {
        {"10.5 m away, whatever the height", at + Vector3(10.5f, -40.0f, 0), true, false},
        {"9.9 m away and 30 m up", at + Vector3(0, 30.0f, 9.9f), true, true},
        {"no aim point", Vector3::zero, true, false},
        {"switched off", at + Vector3(3, 0, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rifle->SetTargeted(c.targeted);
        rifle->IsEnable = c.enable;
        // The false says that the attack delay has not passed. It holds back a player, as the next
        // test shows, but not a bot.
        rifle->Action(false);
        EXPECT_EQ(rifle->OnAttackNow(), c.attacks);
    }
}

TEST_F(Weapon, LocalAimThresholdsAndAttackEventsOncePerChange) {
    TestUnit player = Player();
    player.slot->SpawnModule(ObjectType::Rifle);
    Step();
    Module* rifle = player.module();
    int starts = 0, ends = 0;
    rifle->OnStartAttack.AddListener([&] { ++starts; });
    rifle->OnEndAttack.AddListener([&] { ++ends; });

    // Between 0.05 and 0.1 the aim point follows the stick, but nothing fires.
    player.unit->RotationStickAxis = Vector2(0.07f, 0.0f);
    rifle->Action(true);
    EXPECT_FALSE(rifle->OnAttackNow());
    const Vector3 aim = rifle->Targeted() - player.unit->transform().position();
    EXPECT_NEAR(aim.normalized().x, kAimRight.x, 1e-3f);
    EXPECT_NEAR(aim.normalized().z, kAimRight.z, 1e-3f);

    player.unit->RotationStickAxis = Vector2(1.0f, 0.0f);
    rifle->Action(false);
    EXPECT_FALSE(rifle->OnAttackNow()) << "the delay has not passed";
    rifle->Action(true);
    // The repeated call with nothing changed is deliberate: OnStartAttack must be raised on the
    // change and not on each call, so starts stays at 1.
    rifle->Action(true);
    EXPECT_TRUE(rifle->OnAttackNow());
    player.unit->RotationStickAxis = Vector2(0.04f, 0.0f);
    rifle->Action(true);
    // The zero vector means "no aim point", the same marker that keeps a bot from attacking in the
    // range test.
    EXPECT_EQ(rifle->Targeted(), Vector3::zero);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
}

// IsAttacking follows the stick at once, while CanAttack waits for the 0.5 s delay. The release in
// the middle must throw away the time already waited.
TEST_F(Weapon, AttackDelayStartsAtThePushAndAReleaseCancelsIt) {
    TestUnit player = Player();
    player.slot->SpawnModule(ObjectType::Rifle);
    Step();
    aimStick->Axis = Vector2(1, 0);
    Step();
    EXPECT_TRUE(player.slot->IsAttacking());
    EXPECT_FALSE(player.slot->CanAttack());
    // 0.3 s leaves 0.2 s of the delay. If the release did not reset it, the second push would be
    // ready after those 0.2 s and the lower bound at the end would fail.
    StepSeconds(0.3f);
    EXPECT_FALSE(player.slot->CanAttack());
    aimStick->Axis = Vector2::zero;
    Step();
    EXPECT_FALSE(player.slot->IsAttacking());
    aimStick->Axis = Vector2(1, 0);
    const float pushed = engine::Time::time();
    Step();
    while (!player.slot->CanAttack() && engine::Time::time() - pushed < 2.0f) Step();
    EXPECT_GE(engine::Time::time() - pushed, 0.5f) << "the delay counts from the second push";
    EXPECT_LT(engine::Time::time() - pushed, 0.6f);
}

// A shot costs 1/25 = 0.04 of a spare magazine if that much is there, and otherwise one loaded
// round. With 0.03 spare the magazine goes from 10 to 9 and the 0.03 stays; with nothing left both
// counts stop at zero instead of going negative.
TEST_F(Weapon, ShotsPayFromSpareMagazinesFirst) {
    struct Case {
        float spare;
        int magazine;
        float spareAfter;
        int magazineAfter;
    };
    const float step = 1.0f / 25.0f;
    const Case cases[] = {
        {step, 10, 0.0f, 10},
        {0.03f, 10, 0.03f, 9},
        {1.0f, 0, 1.0f - step, 0},
        {0.0f, 0, 0.0f, 0},
    };
    TestUnit bot = Enemy("Bot", Vector3(0, 0, 0));
    bot.slot->SpawnModule(ObjectType::Rifle);
    Step();
    Module* rifle = bot.module();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spare);
        bot.slot->SetAdditiveAmmoCount(c.spare);
        rifle->SetActionAmount(c.magazine);
        // The pool may reuse an idle projectile or add one, so the check below allows an equal
        // size and leaves it to EnabledProjectiles to show that something flies.
        const std::size_t before = rifle->Projectiles().size();
        rifle->StartCoroutine(rifle->Shoot());
        EXPECT_NEAR(bot.slot->AdditiveAmmoCount(), c.spareAfter, 1e-6f);
        EXPECT_EQ(rifle->ActionAmount(), c.magazineAfter);
        EXPECT_GE(rifle->Projectiles().size(), before) << "the shot flies even unpaid";
        EXPECT_GE(EnabledProjectiles(*rifle), 1);
    }
}

// An empty weapon moves from ActiveModule to CashedModule and its model on the back is shown;
// ammunition reverses both. The module object is kept throughout, so the same pointer must come
// back.
TEST_F(Weapon, EmptyWeaponIsStowedUntilAmmunitionArrives) {
    TestUnit bot = Enemy("Bot", Vector3(0, 0, 0));
    engine::GameObject* skin = engine::GameObject::Create("Skin");
    skin->transform().SetParent(&bot.root->transform(), false);
    auto* back = skin->AddComponent<Modules::Core::WeaponBackHolder>();
    engine::GameObject* backRifle = engine::GameObject::Create("BackRifle");
    backRifle->transform().SetParent(&skin->transform(), false);
    // The type on the helper ties this model to the rifle. It starts hidden, so seeing it active
    // later proves that the stowing switched it on.
    backRifle->AddComponent<ModuleLootHelper>()->Type = ObjectType::Rifle;
    backRifle->SetActive(false);
    back->Weapons.emplace_back(backRifle);
    bot.unit->Visual = skin;
    bot.slot->SpawnModule(ObjectType::Rifle);
    Step();
    Module* rifle = bot.module();

    // Exactly one step of spare ammunition still pays for a shot.
    rifle->SetActionAmount(0);
    bot.slot->SetAdditiveAmmoCount(1.0f / 25.0f);
    Step();
    EXPECT_EQ(bot.slot->ActiveModule.Get(), rifle);

    // Just below the 0.04 that a shot costs, with no rounds loaded, so the weapon can no longer
    // pay and is put away on the next step.
    bot.slot->SetAdditiveAmmoCount(0.039f);
    Step();
    EXPECT_EQ(bot.slot->ActiveModule.Get(), nullptr);
    EXPECT_EQ(bot.slot->CashedModule.Get(), rifle);
    EXPECT_FALSE(rifle->gameObject().activeSelf());
    EXPECT_TRUE(backRifle->activeSelf());
    EXPECT_FALSE(bot.slot->IsAttacking());

    // The magazine is still at 0 here; spare ammunition alone is enough to bring the weapon back.
    bot.slot->SetAdditiveAmmoCount(1.0f);
    Step();
    EXPECT_EQ(bot.slot->ActiveModule.Get(), rifle);
    EXPECT_EQ(bot.slot->CashedModule.Get(), nullptr);
    EXPECT_TRUE(rifle->gameObject().activeSelf());
    EXPECT_FALSE(backRifle->activeSelf());
}

// Follows one slot through three pickups: the same kind, another kind while a weapon is stowed,
// and a kind that cannot be built.
TEST_F(Weapon, EquipReplacesTheWeaponAndAStowedOneTakesItsSpareAmmunition) {
    TestUnit bot = Enemy("Bot", Vector3(0, 0, 0));
    bot.slot->SpawnModule(ObjectType::Rifle);
    Step();
    Module* first = bot.module();
    first->SetActionAmount(5);
    // Turns false when the old module is destroyed, which a raw pointer could not show. Five
    // rounds left in it must not carry over to the new one's 60.
    engine::Ref<Module> firstRef(first);

    // The same kind again: a fresh magazine.
    bot.slot->SpawnModule(ObjectType::Rifle);
    Step();
    EXPECT_FALSE(firstRef);
    ASSERT_NE(bot.module(), nullptr);
    EXPECT_EQ(bot.module()->ActionAmount(), 60);
    EXPECT_EQ(bot.module()->UnitOwner(), bot.unit);

    // Stowed, then a pickup of another kind: the spare ammunition goes.
    bot.module()->SetActionAmount(0);
    // 0.01 is less than one shot costs, yet not zero, so the check after the pickup can tell that
    // this remainder was cleared.
    bot.slot->SetAdditiveAmmoCount(0.01f);
    Step();
    ASSERT_NE(bot.slot->CashedModule.Get(), nullptr);
    bot.slot->SpawnModule(ObjectType::RocketLauncher);
    // The spare count is already zero when SpawnModule returns, while the new module is looked at
    // after a step.
    EXPECT_FLOAT_EQ(bot.slot->AdditiveAmmoCount(), 0.0f);
    Step();
    ASSERT_NE(bot.module(), nullptr);
    EXPECT_EQ(bot.module()->ModuleConfig->ModuleType, ObjectType::RocketLauncher);
    EXPECT_EQ(bot.slot->CashedModule.Get(), nullptr);

    // A kind without a template leaves the unit unarmed.
    bot.slot->SpawnModule(ObjectType::Laser);
    Step();
    EXPECT_EQ(bot.module(), nullptr);
    EXPECT_FALSE(bot.slot->HasActiveModule());
}

// Shoot is started directly, past the slot and its delay, so the effects and the direction belong
// to one single shot.
TEST_F(Weapon, LocalPlayerShotShakesVibratesAndFliesAlongTheAim) {
    TestUnit player = Player();
    player.slot->SpawnModule(ObjectType::Rifle);
    Step();
    Module* rifle = player.module();
    player.unit->RotationStickAxis = Vector2(1, 0);
    const int shakesBefore = log.shakes;
    rifle->StartCoroutine(rifle->Shoot());
    ASSERT_EQ(rifle->Projectiles().size(), 1u);
    Projectile* shot = rifle->Projectiles()[0].Get();
    // The direction is taken from the fire point and not from the unit, as the muzzle sits away
    // from the unit's centre and would tilt the result.
    const Vector3 from = rifle->FirePoints[0]->transform().position();
    const Vector3 dir = (shot->TargetPosition() - from).normalized();
    EXPECT_NEAR(dir.x, kAimRight.x, 1e-3f);
    EXPECT_NEAR(dir.z, kAimRight.z, 1e-3f);
    EXPECT_EQ(log.shakes, shakesBefore + 1);
    EXPECT_EQ(engine::Handheld::lastVibrationMilliseconds(), 7) << "damage 15 vibrates for 7 ms";
}

// The damage is cut to a whole number and halved: 15.9 gives 7 like 15 does. For damage 1 the
// length is 0, but the call is still made and counted.
TEST_F(Weapon, VibrationLastsHalfTheWholeDamage) {
    struct Case {
        float damage;
        int ms;
    };
    const Case cases[] = {{15.0f, 7}, {15.9f, 7}, {1.0f, 0}, {40.0f, 20}};
    TestUnit player = Player();
    player.slot->SpawnModule(ObjectType::Rifle);
    Step();
    Module* rifle = player.module();
    player.unit->RotationStickAxis = Vector2(0, 1);
    for (const Case& c : cases) {
        // Equal lower and upper bounds leave nothing to the random draw. The config is changed
        // after the weapon was spawned, so the shot has to read it when it fires.
        content.rifle->Damage = Vector2(c.damage, c.damage);
        engine::Handheld::ResetVibrationCounters();
        rifle->StartCoroutine(rifle->Shoot());
        EXPECT_EQ(engine::Handheld::vibrationCount(), 1);
        EXPECT_EQ(engine::Handheld::lastVibrationMilliseconds(), c.ms) << c.damage;
    }
}

// Both enemies stand about 0.4 m from the player, one along the aim and one behind, so direction
// and not distance decides who loses the 5 health.
TEST_F(Weapon, HandStrikeHitsTheUnitInFrontOnly) {
    TestUnit player = Player();
    TestUnit front = Enemy("Front", Vector3(0.3f, 0, 0.3f));
    TestUnit behind = Enemy("Behind", Vector3(0, 0, -0.4f));
    Step(2);
    int strikes = 0;
    player.slot->FightHandAction.Subscribe([&] { ++strikes; });
    player.unit->RotationStickAxis = Vector2(0.1f, 0.0f);  // 0.1 counts for the hand
    player.slot->FightHand(0);
    EXPECT_EQ(strikes, 1);
    EXPECT_FLOAT_EQ(front.health->CurrentHealth(), 95.0f);
    EXPECT_FLOAT_EQ(behind.health->CurrentHealth(), 100.0f);
    EXPECT_FLOAT_EQ(player.health->CurrentHealth(), 100.0f);
    // Below 0.1 the stick is released: no strike.
    player.unit->RotationStickAxis = Vector2(0.09f, 0.0f);
    player.slot->FightHand(0);
    EXPECT_EQ(strikes, 1);
}

// The strike acts on the first collider its query returns and does not look further. A trigger in
// that place uses the strike up, and the enemy behind it keeps full health.
TEST_F(Weapon, HandStrikeStopsAtATriggerFirstInTheQuery) {
    TestUnit player = Player();
    engine::GameObject* trigger = engine::GameObject::Create("Pickup");
    trigger->SetLayer(engine::Layers::Player);
    trigger->transform().SetPosition(Vector3(0.2f, 0.5f, 0.2f));
    trigger->AddComponent<engine::SphereCollider>(0.3f)->SetIsTrigger(true);
    // The order matters: the trigger enters the world a step before the enemy is made, so that it
    // comes first in the query.
    Step();
    TestUnit front = Enemy("Front", Vector3(0.3f, 0, 0.3f));
    Step(2);
    player.unit->RotationStickAxis = Vector2(1, 0);
    player.slot->FightHand(0);
    EXPECT_FLOAT_EQ(front.health->CurrentHealth(), 100.0f);
}

TEST_F(Weapon, HandStrikeDamagesAPropInFront) {
    TestUnit player = Player();
    engine::GameObject* crate = engine::GameObject::Create("Crate");
    // The crate shares the layer of the other things a strike can find, like the trigger in the
    // previous test; on another layer the query could miss it.
    crate->SetLayer(engine::Layers::Player);
    // Seen from the player the crate lies 45 degrees off the aim, so "in front" covers more than
    // the exact line of the stick.
    crate->transform().SetPosition(Vector3(0, 0.5f, 0.4f));
    crate->AddComponent<engine::BoxCollider>(Vector3(0.4f, 0.4f, 0.4f));
    auto* prop = crate->AddComponent<PropProbe>();
    Step(2);
    player.unit->RotationStickAxis = Vector2(1, 0);
    player.slot->FightHand(0);
    // The probe keeps hits from strikes and from projectiles in separate lists, so this also shows
    // by which path the damage of 5 arrived, and that it arrived once.
    ASSERT_EQ(prop->fromHitters.size(), 1u);
    EXPECT_FLOAT_EQ(prop->fromHitters[0], 5.0f);
}
