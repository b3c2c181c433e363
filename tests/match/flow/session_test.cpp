/*
 * Checks the timing of an offline match session: its count-down, its timed waiting and the slow
 * motion after its end. The tests step the engine frame by frame and compare times with a
 * tolerance of about one frame, since a change is seen only after a step. Real time and game time
 * are kept apart throughout: the count-down and the delayed end event follow real time, while slow
 * motion stretches only game time.
 */
#include <cmath>

#include "MatchFixture.h"

namespace matchtest {
namespace {

// A text of the count-down and the real time at which it was first seen.
struct Shown {
    double at;
    std::string text;
};

TEST_F(OfflineMatch, CountDownShowsFiveToZeroOneRealSecondApartAndTheMatchStartsSixSecondsAfterTheFirstFrame) {
    LoadMatch();
    ASSERT_TRUE(scene.session && scene.prepare);
    // Both listeners write to the same list as the recorded volume call, so one comparison covers
    // the order of all three. The second also notes whether the session already counted as started
    // when it ran.
    scene.session->BeforeGameStartedEvent.AddListener([&] { calls.order.push_back("before"); });
    scene.session->AfterGameStartedEvent.AddListener(
        [&] { calls.order.push_back(scene.session->GameStarted ? "after, started" : "after, not started"); });

    std::vector<Shown> shown;
    double startedAt = -1.0;
    for (int i = 0; i < static_cast<int>(8.0f / kDt); ++i) {
        Step();
        const std::string& text = scene.prepare->BigTimer->text();
        // A text is stored only when it changes, so the list holds one entry per value and not one
        // per frame. A value shown twice in a row would appear as a gap of two seconds.
        if (shown.empty() || shown.back().text != text) shown.push_back({eng.time().realtime, text});
        if (startedAt < 0.0 && scene.session->GameStarted) startedAt = eng.time().realtime;
    }
    // The clock reads kDt after the first step, and times count from there: the 5 appears at about
    // 0 s, the 0 at about 5 s and the match starts at about 6 s.
    const double firstFrame = kDt;
    ASSERT_EQ(shown.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown[i].text, std::to_string(5 - i));
        EXPECT_NEAR(shown[i].at - firstFrame, i, kDt * 1.01) << "count-down value " << 5 - i;
    }
    EXPECT_NEAR(startedAt - firstFrame, 6.0, kDt * 1.01);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"volume", "before", "after, started"}));
    ASSERT_EQ(calls.volumes.size(), 1u);
    EXPECT_EQ(calls.volumes[0].second, 0.0f);
    EXPECT_EQ(calls.levelStarts, 1);
    EXPECT_FALSE(scene.prepare->gameObject().activeSelf()) << "the panel goes once the count-down has ended";
    EXPECT_FALSE(scene.session->GameEnded);
}

TEST_F(OfflineMatch, WaitUntilWithTimerTestsOnceASecondAndEndsAtItsFirstSuccessOrWhenTimeRunsOut) {
    LoadMatch();
    struct Case {
        float waitTime;
        int trueFromTest;  // 0: never
        int tests;
        double endsAfter;
    };
    // The first test runs at once and the others follow a second apart. Success at the ninth test
    // therefore ends the wait after 8 s, and twenty failures end it after 19 s. A wait of 1 s or
    // less still gets its one test and ends immediately.
    for (const Case c : {Case{20.0f, 0, 20, 19.0}, Case{20.0f, 1, 1, 0.0}, Case{20.0f, 9, 9, 8.0},
                         Case{1.0f, 0, 1, 0.0}, Case{0.5f, 0, 1, 0.0}}) {
        int tests = 0;
        // The counter goes up before the comparison, so tests are counted even in the cases whose
        // condition never becomes true.
        std::function<bool()> condition = [&] { return ++tests >= c.trueFromTest && c.trueFromTest > 0; };
        const double began = eng.time().realtime;
        engine::TaskHandle h = scene.session->StartCoroutine(scene.session->WaitUntilWithTimer(c.waitTime, condition));
        // The limit of 30 s exceeds the longest case of 19 s. The coroutine should be over before
        // the next round, since its condition refers to variables of this one.
        const double ended = StepUntil([&] { return !scene.session->IsRunning(h); }, 30.0f);
        EXPECT_EQ(tests, c.tests) << "wait " << c.waitTime << ", true from test " << c.trueFromTest;
        EXPECT_NEAR(ended - began, c.endsAfter, kDt * 1.5) << "wait " << c.waitTime;
    }
}

TEST_F(OfflineMatch, LastEnemysDeathEndsTheSessionFadesAndRaisesTheDelayedEventTwoRealSecondsLaterUnderSlowMotion) {
    LoadMatch();
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
    Unit bot = scene.Spawn(content::CharacterBotUnitPath, engine::Vector3(5, 0, 0), UnitOwner::Bot);
    StepUntil([&] { return scene.session->GameStarted; }, 8.0f);
    ASSERT_TRUE(scene.session->GameStarted);

    // The end times start at -1 to mark an event that has not been raised. Real and game time are
    // both noted, so that the two clocks can be compared across the delay.
    double endedAt = -1.0, endedGameTime = 0.0, delayedAt = -1.0, delayedGameTime = 0.0;
    int ended = 0;
    scene.session->GameEndedEvent.AddListener([&] {
        ++ended;
        endedAt = eng.time().realtime;
        endedGameTime = eng.time().time;
    });
    scene.session->GameEndedAfter1SecondEvent.AddListener([&] {
        delayedAt = eng.time().realtime;
        delayedGameTime = eng.time().time;
    });
    // The only enemy dies, so the session ends at once, both unit lists lose the bot and the place
    // becomes 1. Only the player's own end is still to come.
    Kill(bot, player.unit);
    EXPECT_TRUE(scene.session->GameEnded);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(scene.session->VictoryOrNot(), GameSessionManager::EndGameType::Win);
    EXPECT_EQ(calls.fades, (std::vector<std::pair<float, float>>{{-10.0f, 1.0f}}));
    EXPECT_FALSE(UnitsController::Contains(scene.registry->EnemyUnits, bot.unit));
    EXPECT_FALSE(UnitsController::Contains(scene.registry->BotUnits, bot.unit));
    EXPECT_EQ(scene.menu->CountInQueueText->text(), "#1");
    EXPECT_FALSE(scene.end->IsFinish) << "the player's end waits for the delayed event";

    StepUntil([&] { return delayedAt >= 0.0; }, 4.0f);
    ASSERT_GE(delayedAt, 0.0);
    EXPECT_NEAR(delayedAt - endedAt, 2.0, kDt * 1.01);
    // Two real seconds pass between the events, but the falling time scale lets less than 1.8 s of
    // game time go by. A delay on game time would have lasted longer than two real seconds.
    EXPECT_LT(delayedGameTime - endedGameTime, 1.8) << "slow motion stretched game time, not the wait";
    EXPECT_LT(engine::Time::timeScale(), 0.5f);
    EXPECT_GT(engine::Time::timeScale(), 0.3f);
    EXPECT_TRUE(scene.end->IsFinish) << "the player's unit handed the result over";
    EXPECT_EQ(calls.levelEnds, 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(OfflineMatch, SlowMotionGlidesTowardsPointThreeAndLeavingTheMatchGivesTheTimeScaleBack) {
    LoadMatch();
    StepUntil([&] { return scene.session->GameStarted; }, 8.0f);
    // Ends the session through the menu, without any unit or death, so only the slow motion is
    // observed.
    scene.menu->End(true);
    std::vector<float> scales;
    for (int i = 0; i < static_cast<int>(8.0f / kDt); ++i) {
        Step();
        scales.push_back(engine::Time::timeScale());
    }
    // SmoothDamp with a smoothing time of 0.5 s on game time: a smooth, never overshooting glide.
    for (std::size_t i = 1; i < scales.size(); ++i) EXPECT_LE(scales[i], scales[i - 1]);
    // The glide comes down from normal speed and approaches 0.3 from above. After 8 s it must be
    // within 0.01 of it without having reached or crossed it.
    EXPECT_GT(scales.back(), 0.3f);
    EXPECT_NEAR(scales.back(), 0.3f, 0.01f);
    eng.LoadScene("MainMenu");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "slow motion would otherwise slow every menu";
    // Ten more frames show that nothing left from the match pulls the time scale down again after
    // the menu has loaded.
    Step(10);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace matchtest
