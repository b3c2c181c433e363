// The content's bot template in the content's match scene: its brain senses, chases and shoots
// a near player; beyond 30 m its simplified bot takes over and hands the unit back where it
// walked to, with the health it has.
#include "bots/AIBrain.h"
#include "bots/AISimple.h"
#include "bots/EnableUnitByDistance.h"
#include "content/BotContent.h"
#include "engine/navigation/NavMeshAgent.h"
#include "tests/match/flow/MatchFixture.h"
#include "units/combat/ModuleController.h"

namespace matchtest {
namespace {

using engine::Vector3;

class BotTemplate : public OfflineMatch {
protected:
    void TearDown() override {
        // Restores the bot tuning, so a value changed by one test cannot reach the next.
        content::ResetBotTuning();
        OfflineMatch::TearDown();
    }

    struct Bot {
        Unit unit;
        AIBrain* brain = nullptr;
        AIControlLogicByDistance* logic = nullptr;
        engine::GameObject* body = nullptr;
        engine::GameObject* simple = nullptr;
        AISimpleHealth* simpleHealth = nullptr;

        // Both objects are checked, so with both active or both inactive neither Full nor
        // Simplified holds.
        bool Full() const { return body->activeSelf() && !simple->activeSelf(); }
        bool Simplified() const { return !body->activeSelf() && simple->activeSelf(); }
    };

    Bot SpawnBot(const Vector3& at, bool armed) {
        Bot b;
        b.unit = scene.Spawn(content::CharacterBotUnitPath, at, UnitOwner::Bot);
        b.body = &b.unit.unit->gameObject();
        b.brain = b.body->GetComponent<AIBrain>();
        b.logic = b.unit.root->GetComponent<AIControlLogicByDistance>();
        if (AISimple* simple = b.unit.root->GetComponentInChildren<AISimple>(true)) b.simple = &simple->gameObject();
        b.simpleHealth = b.unit.root->GetComponentInChildren<AISimpleHealth>(true);
        if (armed)
            dynamic_cast<Modules::Core::ModuleController*>(b.unit.unit->ModuleController.component())
                ->SpawnModule(ObjectType::Rifle);
        return b;
    }
};

TEST_F(BotTemplate, AnArmedBotChasesAndShootsTheNearPlayer) {
    LoadMatch();
    // Off the world origin: an aim point there reads as no aim.
    const Vector3 at(3.0f, 0.0f, 2.0f);
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, at, UnitOwner::Player);
    // 14 m is beyond the 10 m checked at the end, so the bot has to walk before it passes.
    Bot bot = SpawnBot(at + Vector3(0.0f, 0.0f, 14.0f), true);
    ASSERT_TRUE(bot.brain && bot.logic && bot.simple && bot.simpleHealth);
    // The shots may kill the player and destroy this component. The Ref then tests false, which
    // the checks below count as a hit.
    const engine::Ref<HealthUnitController> health(player.health);
    const float before = health->CurrentHealth();
    StepUntil([&] { return !health || health->CurrentHealth() < before; }, 8.0f);
    EXPECT_TRUE(bot.Full());
    EXPECT_TRUE(!health || health->CurrentHealth() < before) << "its shots hit";
    EXPECT_EQ(bot.brain->CurrentTarget(), player.unit);
    EXPECT_LT(Vector3::Distance(bot.unit.unit->transform().position(), at), 10.0f) << "closed in to its rifle's range";
}

TEST_F(BotTemplate, BeyondThirtyMetresTheSimplifiedBotStandsInWithTheUnitsHealth) {
    LoadMatch();
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, Vector3::zero, UnitOwner::Player);
    Bot bot = SpawnBot(Vector3(0.0f, 0.0f, 29.0f), false);
    bot.brain->TurnOn = false;  // the unit stays where it stands
    const engine::GameObject* visual = bot.unit.unit->Visual.Get();
    ASSERT_TRUE(visual && bot.logic);
    // Kept to show at the end that switching forms twice has not shifted the visual.
    const Vector3 visualOffset = visual->transform().localPosition();
    StepSeconds(0.5f);
    // Full and awake: the far-unit sleep the template carries is bound to nothing.
    EXPECT_TRUE(bot.Full()) << "29 m";
    EXPECT_TRUE(bot.unit.unit->enabled() && visual->activeSelf());
    EXPECT_TRUE(bot.body->GetComponent<EnableUnitByDistance>());

    bot.unit.health->SetCurrentHealth(70.0f);
    // The player moves instead of the bot: 29 + 1.5 = 30.5 m, just past the limit.
    InFrame([&] { player.unit->transform().SetPosition(Vector3(0.0f, 0.0f, -1.5f)); });
    Step();
    ASSERT_TRUE(bot.Simplified()) << "30.5 m";
    EXPECT_FLOAT_EQ(bot.simpleHealth->Health, 70.0f);

    bot.simpleHealth->ApplyDamage(20.0f, nullptr);
    const Vector3 simpleAt = bot.simple->transform().position();
    InFrame([&] { player.unit->transform().SetPosition(simpleAt + Vector3(0.0f, 0.0f, -20.0f)); });
    Step();
    ASSERT_TRUE(bot.Full());
    EXPECT_FLOAT_EQ(bot.unit.health->CurrentHealth(), 50.0f);
    EXPECT_LT(Vector3::Distance(bot.body->transform().position(), simpleAt), 0.5f);
    EXPECT_TRUE(visual->activeInHierarchy());
    EXPECT_EQ(visual->transform().localPosition(), visualOffset) << "the visual rides on the unit as before";
}

}  // namespace
}  // namespace matchtest
