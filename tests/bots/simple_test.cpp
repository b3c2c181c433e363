// The distant-bot switch, the simplified bot and its health, and the far-unit sleep.
#include "bots/AISimple.h"
#include "bots/EnableUnitByDistance.h"
#include "engine/core/Log.h"
#include "tests/bots/BotsFixture.h"

namespace botstest {
namespace {

using engine::Vector3;

struct SwitchBot {
    TestBot full;
    engine::GameObject* root = nullptr;
    engine::GameObject* visual = nullptr;
    engine::GameObject* simpleObject = nullptr;
    AIControlLogicByDistance* logic = nullptr;
    AISimple* simple = nullptr;
    AISimpleHealth* simpleHealth = nullptr;
};

class SimpleTest : public BotWorld {
protected:
    // A bot template as the match spawns it: the full-AI object, the visual and the
    // simplified-bot object under one root, with the switch on the root.
    SwitchBot Switched(const std::string& name, const Vector3& at, bool armed = true) {
        SwitchBot b;
        b.full = Bot(name, at, 6.0f, armed);
        b.root = b.full.root;
        b.visual = engine::GameObject::Create(name + "Visual");
        b.visual->transform().SetParent(&b.root->transform(), false);
        // Filled while inactive, so its life-cycle starts at the first switch.
        b.simpleObject = engine::GameObject::Create(name + "Simple");
        b.simpleObject->SetActive(false);
        b.simpleObject->transform().SetParent(&b.root->transform(), false);
        b.simpleObject->AddComponent<engine::NavMeshAgent>();
        b.simple = b.simpleObject->AddComponent<AISimple>();
        b.simple->UnitBase = b.full.unit;
        b.simple->ModuleController = b.full.slot;
        b.simpleHealth = b.simpleObject->AddComponent<AISimpleHealth>();
        b.simpleHealth->HealthUnitController = b.full.health;
        b.logic = b.root->AddComponent<AIControlLogicByDistance>();
        b.logic->Physics = &b.full.unit->gameObject();
        b.logic->Visual = b.visual;
        b.logic->SimpleAI = b.simpleObject;
        b.full.unit->Visual = b.visual;
        UnitsController::Add(registry->UnitsToTargets, b.full.unit);
        return b;
    }
    static bool Full(const SwitchBot& b) {
        return b.full.unit->gameObject().activeSelf() && b.visual->activeSelf() && !b.simpleObject->activeSelf();
    }
    static bool Simple(const SwitchBot& b) {
        return !b.full.unit->gameObject().activeSelf() && !b.visual->activeSelf() && b.simpleObject->activeSelf();
    }
};

TEST_F(SimpleTest, SwitchesAtTheSquaredRangeAndKeepsTheHealthBothWays) {
    TestUnit player = Player(Vector3(-30.0f, 0.0f, -30.0f));
    SwitchBot bot = Switched("Bot", Vector3(-30.0f, 0.0f, -27.0f));
    Step(2);
    EXPECT_TRUE(Full(bot));  // 3 m: 9 < 10
    EXPECT_FLOAT_EQ(bot.logic->DebugDst(), 9.0f);

    bot.full.health->SetCurrentHealth(40.0f);
    player.unit->transform().SetPosition(Vector3(-30.0f, 0.0f, -30.2f));  // 3.2 m: 10.24
    Step(2);
    ASSERT_TRUE(Simple(bot));
    EXPECT_FLOAT_EQ(bot.simpleHealth->Health, 40.0f);
    EXPECT_EQ(bot.simple->NextPoint(), bot.full.unit->transform().position());

    bot.simpleHealth->ApplyDamage(15.0f, nullptr);
    const Vector3 simpleAt = bot.simpleObject->transform().position();
    player.unit->transform().SetPosition(simpleAt + Vector3(1.0f, 0.0f, 0.0f));
    Step(2);
    ASSERT_TRUE(Full(bot));
    EXPECT_FLOAT_EQ(bot.full.health->CurrentHealth(), 25.0f);
    EXPECT_LT(Vector3::Distance(bot.full.unit->transform().position(), simpleAt), 0.5f);
}

// The physics reports the exits of a bot whose object is switched off or destroyed, and a bot
// killed earlier in a frame still gets that frame's update: neither may start a task.
TEST_F(SimpleTest, ABotWhoseObjectLeavesStartsNoTask) {
    enum class Leaves { SwitchedOff, KilledInAFrame };
    for (const Leaves how : {Leaves::SwitchedOff, Leaves::KilledInAFrame}) {
        SCOPED_TRACE(how == Leaves::SwitchedOff ? "switched off" : "killed");
        TestUnit player = Player(Vector3(0.0f, 0.0f, -2.0f));
        // Unarmed at the world origin: without a zone its roaming restarts every frame.
        SwitchBot bot = Switched("Bot", Vector3::zero, false);
        StepSeconds(2.0f);  // the sorts that the sensing started are over
        ASSERT_TRUE(Full(bot));
        ASSERT_EQ(bot.full.brain->TargetsInRange().size(), 1u);
        std::vector<std::string> errors;
        const auto logged = engine::Log::MessageReceived().Subscribe(
            [&errors](const std::string& message, const std::string&, engine::LogType type) {
                if (type == engine::LogType::Error) errors.push_back(message);
            });
        if (how == Leaves::SwitchedOff) {
            // 4 m: beyond the switch's range (16 > 10), still inside the brain's 6 m volume.
            player.unit->transform().SetPosition(Vector3(0.0f, 0.0f, -4.0f));
            Step(3);
            EXPECT_TRUE(Simple(bot));
            EXPECT_TRUE(bot.full.brain->TargetsInRange().empty());
        } else {
            InFrame([&] { bot.full.health->ApplyDamage(Vector3::zero, 1000.0f, true, player.unit, false); });
            Step();
        }
        engine::Log::MessageReceived().Unsubscribe(logged);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        engine::Object::Destroy(player.root);
        if (bot.root && how == Leaves::SwitchedOff) engine::Object::Destroy(bot.root);
        Step();
    }
}

TEST_F(SimpleTest, TheTemplateRangeKeepsTheFullBotWithinThirtyMetres) {
    TestUnit player = Player(Vector3(-30.0f, 0.0f, -30.0f));
    SwitchBot bot = Switched("Bot", Vector3(-30.0f, 0.0f, -1.0f));
    bot.logic->CheckingRange = AIControlLogicByDistance::TemplateCheckingRange;
    Step(2);
    EXPECT_TRUE(Full(bot));  // 29 m
    player.unit->transform().SetPosition(Vector3(-30.0f, 0.0f, -31.5f));
    Step(2);
    EXPECT_TRUE(Simple(bot));  // 30.5 m
}

TEST_F(SimpleTest, VictimsAreSoughtThroughTheWholeListAndNeverTheBotItself) {
    Player(Vector3(-40.0f, 0.0f, -40.0f));
    SwitchBot self = Switched("Self", Vector3(30.0f, 0.0f, 30.0f));
    SwitchBot a = Switched("A", Vector3(30.0f, 0.0f, -30.0f));
    SwitchBot b = Switched("B", Vector3(-30.0f, 0.0f, 30.0f));
    SwitchBot c = Switched("C", Vector3(0.0f, 0.0f, 35.0f));
    Step(2);
    ASSERT_TRUE(Simple(self) && Simple(a) && Simple(b) && Simple(c));
    // A near player wakes A and C: only B, last in the list, is played by its simplified bot.
    a.logic->ActiveFullAI();
    c.logic->ActiveFullAI();
    const std::vector<engine::Ref<UnitBase>> list{self.full.unit, a.full.unit, c.full.unit, b.full.unit};
    for (int pick = 0; pick < 4; ++pick) EXPECT_EQ(self.simple->ChooseVictim(list, pick), b.full.unit) << pick;
    const std::vector<engine::Ref<UnitBase>> onlySelf{self.full.unit, a.full.unit};
    EXPECT_EQ(self.simple->ChooseVictim(onlySelf, 0), nullptr);
    EXPECT_EQ(self.simple->ChooseVictim(onlySelf, 1), nullptr);
    EXPECT_EQ(self.simple->ChooseVictim({}, 0), nullptr);
}

TEST_F(SimpleTest, AHitTakesAHundredFromTheVictimAfterTheShotsFlight) {
    Player(Vector3(-50.0f, 0.0f, -50.0f));
    SwitchBot shooter = Switched("Shooter", Vector3(10.0f, 0.0f, 0.0f));
    SwitchBot victim = Switched("Victim", Vector3(10.0f, 0.0f, 12.0f));
    random->Int(10, 20, {10, 19});
    // The registry's targets: the player, the shooter, the victim. The shooter's pick (10 s) is
    // the player, who is in full view: it steps past itself on to the victim. The victim's pick
    // (19 s) is the shooter. The shooter's coin (22 s) hits.
    random->Int(0, 3, {0, 1});
    random->Int(0, 2, {1});
    engine::Ref<engine::GameObject> victimRoot = victim.root;
    Step(2);
    ASSERT_TRUE(Simple(shooter) && Simple(victim));
    StepSeconds(10.0f + 11.8f);  // the turn at 10 s, then 12 s of flight
    EXPECT_FLOAT_EQ(victim.simpleHealth->Health, 100.0f);
    StepSeconds(0.4f);
    ASSERT_TRUE(log.kills.size() == 1u);
    EXPECT_EQ(log.kills[0].killer, HealthUnitController::KillFeedName("Shooter"));
    EXPECT_EQ(log.kills[0].killed, HealthUnitController::KillFeedName("Victim"));
    EXPECT_FALSE(victimRoot);
    EXPECT_TRUE(shooter.root != nullptr && engine::Ref<engine::GameObject>(shooter.root));
}

TEST_F(SimpleTest, DyingInSimplifiedModeKillsTheUnitOnce) {
    Player(Vector3(-50.0f, 0.0f, -50.0f));
    SwitchBot bot = Switched("Bot", Vector3(20.0f, 0.0f, 20.0f));
    SwitchBot killer = Switched("Killer", Vector3(30.0f, 0.0f, 20.0f));
    Step(2);
    ASSERT_TRUE(Simple(bot));
    engine::Ref<engine::GameObject> root = bot.root;
    bot.simpleHealth->ApplyDamage(100.0f, killer.full.unit);
    Step(3);
    // The unit died (its root is gone with everything under it), and only once.
    EXPECT_FALSE(root);
    ASSERT_EQ(log.kills.size(), 1u);
    EXPECT_EQ(log.kills[0].killer, HealthUnitController::KillFeedName("Killer"));
}

TEST_F(SimpleTest, AFarUnitSleepsBeyondTwentyWakesWithinSixteenAndIsBroughtAhead) {
    Player(Vector3::zero);
    TestBot bot = Bot("Bot", Vector3(0.0f, 0.0f, 18.0f), 2.0f);
    engine::GameObject* extra = engine::GameObject::Create("Extra");
    engine::GameObject* dir = engine::GameObject::Create("RotatedDir");
    auto* sleep = bot.unit->gameObject().AddComponent<EnableUnitByDistance>();
    sleep->Obj = {extra};
    sleep->RotatedDir = dir;
    sleep->SetUnit(bot.unit);
    sleep->SetAgent(bot.agent);
    sleep->SetAiBrain(bot.brain);
    bot.brain->TurnOn = false;
    Step(2);
    EXPECT_TRUE(sleep->Enabled());  // 18 m: awake stays awake
    bot.unit->transform().SetPosition(Vector3(0.0f, 0.0f, 25.0f));
    Step();
    ASSERT_FALSE(sleep->Enabled());
    EXPECT_FALSE(extra->activeSelf());
    EXPECT_FALSE(bot.unit->enabled());
    EXPECT_FALSE(bot.agent->enabled());
    random->Int(12, 16, {13});
    random->Int(-10, 10, {-10});
    StepSeconds(3.1f);
    // Moved to 13 ahead and 10 to the left: 16.4 m, still asleep.
    EXPECT_NEAR(bot.unit->transform().position().z, 13.0f, 0.01f);
    EXPECT_NEAR(bot.unit->transform().position().x, -10.0f, 0.01f);
    EXPECT_FALSE(sleep->Enabled());
    random->Int(12, 16, {12});
    random->Int(-10, 10, {0});
    StepSeconds(3.1f);
    EXPECT_TRUE(sleep->Enabled());  // 12 m: woken in the step after the move
    EXPECT_TRUE(extra->activeSelf());
    EXPECT_TRUE(bot.unit->enabled());
}

}  // namespace
}  // namespace botstest
