/*
 * Checks what a unit's health does when it is hit, healed, caught outside the zone or killed.
 * Tests place units through the combat fixture, call the health methods directly, and read the
 * results from three places: the unit itself, the damage number it spawned, and the hook log that
 * stands in for kill feed, loot and end of match. Checks on a dying unit run inside InFrame, in
 * the same update as the hit, because its root object is gone once the frame is over. Values a
 * test sets on a unit come after a first Step, when the unit is already active.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CombatFixture.h"
#include "engine/core/Engine.h"

using namespace combattest;
using engine::Color;
using engine::Vector3;

namespace {

// Takes the last entry of the search as the newest number, and passes true so that inactive ones
// are found too. Null when no number has been shown.
DamageTextProbe* LastNumber() {
    auto numbers = engine::FindObjectsOfType<DamageTextProbe>(true);
    return numbers.empty() ? nullptr : numbers.back();
}

const Color kArmourColour(0.3f, 0.5f, 2.0f, 2.0f);
const Color kWhite2(2.0f, 2.0f, 2.0f, 2.0f);
const Color kRed2(2.0f, 0.0f, 0.0f, 2.0f);
const Color kGreen2(0.0f, 2.0f, 0.0f, 2.0f);

}  // namespace

using Health = CombatWorld;

TEST_F(Health, DamageRulesTakeArmourFirstWithoutCarryOver) {
    // The state before the hit, the hit itself, then the state and the damage number expected
    // after it.
    struct Case {
        const char* name;
        float armour, health, dmg;
        bool ignoreShield, crit;
        float armourAfter, healthAfter;
        Color colour;
        float size;
        const char* text;
        bool dies;
    };
    // The first row shows the missing carry-over: 30 on an armour of 10 leaves armour 0 and health
    // 100, and the other 20 are lost. The colour follows the armour left after the hit, so that
    // row is white while the second, with 30 left, has the armour colour; a critical hit on bare
    // health is red and larger. The text shows the full damage even on an overkill. 12.25 lies
    // exactly between two one-decimal values and is rounded to the even digit, 12.2.
    const Case cases[] = {
        {"armour takes a hit bigger than itself", 10, 100, 30, false, false, 0, 100, kWhite2, 20, "30.0", false},
        {"armour keeps what the hit leaves", 50, 100, 20, false, false, 30, 100, kArmourColour, 20, "20.0", false},
        {"a red-zone hit passes the armour", 10, 100, 4, true, false, 10, 96, kArmourColour, 20, "4.0", false},
        {"a critical hit on bare health", 0, 100, 15, false, true, 0, 85, kRed2, 30, "15.0", false},
        {"a fractional hit", 0, 100, 12.25f, false, false, 0, 87.75f, kWhite2, 20, "12.2", false},
        {"an overkill stops at zero and kills", 0, 10, 25, false, false, 0, 0, kWhite2, 20, "25.0", true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index gives each target its own name and a place 5 m from the one before, so targets
        // that survive do not overlap.
        TestUnit target = Enemy("Target" + std::to_string(i), Vector3(static_cast<float>(i) * 5.0f, 0, 20));
        ++i;
        Step();
        target.health->SetCurrentArmor(c.armour);
        target.health->SetCurrentHealth(c.health);
        InFrame([&] {
            target.health->ApplyDamage(target.unit->transform().position(), c.dmg, c.ignoreShield, nullptr, c.crit);
            EXPECT_FLOAT_EQ(target.health->CurrentArmor(), c.armourAfter);
            EXPECT_FLOAT_EQ(target.health->CurrentHealth(), c.healthAfter);
            EXPECT_EQ(target.health->IsDead, c.dies);
            DamageTextProbe* number = LastNumber();
            // Inside the lambda a failed ASSERT leaves only the lambda, so the loop still goes on
            // to the next case.
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->color, c.colour);
            EXPECT_FLOAT_EQ(number->size, c.size);
            EXPECT_EQ(number->text, c.text);
            // The number stands at the unit, not at the hit point.
            EXPECT_EQ(number->transform().position(), target.unit->transform().position());
        });
    }
}

TEST_F(Health, TwoLethalHitsInOneFrameRunTheDeathOnceAndCreditOneKill) {
    TestUnit shooter = Enemy("Shooter", Vector3(0, 0, 0));
    TestUnit target = Enemy("Target", Vector3(5, 0, 0));
    Step();
    int destroyed = 0;
    target.health->OnUnitDestroyed.AddListener([&] { ++destroyed; });
    target.health->SetCurrentHealth(5.0f);
    // A Ref turns false once its object is destroyed; the plain pointer in target.root would not
    // show that after the frame.
    engine::Ref<engine::GameObject> root(target.root);
    // Both hits land in one update, before the root is destroyed, so the second reaches a unit
    // that is already dead. It must not raise the event, add a feed row or credit the shooter
    // again.
    InFrame([&] {
        target.health->ApplyDamage(Vector3::zero, 10.0f, false, shooter.unit, false);
        target.health->ApplyDamage(Vector3::zero, 10.0f, false, shooter.unit, false);
        EXPECT_EQ(destroyed, 1);
        EXPECT_FLOAT_EQ(target.health->CurrentHealth(), 0.0f);
        EXPECT_TRUE(target.health->IsDead);
    });
    EXPECT_EQ(log.kills.size(), 1u);
    EXPECT_EQ(shooter.slot->DestroyedEnemiesCount(), 1);
    EXPECT_FALSE(root) << "the unit's root object is destroyed";
}

TEST_F(Health, HealingIsCappedAndShowsAPlus) {
    struct Case {
        float health, heal, after;
    };
    // Health stops at 100: 90 + 30 gives 100, not 120. The third row heals a unit that is already
    // full, and the "+" is still expected.
    const Case cases[] = {{50, 30, 80}, {90, 30, 100}, {100, 5, 100}, {1, 0.5f, 1.5f}};
    TestUnit unit = Enemy("Patient", Vector3(0, 0, 0));
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        unit.health->SetCurrentHealth(c.health);
        unit.health->ApplyHealing(c.heal);
        EXPECT_FLOAT_EQ(unit.health->CurrentHealth(), c.after);
        DamageTextProbe* number = LastNumber();
        ASSERT_NE(number, nullptr);
        // The text is the bare sign without the amount, so it is the same for each case.
        EXPECT_EQ(number->text, "+");
        EXPECT_EQ(number->color, kGreen2);
        EXPECT_FLOAT_EQ(number->size, 20.0f);
    }
}

// The limits are 0 and 100: -20 becomes 0 and 250 becomes 100. The second health set writes 0 over
// 0 and still raises the event, hence two health events; a listener cannot take an event to mean
// that the value changed.
TEST_F(Health, SettersClampAndRaiseTheirEventOnEverySet) {
    TestUnit unit = Enemy("Unit", Vector3(0, 0, 0));
    Step();
    int healthEvents = 0, armourEvents = 0;
    unit.health->OnHealthChanged.Subscribe([&] { ++healthEvents; });
    unit.health->OnArmorChanged.Subscribe([&] { ++armourEvents; });
    unit.health->SetCurrentHealth(-20.0f);
    EXPECT_FLOAT_EQ(unit.health->CurrentHealth(), 0.0f);
    unit.health->SetCurrentHealth(0.0f);
    unit.health->SetCurrentArmor(250.0f);
    EXPECT_FLOAT_EQ(unit.health->CurrentArmor(), 100.0f);
    EXPECT_EQ(healthEvents, 2);
    EXPECT_EQ(armourEvents, 1);
}

TEST_F(Health, RedZoneDamagesOncePerTickByStepIgnoringArmour) {
    struct Case {
        int curStep;
        float perTick;
    };
    // A tick costs 2 per step, with the step held between 1 and 6: step 3 gives 6, step 0 counts
    // as 1 and gives 2, and step 9 counts as 6 and gives 12.
    const Case cases[] = {{0, 2}, {1, 2}, {3, 6}, {6, 12}, {9, 12}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curStep);
        log.zone = RedZoneState{Vector3(500, 0, 500), 10.0f, c.curStep, 6};
        TestUnit outside = Enemy("Outside" + std::to_string(i), Vector3(static_cast<float>(i) * 3.0f, 0, 0));
        // 5 m from the zone's centre with a radius of 10, so inside; the other unit stands near
        // the origin, hundreds of metres out.
        TestUnit inside = Enemy("Inside" + std::to_string(i), Vector3(505, 0, 500));
        ++i;
        Step();  // first activation, then the first tick
        // Set after the first tick, so the second one meets armour. It still has to be 10
        // afterwards, with the whole loss taken from health.
        outside.health->SetCurrentArmor(10.0f);
        EXPECT_FLOAT_EQ(outside.health->CurrentHealth(), 100.0f - c.perTick);
        // 1.1 s is 55 frames, enough for one more tick at one a second but not for two. At step 6
        // health goes from 88 to 76.
        StepSeconds(1.1f);
        EXPECT_FLOAT_EQ(outside.health->CurrentHealth(), 100.0f - 2.0f * c.perTick);
        EXPECT_FLOAT_EQ(outside.health->CurrentArmor(), 10.0f);
        EXPECT_FLOAT_EQ(inside.health->CurrentHealth(), 100.0f);
        engine::Object::Destroy(outside.root);
        engine::Object::Destroy(inside.root);
        // Lets the destruction finish, since the next case puts its inside unit on the same spot.
        Step();
    }
    // No zone, no damage.
    log.zone.reset();
    TestUnit safe = Enemy("Safe", Vector3(0, 0, 0));
    StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(safe.health->CurrentHealth(), 100.0f);
}

// The row's kind follows the killer: a character gives Weapon, a flying unit gives FlyingUnit, and
// no killer at all gives Area under the fixed name "Red Zone", which gets no dots. Unit names are
// cut to ten characters and get the dots even when nothing was cut, as in "Bob..".
TEST_F(Health, KillFeedRowsNameKillerAndVictimByKind) {
    TestUnit bob = Enemy("Bob", Vector3(0, 0, 0));
    TestUnit tenChars = Enemy("TenLetters", Vector3(4, 0, 0));
    TestUnit zoned = Enemy("Zoned", Vector3(8, 0, 0));
    TestUnit longShot = Enemy("ABCDEFGHIJKL", Vector3(12, 0, 0));
    TestUnit flyer = content.MakeUnit<FlyingUnit>("Flyer", Vector3(16, 0, 0), UnitOwner::Bot);
    Step();
    bob.health->ApplyDamage(Vector3::zero, 200, true, longShot.unit, false);
    tenChars.health->ApplyDamage(Vector3::zero, 200, true, flyer.unit, false);
    zoned.health->ApplyDamage(Vector3::zero, 200, true, nullptr, false);
    // No frame has passed since the hits: the rows are written within ApplyDamage itself.
    ASSERT_EQ(log.kills.size(), 3u);
    EXPECT_EQ(log.kills[0].killer, "ABCDEFGHIJ..");
    EXPECT_EQ(log.kills[0].killed, "Bob..");
    EXPECT_EQ(log.kills[0].kind, KillstreakType::Weapon);
    EXPECT_EQ(log.kills[1].killer, "Flyer..");
    EXPECT_EQ(log.kills[1].killed, "TenLetters..");
    EXPECT_EQ(log.kills[1].kind, KillstreakType::FlyingUnit);
    EXPECT_EQ(log.kills[2].killer, "Red Zone");
    EXPECT_EQ(log.kills[2].kind, KillstreakType::Area);
    EXPECT_EQ(longShot.slot->DestroyedEnemiesCount(), 1);
    EXPECT_EQ(flyer.slot->DestroyedEnemiesCount(), 1);
}

TEST(KillFeedName, CutsNamesByCharactersNotBytes) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // In the third row the euro sign is one character but three bytes in UTF-8. Ten characters
    // reach "$0U11€$$1R", while ten bytes would stop at "$0U11€$$". An empty name still gives the
    // two dots.
    const Case cases[] = {
        {"", ".."},
        {"ABCDEFGHIJKL", "ABCDEFGHIJ.."},
        {"$0U11€$$1R0Nß0X", "$0U11€$$1R.."},
        {"(　-_･) ︻デ═一 ▸ (/❛o❛)/", "(　-_･) ︻デ═.."},
        {"ÜberDuck", "ÜberDuck.."},
    };
    for (const Case& c : cases) EXPECT_EQ(HealthUnitController::KillFeedName(c.name), c.shown) << c.name;
}

TEST_F(Health, PlayerDeathEndsItsMatchAndDropsLootAtTheUnit) {
    TestUnit player = Player(Vector3(2, 0, 3));
    TestUnit enemyA = Enemy("EnemyA", Vector3(10, 0, 0));
    Enemy("EnemyB", Vector3(-10, 0, 0));
    Step();
    enemyA.slot->SetDestroyedEnemiesCount(4);
    player.slot->SetDestroyedEnemiesCount(2);
    // Read before the hit, because the unit is destroyed by the time the loot entry is compared
    // with it.
    const int objectId = player.unit->gameObject().GetInstanceID();
    InFrame([&] {
        player.health->ApplyDamage(Vector3::zero, 150, true, enemyA.unit, false);
        // The collider is already off when ApplyDamage returns, ahead of the object's destruction.
        EXPECT_FALSE(player.unit->GetComponent<engine::Collider>()->enabled());
    });

    EXPECT_FALSE(UnitsController::Contains(registry->PlayerUnits, player.unit));
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_EQ(log.ends[0].killer, enemyA.unit);
    // These are the dead player's own kills, set to 2 above, not the killer's 4, which goes up to
    // 5.
    EXPECT_EQ(log.ends[0].kills, 2);
    EXPECT_FALSE(log.ends[0].winner);
    // Two enemies are still alive, so the player comes third.
    EXPECT_EQ(log.ends[0].rank, 3);
    EXPECT_TRUE(log.menuEnds.empty());
    EXPECT_EQ(enemyA.slot->DestroyedEnemiesCount(), 5);
    ASSERT_EQ(log.loot.size(), 1u);
    EXPECT_EQ(log.loot[0].id, objectId);
    const Vector3 offset = log.loot[0].point - Vector3(2, 0, 3);
    EXPECT_FLOAT_EQ(offset.y, 0.1f);
    // The loot lies a little to the side: between 0.25 and 0.5 m off on x and on z, in either
    // direction, hence the absolute values.
    for (float d : {std::fabs(offset.x), std::fabs(offset.z)}) {
        EXPECT_GE(d, 0.25f);
        EXPECT_LE(d, 0.5f);
    }
    EXPECT_GE(log.shakes, 1) << "a hit on the local player shakes the camera";
}

TEST_F(Health, LastEnemyDeathWinsTheMatchOnce) {
    TestUnit player = Player();
    TestUnit a = Enemy("A", Vector3(10, 0, 0));
    TestUnit b = Enemy("B", Vector3(-10, 0, 0));
    Step();
    a.health->ApplyDamage(Vector3::zero, 150, true, player.unit, false);
    EXPECT_TRUE(log.menuEnds.empty());
    InFrame([&] {
        b.health->ApplyDamage(Vector3::zero, 150, true, player.unit, false);
        // A second death for the same unit, called directly. The single menu end and the kill
        // count of 2 below show that it neither wins the match again nor credits another kill.
        b.health->Dead(player.unit);
    });
    ASSERT_EQ(log.menuEnds.size(), 1u);
    EXPECT_TRUE(log.menuEnds[0]);
    EXPECT_TRUE(registry->EnemyUnits.empty());
    EXPECT_TRUE(registry->BotUnits.empty());
    EXPECT_EQ(player.slot->DestroyedEnemiesCount(), 2);
}

TEST_F(Health, DrivenVehicleDeathSetsTheDriverDownAndCreditsItsCrash) {
    TestUnit player = Player(Vector3(0, 0, 0));
    // An enemy who stays alive, so that the crash cannot end the match as a win.
    Enemy("Enemy", Vector3(30, 0, 0));
    TestUnit vehicle = content.MakeUnit<FlyingUnit>("Vehicle", Vector3(4, 0, 4), UnitOwner::Null);
    Step();
    // Seating the driver makes the ownerless vehicle a player's unit; the death below has to undo
    // this and make the driver the active unit again.
    vehicle.unit->SetDriver(player.unit);
    ASSERT_EQ(vehicle.unit->IsPlayer(), UnitOwner::Player);
    Step();
    // Kept from before the crash: the sound and the driver's new position are both compared with
    // it.
    const Vector3 wreck = vehicle.unit->transform().position();
    // A flying unit that smashes into a prop damages itself, itself the killer.
    InFrame([&] { vehicle.health->ApplyDamage(wreck, 500, true, vehicle.unit, false); });

    EXPECT_TRUE(log.loot.empty()) << "a driven vehicle drops nothing";
    ASSERT_EQ(log.destroySounds.size(), 1u);
    EXPECT_EQ(log.destroySounds[0], wreck);
    EXPECT_TRUE(log.ends.empty());
    EXPECT_TRUE(log.menuEnds.empty());
    EXPECT_TRUE(player.root->activeSelf());
    EXPECT_EQ(player.unit->transform().position(), wreck);
    EXPECT_TRUE(UnitsController::Contains(registry->PlayerUnits, player.unit));
    EXPECT_FALSE(UnitsController::Contains(registry->PlayerUnits, vehicle.unit));
    EXPECT_EQ(registry->ActiveUnit(), player.unit);
    EXPECT_EQ(player.slot->DestroyedEnemiesCount(), 1) << "the crash counts as the driver's kill";
}

TEST_F(Health, APlayerWhoWinsWhileFlyingIsTheWinner) {
    TestUnit player = Player(Vector3(0, 0, 0));
    TestUnit enemy = Enemy("Enemy", Vector3(30, 0, 0));
    TestUnit vehicle = content.MakeUnit<FlyingUnit>("Vehicle", Vector3(4, 0, 4), UnitOwner::Null);
    Step();
    vehicle.unit->SetDriver(player.unit);
    Step();
    enemy.health->ApplyDamage(Vector3::zero, 500, true, vehicle.unit, false);
    Step(2);
    // The vehicle is listed as a player unit and as a flying unit.
    ASSERT_EQ(registry->UnitsToTargets.size(), 2u);
    // One vehicle fills both entries, so winning cannot be decided by there being a single target
    // left.
    EXPECT_TRUE(HealthUnitController::IsWinner(*registry));
    // Raised by hand, so the test does not depend on the delay. The end call it leads to has no
    // killer and rank 1.
    CombatHooks::Current().GameEndedAfter1SecondEvent.Invoke();
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_EQ(log.ends[0].killer, nullptr);
    EXPECT_TRUE(log.ends[0].winner);
    EXPECT_EQ(log.ends[0].rank, 1);
}

// A unit killed in a frame before its health's update (its zone tick restarts once a second)
// starts no task that frame: one unit is killed in each frame of a whole tick.
TEST_F(Health, AUnitKilledEarlierInAFrameStartsNoTick) {
    std::vector<TestUnit> units;
    // One unit dies per frame, so 70 units cover 70 × 0.02 = 1.4 s, more than the 50 frames of a
    // one-second tick. Fewer than 50 would leave some moments of the tick untried.
    for (int i = 0; i < 70; ++i) units.push_back(Enemy("Bot" + std::to_string(i), Vector3(2.0f * i, 0.0f, 0.0f)));
    Step();
    std::vector<std::string> errors;
    // Subscribed after the first Step, so only messages logged while units are being killed are
    // collected.
    const auto logged = engine::Log::MessageReceived().Subscribe(
        [&errors](const std::string& message, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error) errors.push_back(message);
        });
    for (const TestUnit& u : units)
        InFrame([&] { u.health->ApplyDamage(Vector3::zero, 1000.0f, true, nullptr, false); });
    // The listener holds a reference to the local errors list, so it has to be removed before the
    // test returns.
    engine::Log::MessageReceived().Unsubscribe(logged);
    EXPECT_TRUE(errors.empty()) << errors.size() << " errors, the first: " << (errors.empty() ? "" : errors.front());
}
