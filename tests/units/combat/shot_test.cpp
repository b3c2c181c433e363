// One shot from the stick to the damage, headless: a scripted touch pushes the aim stick,
// the weapon slot waits out its attack delay, the rifle fires, its bullets hit the target by
// trigger contact and the target's health takes them armour first until it dies.
#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "engine/core/Time.h"

using namespace combattest;
using engine::Vector2;
using engine::Vector3;

using Road = CombatWorld;

TEST_F(Road, ScriptedStickShotsTakeArmourThenHealthAndRunTheDeath) {
    MakeAimStickTouchable();
    TestUnit player = Player();
    player.slot->SpawnModule(ObjectType::Rifle);
    TestUnit target = Enemy("Target", kAimRight * 5.0f);
    Step();
    target.health->SetCurrentArmor(10.0f);
    int destroyed = 0;
    target.health->OnUnitDestroyed.AddListener([&] { ++destroyed; });
    Module* rifle = player.module();
    ASSERT_NE(rifle, nullptr);
    std::vector<float> shotTimes;
    rifle->OnFirstShoot.AddListener([&] { shotTimes.push_back(engine::Time::time()); });

    // A finger lands on the right half and drags the knob past the edge: stick (1, 0).
    const long long pushFrame = engine::Time::frameCount() + 2;
    float pushTime = 0.0f;
    inputSystem->script().TouchDown(0, Vector2(750.0f, 200.0f), pushFrame - 1);
    inputSystem->script().TouchMove(0, Vector2(800.0f, 200.0f), pushFrame);
    inputSystem->script().At(pushFrame, [&](engine::InputState&) { pushTime = engine::Time::time(); });
    Step(2);
    EXPECT_NEAR(aimStick->Axis.x, 1.0f, 1e-3f);
    EXPECT_NEAR(player.unit->RotationStickAxis.x, 1.0f, 1e-3f);
    EXPECT_TRUE(player.slot->IsAttacking());
    Step();
    EXPECT_NEAR(input->RotationDir.x, kAimRight.x, 1e-3f);
    EXPECT_NEAR(input->RotationDir.z, kAimRight.z, 1e-3f);

    // Nothing leaves the muzzle before the attack delay.
    while (shotTimes.empty() && engine::Time::time() - pushTime < 2.0f) Step();
    ASSERT_FALSE(shotTimes.empty());
    EXPECT_GE(shotTimes[0] - pushTime, 0.5f);
    EXPECT_LT(shotTimes[0] - pushTime, 0.5f + 3 * kDt);

    // The first bullet: the armour takes the whole hit.
    while (target.health->CurrentArmor() > 0.0f && engine::Time::time() - pushTime < 3.0f) Step();
    EXPECT_FLOAT_EQ(target.health->CurrentArmor(), 0.0f);
    EXPECT_FLOAT_EQ(target.health->CurrentHealth(), 100.0f);

    // Then health, 15 a bullet, until the death sequence runs.
    while (target.health->CurrentHealth() == 100.0f && engine::Time::time() - pushTime < 3.0f) Step();
    EXPECT_FLOAT_EQ(target.health->CurrentHealth(), 85.0f);
    engine::Ref<engine::GameObject> targetRoot(target.root);
    while (targetRoot && engine::Time::time() - pushTime < 5.0f) Step();
    EXPECT_FALSE(targetRoot) << "the dead unit's root object is gone";
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(log.kills.size(), 1u);
    EXPECT_EQ(log.kills[0].killer, "Player..");
    EXPECT_EQ(log.kills[0].killed, "Target..");
    EXPECT_EQ(log.kills[0].kind, KillstreakType::Weapon);
    EXPECT_EQ(player.slot->DestroyedEnemiesCount(), 1);
    ASSERT_EQ(log.loot.size(), 1u);
    ASSERT_EQ(log.menuEnds.size(), 1u) << "the last enemy fell";
    EXPECT_TRUE(log.menuEnds[0]);
    // One bullet for the armour and seven for 100 health, each from a round of the magazine.
    EXPECT_GE(shotTimes.size(), 8u);
    EXPECT_EQ(rifle->ActionAmount(), 60 - static_cast<int>(shotTimes.size()));
    EXPECT_GE(engine::Handheld::vibrationCount(), 8);
    EXPECT_FLOAT_EQ(player.health->CurrentHealth(), 100.0f) << "the shooter's own bullets pass it";

    // Letting go stops the fire.
    inputSystem->script().TouchUp(0, Vector2(800.0f, 200.0f), engine::Time::frameCount() + 1);
    Step(2);
    const std::size_t shots = shotTimes.size();
    Step(20);
    EXPECT_EQ(shotTimes.size(), shots);
    EXPECT_FALSE(player.slot->IsAttacking());
}
