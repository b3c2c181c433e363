/*
 * Plays a match of one player and two bots to its end in several ways and checks which end screens
 * appear, in which order and how often. SetUp loads the match, spawns the units and steps until
 * the game has started, so each test begins in a running match with nobody dead. A death made with
 * Kill leads to the rank screen, then to the killer's camera if that killer still lives, then to
 * the after-match screen. The player's own death leaves the session running, while a victory ends
 * it first.
 */
#include "MatchFixture.h"
#include "bots/AIBrain.h"
#include "tests/support/StickWidgets.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/UnitHooks.h"
#include "units/input/Joystick.h"

namespace matchtest {
namespace {

class EndOfMatch : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        LoadMatch();
        player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
        bot = scene.Spawn(content::CharacterBotUnitPath, engine::Vector3(5, 0, 0), UnitOwner::Bot);
        other = scene.Spawn(content::CharacterBotUnitPath, engine::Vector3(-5, 0, 5), UnitOwner::Bot);
        // The deaths are the test's: the bots do not fight each other meanwhile.
        for (const Unit* u : {&bot, &other})
            for (AIBrain* brain : u->root->GetComponentsInChildren<AIBrain>(true)) brain->SetEnabled(false);
        // The count-down takes about six seconds, so the limit of eight leaves room for it. The
        // units are spawned before it ends and are in place when the match starts.
        StepUntil([&] { return scene.session->GameStarted; }, 8.0f);
    }

    Unit player, bot, other;
};

// Follows the longest path: rank screen, killer's camera, after-match screen. The rank is 3
// because the player is the first of three units to die, and the after-match header must repeat
// it.
TEST_F(EndOfMatch, ThePlayersOwnDeathEndsItsMatchAtOnceAndShowsTheLivingKillerWithoutEndingTheSession) {
    int sessionEnds = 0;
    scene.session->GameEndedEvent.AddListener([&] { ++sessionEnds; });
    // The bots fight on after the player's death: the other one may be gone when it is named.
    const engine::Ref<UnitBase> otherUnit(other.unit);
    Kill(player, bot.unit);
    EXPECT_TRUE(scene.end->IsFinish);
    EXPECT_FALSE(scene.session->GameEnded);
    EXPECT_EQ(scene.session->VictoryOrNot(), GameSessionManager::EndGameType::Lose) << "this client lost";
    // The volume fade belongs to the end of the session, so a recorded fade here would mean that
    // the player's death had ended the session too.
    EXPECT_TRUE(calls.fades.empty());
    EXPECT_EQ(calls.levelEnds, 1);
    EXPECT_FALSE(scene.input->PositionStick->gameObject().activeInHierarchy()) << "the controls are put away";
    ASSERT_TRUE(scene.post->gameObject().activeSelf());
    EXPECT_EQ(scene.post->RankText->text(), "Rank #3");

    StepSeconds(5.0f);
    // Then its close button's short pop.
    Step(6);
    EXPECT_TRUE(scene.post->IsFinish());
    EXPECT_FALSE(scene.post->gameObject().activeSelf());
    ASSERT_TRUE(scene.observation->gameObject().activeSelf()) << "the killer lives: its camera is shown";
    EXPECT_EQ(scene.observation->Name->text(), bot.unit->PlayerName);
    Kill(bot, otherUnit.Get());
    Step(6);
    EXPECT_TRUE(scene.observation->IsFinish());
    EXPECT_FALSE(scene.observation->gameObject().activeSelf()) << "the killer died: its camera closes";
    ASSERT_TRUE(scene.after->gameObject().activeSelf());
    EXPECT_EQ(scene.after->Header->text(), "#3");
    EXPECT_EQ(sessionEnds, 0);
    // Three seconds outlast the two-second delay that follows a session's end, so slow motion
    // started by mistake would show in the time scale by now.
    StepSeconds(3.0f);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "no slow motion for a death";
}

TEST_F(EndOfMatch, AKillerThatDiesBeforeTheRankScreenClosesIsSkipped) {
    Kill(player, bot.unit);
    Kill(bot, other.unit);
    // The rank screen has closed after 5.1 s. The killer fell before that, so the camera step has
    // nobody to show and must be passed over.
    StepSeconds(5.1f);
    EXPECT_FALSE(scene.observation->gameObject().activeSelf());
    EXPECT_TRUE(scene.after->gameObject().activeSelf()) << "straight from the rank screen to the after-match screen";
}

TEST_F(EndOfMatch, TheWinnersDeathAfterTheVictoryDoesNotPlayTheEndAgain) {
    Kill(bot, player.unit);
    Kill(other, player.unit);
    // After a victory the player's end waits two real seconds for the delayed event, so the rank
    // can be read only after 2.1 s.
    StepSeconds(2.1f);
    ASSERT_TRUE(scene.end->IsFinish);
    EXPECT_EQ(scene.post->RankText->text(), "Rank #1");
    // A death without a killer, while the rank screen of the victory is up. It must neither count
    // a second level end nor replace rank 1 with a later result.
    Kill(player, nullptr);
    EXPECT_EQ(calls.levelEnds, 1) << "the player's end runs once";
    EXPECT_EQ(scene.post->RankText->text(), "Rank #1");
    StepSeconds(6.0f);
    EXPECT_TRUE(scene.after->gameObject().activeSelf());
    EXPECT_EQ(scene.after->Header->text(), "#1");
    EXPECT_EQ(scene.after->Kills->text(), "2");
}

TEST_F(EndOfMatch, TheVictoryHookEndsTheSessionOnceAndShowsThePlace) {
    int sessionEnds = 0;
    scene.session->GameEndedEvent.AddListener([&] { ++sessionEnds; });
    // Both calls fall in the same frame, so the second must be turned away by state the first has
    // already set. Nobody has died, so the place shown is 3 even though a victory is reported.
    InFrame([&] {
        scene.menu->End(true);
        scene.menu->End(true);
    });
    EXPECT_EQ(sessionEnds, 1);
    EXPECT_EQ(scene.menu->CountInQueue, 3);
    EXPECT_EQ(scene.menu->CountInQueueText->text(), "#3");
}

TEST_F(EndOfMatch, ThePlayersInputFlowsWhileTheEndManagerRunsAndReadsZeroWhenItFinishedOrWent) {
    testsupport::StickPusher finger(eng);
    finger.Push(*scene.input->PositionStick, engine::Vector2(1.0f, 0.0f), [this] { Step(); });
    Step(2);
    EXPECT_GT(player.unit->InputDir.magnitude(), 0.5f) << "the match runs: input reaches the unit";
    EXPECT_FALSE(player.unit->InputDir == engine::Vector3::zero);

    // The stick stays pushed from here on, so a zero direction at the end can come only from the
    // missing end manager and not from a released finger.
    engine::Object::Destroy(&scene.end->gameObject());
    Step(2);
    EXPECT_FALSE(UnitHooks::Current().EndGameIsFinish) << "the seam reads empty once its provider is gone";
    EXPECT_FALSE(CombatHooks::Current().EndGameManagerEnd);
    Step();
    EXPECT_EQ(player.unit->InputDir, engine::Vector3::zero) << "without the end manager the unit reads no input";
}

}  // namespace
}  // namespace matchtest
