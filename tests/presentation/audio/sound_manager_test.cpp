/*
 * Follows pooled audio sources through their whole cycle: taken from the front of a queue, played,
 * put at the back, and reset by a timer once their clip is over. Loops leave the queue until they
 * are stopped through their handle, and stopping puts the source at the back. The tests read the
 * queue order to tell which source was used, and step time in quarter seconds to hit the exact
 * frame of a reset. The last test reaches the same manager through the global hooks instead of
 * direct calls.
 */
#include <gmock/gmock.h>

#include "SoundFixture.h"
#include "engine/core/Time.h"
#include "match/MatchHooks.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/VisualHooks.h"

using engine::Vector3;
using Managers::SoundSystem::DisableSoundAfterFinish;
using ::testing::ElementsAre;

using SoundRotation = SoundFixture;

TEST_F(SoundRotation, OneShotsTakeTheLeastRecentlyUsedSourceEvenWhileItPlays) {
    MakeManager(3);
    ASSERT_EQ(pool.size(), 3u);
    for (engine::AudioSource* s : pool) EXPECT_FALSE(s->gameObject().activeSelf());  // at rest until used

    const char* names[] = {"a", "b", "c", "d"};
    const Vector3 places[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    std::vector<int> used;
    for (int i = 0; i < 4; ++i) {
        manager->Play(MakeSound(names[i]), places[i]);
        // Play moves the source it used to the back of the queue, so the back entry names it.
        used.push_back(IndexOf(manager->PoolQueue().back()->Source()));
        // Lets the first sound advance by half a second, so the time of 0 read later proves a
        // restart. The clips last 2 s, so source 0 is still playing when the fourth sound takes
        // it.
        if (i == 0) Frames(1, 0.5f);
    }
    EXPECT_THAT(used, ElementsAre(0, 1, 2, 0));
    EXPECT_THAT(QueueOrder(), ElementsAre(1, 2, 0));
    // The fourth cut the first off: source 0 now plays "d" from its start, at the fourth place.
    EXPECT_EQ(ClipName(pool[0]), "d");
    EXPECT_TRUE(pool[0]->isPlaying());
    EXPECT_EQ(pool[0]->time(), 0.0f);
    EXPECT_EQ(pool[0]->transform().position(), places[3]);
    EXPECT_EQ(ClipName(pool[1]), "b");
    EXPECT_TRUE(pool[1]->isPlaying());
}

TEST_F(SoundRotation, ALoopIsSkippedByTheRotationUntilItIsStopped) {
    MakeManager(3);
    SoundManager::SourceHandle loop = manager->PlayLoop(MakeSound("engine"));
    ASSERT_TRUE(loop);
    engine::AudioSource* looping = loop->Source();
    EXPECT_EQ(IndexOf(looping), 0);
    EXPECT_TRUE(looping->loop());
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_FALSE(loop->DisableSoundAfterFinish()->enabled());
    // The looping source has left the queue, so one-shots cannot reach it and x, y and z take 1, 2
    // and 1.
    EXPECT_THAT(QueueOrder(), ElementsAre(1, 2));

    std::vector<int> used;
    for (const char* name : {"x", "y", "z"}) {
        manager->Play(MakeSound(name), Vector3::zero);
        used.push_back(IndexOf(manager->PoolQueue().back()->Source()));
    }
    EXPECT_THAT(used, ElementsAre(1, 2, 1));
    EXPECT_EQ(ClipName(looping), "engine");
    EXPECT_TRUE(looping->isPlaying());

    // Past its clip and the one-shot reset delay the loop still plays: its reset is off.
    Frames(12, 0.25f);
    // Three seconds have passed, more than the 2 s clip plus the 0.5 s delay after which a
    // one-shot would be reset.
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_TRUE(looping->gameObject().activeSelf());

    manager->StopLoop(loop);
    EXPECT_FALSE(looping->loop());
    EXPECT_FALSE(looping->isPlaying());
    EXPECT_TRUE(loop->DisableSoundAfterFinish()->enabled());
    // The three one-shots left the queue as 2, 1, and the stopped loop joins at the back. Sources
    // that went to rest meanwhile kept their places.
    EXPECT_THAT(QueueOrder(), ElementsAre(2, 1, 0));
}

TEST_F(SoundRotation, ALoopStoppedTwiceReturnsItsSourceOnce) {
    MakeManager(2);
    SoundManager::SourceHandle loop = manager->PlayLoop(MakeSound("engine"));
    manager->StopLoop(loop);
    manager->StopLoop(loop);
    manager->StopLoop(nullptr);
    // A second return would have queued source 0 twice, giving 1, 0, 0, and two sounds could then
    // claim it.
    EXPECT_THAT(QueueOrder(), ElementsAre(1, 0));

    // The source went to another loop: the stale handle must not stop that one.
    manager->Play(MakeSound("shot"), Vector3::zero);  // takes 1
    SoundManager::SourceHandle second = manager->PlayLoop(MakeSound("rotor"));
    ASSERT_TRUE(second);
    EXPECT_EQ(IndexOf(second->Source()), 0);
    // Both handles refer to source 0, so the manager must tell the two loops apart by more than
    // their source.
    manager->StopLoop(loop);
    EXPECT_TRUE(pool[0]->isPlaying());
    EXPECT_TRUE(pool[0]->loop());
    EXPECT_THAT(QueueOrder(), ElementsAre(1));
}

TEST_F(SoundRotation, AnEmptyRotationDropsTheSoundAndSaysSoOnce) {
    MakeManager(1);
    SoundManager::SourceHandle loop = manager->PlayLoop(MakeSound("engine"));
    // The loop holds the only source, so both requests below find the queue empty. They are
    // dropped rather than cutting the loop off, and share one problem report.
    ASSERT_TRUE(loop);
    EXPECT_FALSE(manager->PlayLoop(MakeSound("other")));
    manager->Play(MakeSound("shot"), Vector3::zero);
    EXPECT_EQ(ClipName(pool[0]), "engine");
    EXPECT_TRUE(pool[0]->loop());
    EXPECT_EQ(problems.size(), 1u);
}

using SoundWithoutClips = SoundFixture;

TEST_F(SoundWithoutClips, PlaysNothingAndLeavesTheReusedSourceAlone) {
    MakeManager(1);
    manager->Play(MakeSound("step", 1.0f), Vector3(5, 0, 0));
    Frames(1, 0.25f);
    ASSERT_TRUE(pool[0]->isPlaying());
    ASSERT_FLOAT_EQ(pool[0]->time(), 0.25f);

    auto empty = std::make_shared<Sound>();
    auto holes = std::make_shared<Sound>();
    // A list whose only entry is null counts as having no clip, just like an empty list or a null
    // sound.
    holes->clip.push_back(nullptr);
    for (const std::shared_ptr<Sound>& sound : {empty, holes, std::shared_ptr<Sound>()}) {
        manager->Play(sound, Vector3(9, 0, 0));
        EXPECT_FALSE(manager->PlayLoop(sound));
    }
    // The step was not restarted, moved or replaced.
    EXPECT_FLOAT_EQ(pool[0]->time(), 0.25f);
    EXPECT_EQ(pool[0]->transform().position(), Vector3(5, 0, 0));
    EXPECT_EQ(ClipName(pool[0]), "step");
    EXPECT_FALSE(pool[0]->loop());
    // Had a loop been accepted, the only source would have left the queue and the order would be
    // empty.
    EXPECT_THAT(QueueOrder(), ElementsAre(0));
    // Nor is a rested source woken by it.
    Frames(6, 0.25f);
    // 1.75 s have passed since the step began, beyond its 1 s clip plus the 0.5 s delay.
    ASSERT_FALSE(pool[0]->gameObject().activeSelf());
    manager->Play(empty, Vector3::zero);
    EXPECT_FALSE(pool[0]->gameObject().activeSelf());
    EXPECT_FALSE(pool[0]->isPlaying());
}

using SourceReset = SoundFixture;

namespace {
// A reset does more than deactivate the source: it also clears the volume, clip and mixer group
// and moves it far away. The next play therefore has to set all of these again.
void ExpectAtRest(const engine::AudioSource* source) {
    EXPECT_FALSE(source->gameObject().activeSelf());
    EXPECT_EQ(source->volume(), 0.0f);
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_EQ(source->outputAudioMixerGroup(), nullptr);
    EXPECT_EQ(source->transform().position(), Vector3(1000, 1000, 1000));
}
}  // namespace

TEST_F(SourceReset, ASourceRestsHalfASecondAfterItsClipUnlessReusedMeanwhile) {
    MakeManager(1);
    manager->Play(MakeSound("two", 2.0f), Vector3(1, 0, 0));
    // The timer runs for the clip length plus half a second, 2 + 0.5 = 2.5 s or ten frames, so
    // after nine the source must still be active.
    Frames(9, 0.25f);  // 2.25 s
    EXPECT_TRUE(pool[0]->gameObject().activeSelf());
    EXPECT_EQ(ClipName(pool[0]), "two");
    Frames(1, 0.25f);  // 2.5 s
    ExpectAtRest(pool[0]);

    // Reused 1 s after its start: the timer starts again with the new play.
    manager->Play(MakeSound("first", 2.0f), Vector3(1, 0, 0));
    Frames(4, 0.25f);
    // Without a restart the first sound's timer would run out within the next six frames and
    // silence this one.
    manager->Play(MakeSound("second", 2.0f), Vector3(2, 0, 0));
    Frames(6, 0.25f);  // 2.5 s after the first play, 1.5 s after the second
    EXPECT_TRUE(pool[0]->gameObject().activeSelf());
    EXPECT_EQ(ClipName(pool[0]), "second");
    Frames(3, 0.25f);
    EXPECT_TRUE(pool[0]->gameObject().activeSelf());
    Frames(1, 0.25f);  // 2.5 s after the second
    ExpectAtRest(pool[0]);
}

TEST_F(SourceReset, TheTimerRunsOnGameTime) {
    MakeManager(1);
    engine::Time::SetTimeScale(0.5f);
    manager->Play(MakeSound("one", 1.0f), Vector3::zero);
    Frames(5, 0.25f);  // 0.625 s of game time
    EXPECT_TRUE(pool[0]->gameObject().activeSelf());
    // Each frame now adds 0.125 s of game time, so twelve frames reach exactly the 1 s clip plus
    // 0.5 s.
    Frames(7, 0.25f);  // 1.5 s of game time
    engine::Time::SetTimeScale(1.0f);
    ExpectAtRest(pool[0]);
}

TEST_F(SourceReset, AStoppedLoopRestsHalfASecondLaterButASourceReusedMeanwhileKeepsPlaying) {
    MakeManager(1);
    SoundManager::SourceHandle loop = manager->PlayLoop(MakeSound("engine", 1.0f));
    Frames(4, 0.25f);
    // Stopping starts a delay of 0.5 s alone, without the clip length: the source is active after
    // one frame and at rest after two.
    manager->StopLoop(loop);
    Frames(1, 0.25f);
    EXPECT_TRUE(pool[0]->gameObject().activeSelf());
    Frames(1, 0.25f);
    ExpectAtRest(pool[0]);

    loop = manager->PlayLoop(MakeSound("engine", 1.0f));
    Frames(2, 0.25f);
    manager->StopLoop(loop);
    Frames(1, 0.25f);
    // Only 0.25 s of the stopped loop's delay has passed. This play has to replace it, or the
    // source would be reset one frame later, in the middle of the horn.
    manager->Play(MakeSound("horn", 2.0f), Vector3(3, 0, 0));
    Frames(4, 0.25f);  // well past the stopped loop's 0.5 s
    EXPECT_TRUE(pool[0]->gameObject().activeSelf());
    EXPECT_TRUE(pool[0]->isPlaying());
    EXPECT_EQ(ClipName(pool[0]), "horn");
    EXPECT_EQ(pool[0]->transform().position(), Vector3(3, 0, 0));
    Frames(6, 0.25f);  // 2.5 s after the horn
    ExpectAtRest(pool[0]);
}

using SoundServices = SoundFixture;

TEST_F(SoundServices, TheSeamsPlayThroughTheManagerWhileItLives) {
    MakeManager(2);
    auto explode = MakeSound("boom");
    manager->ExplodeSound = explode;
    VisualHooks::Current().PlaySound(MakeSound("step"), Vector3(1, 0, 0));
    // The hook takes only a position; the sound comes from the manager's ExplodeSound, so that
    // must be set first.
    CombatHooks::Current().PlayDestroy(Vector3(2, 0, 0));
    EXPECT_EQ(ClipName(pool[0]), "step");
    EXPECT_EQ(ClipName(pool[1]), "boom");
    EXPECT_EQ(pool[1]->transform().position(), Vector3(2, 0, 0));
    // The session's master-volume calls.
    MatchHooks::Current().FadeMasterVolume(-10.0f, 1.0f);
    // Starting a fade writes nothing by itself. The next frame brings the first change, -10 * 0.25
    // = -2.5.
    EXPECT_EQ(manager->MasterVolume(), 0.0f);
    Frames(1, 0.25f);
    EXPECT_EQ(manager->MasterVolume(), -2.5f);
    MatchHooks::Current().SetMasterVolume(-3.0f);
    EXPECT_EQ(manager->MasterVolume(), -3.0f);

    engine::Object::Destroy(&manager->gameObject());
    Frames(1);
    // The manager's hooks are empty once it is destroyed, so callers have to test a hook before
    // using it.
    EXPECT_FALSE(VisualHooks::Current().PlaySound);
    EXPECT_FALSE(CombatHooks::Current().PlayDestroy);
    EXPECT_FALSE(MatchHooks::Current().SetMasterVolume);
    EXPECT_FALSE(MatchHooks::Current().FadeMasterVolume);
}
