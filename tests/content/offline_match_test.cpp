// Seeded offline matches played headless to their end, on the island with a quicker zone (three
// steps instead of six) so that the default test run stays short; the soak tests play the
// default zone.
#include "MatchRun.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInput.h"

namespace contenttest {
namespace {

class QuickZoneMatch : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override { content::CurrentTuning().Island.ZoneSteps = 3; }
    void TearDown() override { content::ResetTuning(); }
};

TEST_P(QuickZoneMatch, EndsWithOneWinnerInTime) { ExpectSound(Play(GetParam()), 60.0f); }

// The player walks off its landing point and fires: a match of its own, the same every time.
TEST_F(QuickZoneMatch, AScriptedPlayerPlaysItsOwnRepeatableMatch) {
    const std::string script = "9 key w down\n14 key w up\n14 key d down\n18 key d up\n18 key space down\n";
    const content::OfflineMatchResult idle = Play(1);
    const content::OfflineMatchResult scripted = Play(1, script);
    ExpectSound(scripted, 60.0f);
    EXPECT_TRUE(scripted.Frames != idle.Frames || scripted.Place != idle.Place);
    ExpectSame(scripted, Play(1, script));
}

INSTANTIATE_TEST_SUITE_P(Seeds, QuickZoneMatch, ::testing::Values(1u, 2u, 3u));

TEST_F(QuickZoneMatch, TheSameSeedPlaysTheSameMatchAndAnotherDoesNot) {
    const content::OfflineMatchResult first = Play(7);
    const content::OfflineMatchResult again = Play(7);
    ExpectSame(first, again);
    const content::OfflineMatchResult other = Play(8);
    EXPECT_TRUE(other.Frames != first.Frames || other.Winner != first.Winner || other.Place != first.Place);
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
