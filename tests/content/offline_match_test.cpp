// Seeded offline matches played headless to their end, on the island's content laid out smaller
// (a 60 m island, its rings drawn in, a zone of two steps) so that the default test run stays
// short, also under the sanitizers; the soak tests play the full island.
#include "MatchRun.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInput.h"
#include "foundation/GameControllers.h"
#include "units/combat/HealthUnitController.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace contenttest {
namespace {

class SmallIslandMatch : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override {
        UseSmallIsland();
    }
    void TearDown() override { content::ResetTuning(); }
};

TEST_P(SmallIslandMatch, EndsWithOneWinnerInTime) { ExpectSound(Play(GetParam()), 60.0f); }

INSTANTIATE_TEST_SUITE_P(Seeds, SmallIslandMatch, ::testing::Values(1u, 2u, 3u));

// Cut short 15 game seconds after the start, once the fighting has begun, so that two runs stay quick.
TEST_F(SmallIslandMatch, TheSameSeedPlaysTheSameMatch) { ExpectSame(Play(7, "", 15.0f), Play(7, "", 15.0f)); }

const char* kWalkAndFire = "9 key w down\n12 key w up\n12 key d down\n14 key d up\n14 key space down\n";

// The player walks off its landing point and fires.
TEST_F(SmallIslandMatch, AScriptedPlayerWalksOffAndTheMatchStillEnds) {
    const content::OfflineMatchResult scripted = Play(1, kWalkAndFire);
    ExpectSound(scripted, 60.0f);
    EXPECT_GT(scripted.PlayerMoved, 3.0f);
}

// The player, kept alive, walks from the centre towards the sea for 20 s and stops at the shore.
TEST_F(SmallIslandMatch, ThePlayerCannotWalkIntoTheSea) {
    float farthest = 0.0f;
    content::OfflineMatchOptions options;
    options.Seed = 1;
    options.MaxGameSeconds = 30.0f;
    options.AfterFrame = [&farthest](engine::Engine&) {
        const GameControllers* hub = GameControllers::Instance();
        const UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
        UnitBase* unit = registry ? registry->ActiveUnit() : nullptr;
        if (!unit || unit->IsPlayer() != UnitOwner::Player) return;
        // Full armour too: a hit worth more than the health alone (a rocket's) would fell it.
        if (auto* health = unit->gameObject().GetComponent<HealthUnitController>()) {
            health->SetCurrentHealth(health->MaxHealth());
            health->SetCurrentArmor(health->MaxArmor());
        }
        const engine::Vector3 at = unit->transform().position();
        farthest = std::max(farthest, engine::Vector2(at.x, at.z).magnitude());
    };
    const content::OfflineMatchResult walked = Play(options, "9 key w down\n29 key w up\n");
    EXPECT_GT(walked.PlayerMoved, 20.0f) << "the walk reached the shore";
    EXPECT_LE(farthest, content::CurrentTuning().Island.Radius + 1.0f);
}

TEST_F(SmallIslandMatch, TheSameScriptPlaysTheSameMatch) {
    ExpectSame(Play(1, kWalkAndFire, 15.0f), Play(1, kWalkAndFire, 15.0f));
}

}  // namespace
}  // namespace contenttest

namespace contenttest {
namespace {

// The headless run's input script: what each line becomes, and the first bad line's error.
TEST(InputScript, ReadsTimedActionsAndNamesTheFirstBadLine) {
    struct Case {
        const char* text;
        std::size_t actions;
        const char* error;  // a part of the error, or none
    };
    const Case cases[] = {
        {"0.5 key W down\n1.5 key W up\n", 2, nullptr},
        {"# a comment\n\n   \n2 mouse 10 20\n2 button 1 down\n3 button 1 up\n", 3, nullptr},
        {"1 key left down\n1.2 key space down", 2, nullptr},
        {"x key W down", 0, "line 1: bad time x"},
        {"-1 key W down", 0, "bad time"},
        {"1 key W down\n1 key Nope down", 1, "line 2: unknown key Nope"},
        {"1 key W sideways", 0, "expected down or up"},
        {"1 button 9 down", 0, "unknown button 9"},
        {"1 mouse 5", 0, "expected mouse x y"},
        {"1 jump", 0, "unknown action jump"},
        {"1 key W down now", 0, "unexpected now"},
    };
    for (const Case& c : cases) {
        engine::ScriptedInput script;
        const std::optional<std::string> error = content::LoadInputScript(c.text, 1.0f / 60.0f, script);
        EXPECT_EQ(script.pendingCount(), c.actions) << c.text;
        if (c.error) {
            ASSERT_TRUE(error.has_value()) << c.text;
            EXPECT_NE(error->find(c.error), std::string::npos) << *error;
        } else {
            EXPECT_FALSE(error.has_value()) << c.text << ": " << *error;
        }
    }
}

TEST(InputScript, AnActionTakesEffectInTheFrameOfItsTime) {
    engine::ScriptedInput script;
    ASSERT_FALSE(content::LoadInputScript("0.5 key W down", 1.0f / 60.0f, script));
    engine::InputState state;
    script.Apply(30, state);
    EXPECT_EQ(script.pendingCount(), 1u) << "0.5 s is the 31st frame";
    script.Apply(31, state);
    EXPECT_EQ(script.pendingCount(), 0u);
}

}  // namespace
}  // namespace contenttest
