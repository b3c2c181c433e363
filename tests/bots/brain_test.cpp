// The bot brain on the deciding client: which unit it fights, the pickups it walks to, where it
// roams and the rhythm of its fire, with the draws scripted and the clock stepped.
#include <cmath>

#include "match/LootBase.h"
#include "match/MovingBattleArea.h"
#include "tests/bots/BotsFixture.h"

namespace botstest {
namespace {

using engine::Vector3;

class BrainTest : public BotWorld {};

TEST_F(BrainTest, ChoosesTheNearestVisibleUnitAndNeverOneHiddenInGrass) {
    TestUnit hidden = Target("Hidden", Vector3(3.0f, 0.0f, 0.0f), true, VisibleState::HalfVisible);
    TestUnit near = Target("Near", Vector3(0.0f, 0.0f, 6.0f), false);
    TestUnit far = Target("Far", Vector3(-9.0f, 0.0f, 0.0f), false);
    TestBot bot = Bot("Bot", Vector3::zero);
    StepSeconds(1.5f);  // the units entered during the first sort's pause are sorted after it

    ASSERT_EQ(bot.brain->TargetsInRange().size(), 3u);
    EXPECT_EQ(bot.brain->TargetsInRange()[0].Get(), hidden.unit);
    ASSERT_EQ(bot.brain->TargetsSorted().size(), 2u);
    EXPECT_EQ(bot.brain->TargetsSorted()[0].Get(), near.unit);
    EXPECT_EQ(bot.brain->TargetsSorted()[1].Get(), far.unit);
    EXPECT_TRUE(bot.brain->InAttackState());
    EXPECT_EQ(bot.brain->CurrentTarget(), near.unit);
    // Aiming at the chosen unit, not at the nearer one in the grass.
    const Vector3 aim = bot.module()->Targeted();
    EXPECT_LT(Vector3::Distance(aim, near.unit->transform().position()), 0.5f);
}

TEST_F(BrainTest, AUnitOnlyHalfVisibleKeepsTheBotInAttackWithoutATarget) {
    Target("Hidden", Vector3(4.0f, 0.0f, 0.0f), true, VisibleState::HalfVisible);
    TestBot bot = Bot("Bot", Vector3::zero);
    StepSeconds(1.0f);
    EXPECT_TRUE(bot.brain->InAttackState());
    EXPECT_EQ(bot.brain->CurrentTarget(), nullptr);
    EXPECT_EQ(bot.module()->Targeted(), Vector3::zero);
}

TEST_F(BrainTest, ANearerArmedUnitReplacesTheTargetAndTheTimeOutOfRangeStartsAfresh) {
    TestBot bot = Bot("Bot", Vector3::zero);
    bot.agent->SetIsStopped(true);  // it holds its ground: the targets stay beyond the rifle's 10 m
    TestUnit first = Target("First", Vector3(0.0f, 0.0f, 11.0f), false);
    StepSeconds(0.2f);
    ASSERT_EQ(bot.brain->CurrentTarget(), first.unit);
    StepSeconds(3.0f);
    EXPECT_GT(bot.brain->TimeInRunning(), 2.5f);
    TestUnit armed = Target("Armed", Vector3(0.0f, 0.0f, -10.5f), true);
    StepSeconds(1.5f);
    ASSERT_EQ(bot.brain->CurrentTarget(), armed.unit);
    EXPECT_LT(bot.brain->TimeInRunning(), 1.6f);
}

TEST_F(BrainTest, ALowBotWalksToTheNearestHealthPickup) {
    TestBot bot = Bot("Bot", Vector3::zero);
    auto pickup = [&](const std::string& name, const Vector3& at) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->transform().SetPosition(at);
        o->AddComponent<engine::SphereCollider>(0.5f)->SetIsTrigger(true);
        auto* loot = o->AddComponent<HealthLoot>();
        loot->AddToLootManager = false;
        return o;
    };
    pickup("Far", Vector3(-8.0f, 0.0f, 0.0f));
    engine::GameObject* nearer = pickup("Near", Vector3(4.0f, 0.0f, 3.0f));
    StepSeconds(2.0f);
    EXPECT_FALSE(bot.brain->NeedHealth());
    EXPECT_EQ(bot.brain->NextPoint(), Vector3::zero);  // no zone, nothing to seek: it stands

    bot.health->SetCurrentHealth(33.0f);
    StepSeconds(0.1f);
    EXPECT_TRUE(bot.brain->NeedHealth());
    EXPECT_EQ(bot.brain->NextPoint(), nearer->transform().position());
    EXPECT_EQ(bot.brain->LastPoint(), nearer->transform().position());
    EXPECT_TRUE(bot.agent->hasPath());
}

// A zone whose circles the test places: the current (red) and the next (white) one.
class RoamTest : public BrainTest {
protected:
    void MakeZone(const Vector3& red, float redRadius, const Vector3& white, float whiteRadius) {
        engine::GameObject* o = engine::GameObject::Create("MovingBattleArea");
        auto circle = [&](const char* name, const Vector3& at, float radius) {
            engine::GameObject* c = engine::GameObject::Create(name);
            c->transform().SetPosition(at);
            Circle* made = c->AddComponent<Circle>();
            made->Radius = radius;
            return made;
        };
        area = o->AddComponent<MovingBattleArea>();
        area->ResetupAreasOnStart = false;
        area->RedCircle = circle("Red", red, redRadius);
        area->WhiteCircle = circle("White", white, whiteRadius);
    }
    MovingBattleArea* area = nullptr;
};

TEST_F(RoamTest, RoamsFifteenMetresTowardAPointOfTheCurrentCircle) {
    MakeZone(Vector3(20.0f, 0.0f, 0.0f), 30.0f, Vector3(-30.0f, 0.0f, 0.0f), 5.0f);
    random->values = {0.9f};  // above the 0.25 of the first stage: the current circle
    random->Int(0, 360, {90});
    random->Float(30.0f * 0.9f * 0.75f, 1.0f, {1.0f});
    random->Int(-45, 45, {0});
    random->Float(0.75f, 1.0f, {1.0f});
    TestBot bot = Bot("Bot", Vector3::zero);
    Step(2);
    // Toward (21, 0, 0): 15 m along +x, inside the current circle.
    const Vector3 p = bot.brain->NextPoint();
    EXPECT_NEAR(p.x, 15.0f, 0.05f);
    EXPECT_NEAR(p.z, 0.0f, 0.05f);
    EXPECT_LT(Vector3::Distance(p, area->RedCircle->transform().position()), 30.0f);
    EXPECT_EQ(bot.brain->LastPoint(), p);
}

TEST_F(RoamTest, BeforeTheFirstShrinkAQuarterOfTheDrawsHeadForTheNextCircle) {
    MakeZone(Vector3(20.0f, 0.0f, 0.0f), 30.0f, Vector3(-30.0f, 0.0f, 0.0f), 5.0f);
    random->values = {0.25f};  // not above 0.25: the next circle
    random->Int(0, 360, {0});
    random->Int(-45, 45, {0});
    TestBot bot = Bot("Bot", Vector3::zero);
    Step(2);
    const Vector3 p = bot.brain->NextPoint();
    EXPECT_NEAR(p.x, -15.0f, 0.3f);
    EXPECT_LT(p.x, 0.0f);
}

// The fire rhythm against an armed character: a hold of h seconds, then fire for f, drawn anew
// at each phase.
TEST_F(BrainTest, FireAndHoldPhasesFollowTheDrawnWholeSeconds) {
    random->Int(3, 6, {5, 3});
    random->Int(1, 4, {2, 1});
    TestBot bot = Bot("Bot", Vector3::zero);
    TestUnit armed = Target("Armed", Vector3(0.0f, 0.0f, 5.0f), true);
    armed.health->SetMaxHealth(1e6f);  // lives through the bursts
    armed.health->SetCurrentHealth(1e6f);
    Step();
    while (!bot.brain->FiringCor()) Step();
    // The first run flips the starting phase into a hold of h = 2 s.
    EXPECT_FALSE(bot.brain->Fire());
    StepSeconds(1.9f);
    EXPECT_FALSE(bot.brain->Fire());
    EXPECT_EQ(bot.module()->Targeted(), Vector3::zero);
    StepSeconds(0.2f);
    EXPECT_TRUE(bot.brain->Fire());  // fire phase of f = 3 s (the second f drawn)
    StepSeconds(2.8f);
    EXPECT_TRUE(bot.brain->Fire());
    EXPECT_NE(bot.module()->Targeted(), Vector3::zero);
    StepSeconds(0.3f);
    EXPECT_FALSE(bot.brain->Fire());  // hold of h = 1 s
    StepSeconds(0.8f);
    EXPECT_FALSE(bot.brain->Fire());
    StepSeconds(0.3f);
    EXPECT_TRUE(bot.brain->Fire());
}

TEST_F(BrainTest, AnUnarmedTargetStopsTheRhythmSoOnlyOneRhythmTaskEverRuns) {
    random->Int(3, 6, {5, 5, 5});
    random->Int(1, 4, {3, 3, 3});
    TestBot bot = Bot("Bot", Vector3::zero);
    TestUnit armed = Target("Armed", Vector3(0.0f, 0.0f, 5.0f), true);
    armed.health->SetMaxHealth(1e6f);
    armed.health->SetCurrentHealth(1e6f);
    Step();
    while (!bot.brain->FiringCor()) Step();
    ASSERT_FALSE(bot.brain->Fire());  // in a 3 s hold
    StepSeconds(1.0f);
    armed.slot->ActiveModule->gameObject().SetActive(false);
    armed.slot->ActiveModule = nullptr;  // the target is unarmed now: fire without pause
    Step(2);
    EXPECT_TRUE(bot.brain->Fire());
    EXPECT_FALSE(bot.brain->FiringCor());
    armed.slot->SpawnModule(ObjectType::Rifle);
    Step(2);
    // One new run: a hold again (the flip of the fire phase); the stopped hold does not end it.
    ASSERT_TRUE(bot.brain->FiringCor());
    EXPECT_FALSE(bot.brain->Fire());
    StepSeconds(2.5f);
    EXPECT_FALSE(bot.brain->Fire());
    StepSeconds(0.6f);
    EXPECT_TRUE(bot.brain->Fire());
}

TEST_F(BrainTest, ABrainWithoutTuningOrAttackAnglesUsesTheDefaults) {
    TestBot bot = Bot("Bot", Vector3::zero);
    auto empty = std::make_shared<AIBehaviour>();
    empty->AnglesRangeInAttack.clear();
    empty->ClosetsDistanceRangeInAttack = engine::Vector2(0.5f, 0.5f);
    bot.brain->Behaviour = empty;
    TestUnit target = Target("Target", Vector3(0.0f, 0.0f, 8.0f), false);
    StepSeconds(0.5f);
    EXPECT_EQ(bot.brain->CurrentTarget(), target.unit);
    EXPECT_EQ(bot.brain->Angle(), 0.0f);
    EXPECT_EQ(bot.brain->Dst(), 0.5f);
}

TEST_F(BrainTest, OnlyBotsDecide) {
    TestBot bot = Bot("Bot", Vector3::zero);
    bot.unit->SetIsPlayer(UnitOwner::Enemy);
    Target("Target", Vector3(0.0f, 0.0f, 5.0f), false);
    StepSeconds(0.5f);
    EXPECT_FALSE(bot.brain->TurnOn);
    EXPECT_EQ(bot.module()->Targeted(), Vector3::zero);
}

}  // namespace
}  // namespace botstest
