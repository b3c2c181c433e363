/*
 * Checks the parts of a unit that do not depend on walking: the spring step behind smooth motion,
 * the two speed factors for collisions and shooting, the name label and the audio source made on
 * demand. The spring tests call static functions with no scene. The others build units in the
 * fixture's world, feed them through hooks, probes and the aim stick, and then step frames of 0.02
 * s, so a rate per second can be read off the number of steps.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "tests/units/UnitsFixture.h"

#include <algorithm>

using namespace engine;
using namespace unitstest;

// c = 0, t = 1, v = 0, w = 10, dt = 0.1: three steps give 0.25, 0.5, 0.6875 with velocity
// 2.5, 2.5, 1.875; the vector forms do the same per component.
TEST(SpringStep, ThreeStepVectorInEveryForm) {
    // The numbers satisfy v = (v + w*w*dt*(t - c)) / (1 + w*dt)^2 followed by c += v*dt. First
    // step: 10 / 4 = 2.5, so c = 0.25. Second: (2.5 + 7.5) / 4 = 2.5, so c = 0.5. Third: (2.5 + 5)
    // / 4 = 1.875, so c = 0.6875.
    const float expected[] = {0.25f, 0.5f, 0.6875f};
    const float expectedVelocity[] = {2.5f, 2.5f, 1.875f};
    float c = 0.0f, v = 0.0f;
    Vector2 c2, v2;
    Vector3 c3, v3;
    Vector4 c4, v4;
    for (int i = 0; i < 3; ++i) {
        // The velocity is passed by reference and carried from one call to the next; a caller that
        // resets it between steps gets a different curve.
        c = UnitBase::SpringStep(c, 1.0f, v, 10.0f, 0.1f);
        EXPECT_NEAR(c, expected[i], 1e-6f) << "step " << i;
        EXPECT_NEAR(v, expectedVelocity[i], 1e-5f) << "step " << i;
        c2 = UnitBase::SpringStep(c2, Vector2(1, -2), v2, 10.0f, 0.1f);
        EXPECT_NEAR(c2.x, expected[i], 1e-6f);
        EXPECT_NEAR(c2.y, -2.0f * expected[i], 1e-6f);
        c3 = UnitBase::SpringStep(c3, Vector3(1, 2, -4), v3, 10.0f, 0.1f);
        EXPECT_NEAR(c3.z, -4.0f * expected[i], 1e-5f);
        EXPECT_NEAR(v3.y, 2.0f * expectedVelocity[i], 1e-5f);
        c4 = UnitBase::SpringStep(c4, Vector4(1, 0, 3, 1), v4, 10.0f, 0.1f);
        EXPECT_NEAR(c4.z, 3.0f * expected[i], 1e-5f);
        // A component whose target equals its start must stay put, whatever the other components
        // do.
        EXPECT_NEAR(c4.y, 0.0f, 1e-6f);
    }
}

TEST(SpringStep, RotationTakesTheShorterWayAndStaysUnit) {
    const Quaternion from = Quaternion::AngleAxis(10, Vector3::up);
    const Quaternion to = Quaternion::AngleAxis(80, Vector3::up);
    // A quaternion with all four signs flipped describes the same rotation. A spring that ran on
    // the raw components without choosing the nearer sign would send this one the long way round.
    const Quaternion negated(-to.x, -to.y, -to.z, -to.w);
    Vector4 va, vb;
    Quaternion a = from, b = from;
    for (int i = 0; i < 30; ++i) {
        a = UnitBase::SpringStep(a, to, va, 5.0f, 0.05f);
        b = UnitBase::SpringStep(b, negated, vb, 5.0f, 0.05f);
        // Moving four components separately leaves the unit sphere, so the result has to be
        // normalised at each step to remain a rotation.
        EXPECT_NEAR(Quaternion::Dot(a, a), 1.0f, 1e-5f);
        EXPECT_NEAR(Heading(a), Heading(b), 1e-3f) << "a target and its negation are the same rotation";
    }
    // After 1.5 s the heading has covered most of the way from 10 to 80 degrees, and the upper
    // bound rules out an overshoot.
    EXPECT_GT(Heading(a), 60.0f);
    EXPECT_LT(Heading(a), 80.01f);
}

using UnitModel = UnitWorld;

TEST_F(UnitModel, CollisionSlowDownAndItsRecovery) {
    std::vector<std::vector<float>> shakes;
    UnitHooks::Current().ShakeOnce = [&](float m, float r, float in, float out) { shakes.push_back({m, r, in, out}); };
    CharacterUnit* player = MakeUnit<CharacterUnit>({Vector3::zero, UnitOwner::Player});
    CharacterUnit* bot = MakeUnit<CharacterUnit>({Vector3(3, 0, 0), UnitOwner::Bot});
    Step();

    // The factor becomes 1 - 800 / 1000 = 0.2. It is read before the next step, since a frame
    // already lifts it to 0.45.
    player->OnBuildingPartsDamage(800);  // weight / 1000
    bot->OnBuildingPartsDamage(800);
    EXPECT_NEAR(player->CollisionSpeedFactor(), 0.2f, 1e-6f);
    ASSERT_EQ(shakes.size(), 1u) << "only the local player's camera shakes";
    EXPECT_EQ(shakes[0], (std::vector<float>{0.4f, 0.8f, 0.25f, 0.75f}));
    Step();
    EXPECT_NEAR(player->CollisionSpeedFactor(), 0.45f, 1e-6f) << "never below 0.45 after a frame";
    EXPECT_NEAR(player->SpeedMulriplier, 0.45f, 1e-6f);
    // Half a second of recovery brings 0.45 to 0.95. The ten steps after it would add 0.2 more,
    // but the factor stops at 1.
    Step(25);  // +1 per second
    EXPECT_NEAR(player->CollisionSpeedFactor(), 0.95f, 1e-4f);
    Step(10);
    EXPECT_FLOAT_EQ(player->CollisionSpeedFactor(), 1.0f);

    player->OnBuildingDamage();
    // A hit on a whole building takes no weight and sets the factor to 0.5. No step lies between
    // the call and the check, so recovery has not begun.
    EXPECT_FLOAT_EQ(player->CollisionSpeedFactor(), 0.5f);
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_EQ(shakes[1], (std::vector<float>{1.0f, 1.0f, 0.2f, 0.5f}));
}

TEST_F(UnitModel, ShootingSlowsTheUnitDown) {
    // The base form follows the active module's attack; the character's form the aim stick
    // (local player) or the slot's attack (every other unit).
    FlyingUnit* vehicle = MakeUnit<FlyingUnit>({Vector3::zero, UnitOwner::Enemy});
    CharacterUnit* player = MakeUnit<CharacterUnit>({Vector3(2, 0, 0), UnitOwner::Player});
    CharacterUnit* enemy = MakeUnit<CharacterUnit>({Vector3(4, 0, 0), UnitOwner::Enemy});
    auto* vehicleSlot = vehicle->gameObject().AddComponent<SlotProbe>();
    auto* enemySlot = enemy->gameObject().AddComponent<SlotProbe>();
    vehicle->ModuleController = vehicleSlot;
    enemy->ModuleController = enemySlot;
    registry->SetActiveUnit(player);
    Step();

    // The vehicle needs a module as well as its attack flag, the enemy just its slot's flag. The
    // player has no slot at all and is judged by the aim stick alone.
    vehicleSlot->hasModule = true;
    vehicleSlot->attackNow = true;
    enemySlot->attacking = true;
    aimStick->Axis = Vector2(0, 0.5f);
    // Ten steps are 0.2 s, which takes 0.4 off the full factor. Ten more would lead to 0.2, but
    // the factor holds at its floor of 0.5.
    Step(10);  // -2 per second
    EXPECT_NEAR(vehicle->ShootingSpeedFactor(), 0.6f, 1e-4f);
    EXPECT_NEAR(player->ShootingSpeedFactor(), 0.6f, 1e-4f);
    EXPECT_NEAR(enemy->ShootingSpeedFactor(), 0.6f, 1e-4f);
    Step(10);
    EXPECT_FLOAT_EQ(vehicle->ShootingSpeedFactor(), 0.5f);
    EXPECT_FLOAT_EQ(vehicle->SpeedMulriplier, 0.5f);

    vehicleSlot->attackNow = false;
    enemySlot->attacking = false;
    aimStick->Axis = Vector2(0, 0.1f);  // exactly 0.1 is not attacking
    // Recovery runs at the same rate as the loss: 0.1 s at 2 per second lifts 0.5 to 0.7.
    Step(5);
    EXPECT_NEAR(vehicle->ShootingSpeedFactor(), 0.7f, 1e-4f);
    EXPECT_NEAR(player->ShootingSpeedFactor(), 0.7f, 1e-4f);
    EXPECT_NEAR(enemy->ShootingSpeedFactor(), 0.7f, 1e-4f);
}

TEST_F(UnitModel, NameLabel) {
    std::vector<std::string> botNames{"Rex", "Vex"};
    UnitHooks::Current().TakeBotName = [&]() -> std::optional<std::string> {
        if (botNames.empty()) return std::nullopt;
        // Names come off the back of the list, so the first unit to ask gets "Vex". The enemy was
        // made before the bot and asks first.
        std::string name = botNames.back();
        botNames.pop_back();
        return name;
    };
    auto labelled = [&](UnitOwner owner, bool health) {
        CharacterUnit* u = MakeUnit<CharacterUnit>({Vector3::zero, owner, false, false, health});
        // The name is emptied so that the next step has to find one for the unit's owner class.
        u->PlayerName.clear();
        u->NickNameText = u->gameObject().AddComponent<TextLabel>();
        return u;
    };
    CharacterUnit* player = labelled(UnitOwner::Player, false);
    CharacterUnit* enemy = labelled(UnitOwner::Enemy, false);
    CharacterUnit* bot = labelled(UnitOwner::Bot, true);
    CharacterUnit* nobody = labelled(UnitOwner::Null, false);
    Step();
    EXPECT_EQ(player->PlayerName, "GSM Not Loaded") << "offline, without a backend hub";
    EXPECT_EQ(player->NickNameText->text(), "GSM Not Loaded");
    EXPECT_EQ(enemy->PlayerName, "Vex") << "an offline enemy takes a bot name too";
    EXPECT_EQ(bot->PlayerName, "Rex");
    EXPECT_TRUE(botNames.empty()) << "names are taken out of the list";
    EXPECT_EQ(nobody->PlayerName, "");
    EXPECT_EQ(bot->NickNameText->color().a, 0.0f) << "hidden until something happens";

    // A health change shows the label for 3 s: full for 2 s, then fading.
    bot->GetComponent<HealthProbe>()->current = 70.0f;
    Step();
    EXPECT_FLOAT_EQ(bot->NickNameText->color().a, 1.0f);
    Step(100);  // 2 s later: 1 s left
    EXPECT_NEAR(bot->NickNameText->color().a, 1.0f, 1e-4f);
    // The opacity equals the seconds left, capped at 1: with 1 s left it is still 1, and with 0.5
    // s left it is 0.5. The 0.6 s that follow run past the end, and it stays at 0.
    Step(25);
    EXPECT_NEAR(bot->NickNameText->color().a, 0.5f, 1e-4f);
    Step(30);
    EXPECT_EQ(bot->NickNameText->color().a, 0.0f);
    EXPECT_FLOAT_EQ(player->NickNameText->color().a, 1.0f) << "the local player's label never fades";

    // Set after the first player got its fallback name, so a new unit is needed to see the account
    // name used.
    UnitHooks::Current().AccountDisplayName = [] { return std::optional<std::string>("Ada"); };
    CharacterUnit* signedIn = labelled(UnitOwner::Player, false);
    Step();
    EXPECT_EQ(signedIn->PlayerName, "Ada");

    bot->gameObject().SetActive(false);
    // Called directly, so the check does not depend on whether frames reach an inactive object.
    bot->UpdateNickName();
    EXPECT_FALSE(bot->NickNameText->enabled()) << "an inactive unit's label is off";
}

TEST_F(UnitModel, MissingAudioSourceIsAddedOnFirstUse) {
    std::vector<std::string> lines;
    Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, LogType) { lines.push_back(text); });
    CharacterUnit* unit = MakeUnit<CharacterUnit>({});
    EXPECT_EQ(unit->gameObject().GetComponent<AudioSource>(), nullptr);
    AudioSource* source = unit->SourceOfAudio();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source, unit->gameObject().GetComponent<AudioSource>());
    EXPECT_FLOAT_EQ(source->spatialBlend(), 1.0f);
    EXPECT_EQ(unit->SourceOfAudio(), source) << "added once";
    // The log text is compared as a whole, so changing the message breaks this test. Two calls to
    // SourceOfAudio must leave one such line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Unit not has AudioSource , i add it :)"), 1);
    Log::MessageReceived().Clear();
}
