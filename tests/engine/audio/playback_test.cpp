/*
 * Follows a source's clock and its voices through play, loop, pause, stop, disable and destroy.
 * Tests call a method on the source, advance by frames of fixed length and compare the clip time
 * and the number of voices in use. The clip lasts one second and most steps are 0.25 s, so
 * positions can be worked out by hand. The main clip and one-shots hold separate voices from one
 * limited pool.
 */
#include <gmock/gmock.h>

#include "AudioFixture.h"
#include "engine/core/Time.h"

using namespace engine;

using AudioPlayback = AudioFixture;

namespace {
std::shared_ptr<AudioClip> OneSecond() { return AudioClip::Tone("one", 440.0f, 1.0f); }

// Starts its source from inside a frame.
class PlayInUpdate : public Component {
public:
    void Update() override {
        if (!done) GetComponent<AudioSource>()->Play();
        // The flag limits this to one Play. A second call would set the clip back to 0 in the next
        // frame.
        done = true;
    }
    bool done = false;
};
}  // namespace

TEST_F(AudioPlayback, PlayedClipAdvancesWithTheFrameAndEndsAtItsLength) {
    AudioSource* s = MakeSource("s");
    s->SetClip(OneSecond());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    for (float expected : {0.25f, 0.5f, 0.75f}) {
        Frames(1, 0.25f);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_FLOAT_EQ(s->time(), expected);
    }
    // The fourth step brings the time to exactly 1.0, which already counts as the end: the voice
    // is freed and the time returns to 0.
    Frames(1, 0.25f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(audio->voiceCount(), 0);
}

TEST_F(AudioPlayback, LoopingClipWrapsAndPitchScalesItsClock) {
    AudioSource* s = MakeSource("s");
    s->SetClip(OneSecond());
    s->SetLoop(true);
    s->Play();
    Frames(5, 0.25f);
    EXPECT_TRUE(s->isPlaying());
    // Five steps make 1.25 s, which wraps to 0.25.
    EXPECT_NEAR(s->time(), 0.25f, 1e-5f);
    s->SetPitch(2.0f);
    Frames(1, 0.25f);
    // At pitch 2 a step of 0.25 s moves the clip by 0.5, from 0.25 to 0.75.
    EXPECT_NEAR(s->time(), 0.75f, 1e-5f);
    // Audio runs on real time: a paused game clock does not hold it.
    Time::SetTimeScale(0.0f);
    Frames(1, 0.25f);
    Time::SetTimeScale(1.0f);
    // Another 0.5 of clip time leads from 0.75 to 1.25, and so to 0.25 again.
    EXPECT_NEAR(s->time(), 0.25f, 1e-5f);
    s->SetLoop(false);
    // Without looping, the first frame reaches 0.75 and the second passes the end.
    Frames(2, 0.25f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioPlayback, OneShotPlaysBesideTheRunningClipAndEndsOnItsOwn) {
    AudioSource* s = MakeSource("s");
    s->SetClip(OneSecond());
    s->SetLoop(true);
    s->Play();
    Frames(1, 0.25f);
    s->PlayOneShot(AudioClip::Tone("blip", 880.0f, 0.5f), 0.5f);
    s->PlayOneShot(AudioClip::Tone("blip", 880.0f, 0.5f));
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->playingOneShots(), 2);
    // One voice for the looping clip and one for each one-shot.
    EXPECT_EQ(audio->voiceCount(), 3);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);  // the clip kept its place
    std::vector<float> gains;
    for (const AudioVoice* v : audio->voices())
        if (v->oneShot) gains.push_back(v->gain);
    EXPECT_THAT(gains, ::testing::UnorderedElementsAre(0.5f, 1.0f));
    // The one-shots last 0.5 s, so this second step ends them while the loop goes on.
    Frames(1, 0.25f);
    EXPECT_EQ(s->playingOneShots(), 0);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.75f);

    // A one-shot on a silent source does not make it "playing"; Stop ends one-shots too.
    s->Stop();
    s->PlayOneShot(OneSecond());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playingOneShots(), 1);
    s->Stop();
    EXPECT_EQ(audio->voiceCount(), 0);
}

TEST_F(AudioPlayback, PlayRestartsAndPauseHoldsThePosition) {
    AudioSource* s = MakeSource("s");
    s->SetClip(OneSecond());
    s->Play();
    Frames(2, 0.25f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    Frames(3, 0.25f);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    s->UnPause();
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(s->time(), 0.75f);
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    // Play on a running source restarts its clip and does not stack a second voice beside it.
    EXPECT_EQ(audio->voiceCount(), 1);
    s->SetTime(0.6f);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(s->time(), 0.85f);
}

TEST_F(AudioPlayback, ClipStartedDuringAFrameBeginsAdvancingWithTheNext) {
    GameObject* go = GameObject::Create("s");
    AudioSource* s = go->AddComponent<AudioSource>();
    go->AddComponent<PlayInUpdate>();
    s->SetClip(OneSecond());
    // The source starts inside this frame's Update, and the frame's own 0.25 s is not added to its
    // time.
    Frames(1, 0.25f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
}

TEST_F(AudioPlayback, DisabledSourceStopsAndRefusesToPlay) {
    AudioSource* s = MakeSource("s");
    s->SetClip(OneSecond());
    s->SetLoop(true);
    s->Play();
    s->PlayOneShot(OneSecond());
    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(audio->voiceCount(), 0);
    // Empties the log record so that the count below covers the refused Play alone.
    problems.clear();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], ::testing::HasSubstr("disabled audio source"));
    s->gameObject().SetActive(true);
    // A disabled component on an active object is refused in the same way as an inactive object.
    s->SetEnabled(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioPlayback, ChangingTheClipStopsThePlayback) {
    AudioSource* s = MakeSource("s");
    s->SetClip(OneSecond());
    s->Play();
    s->PlayOneShot(OneSecond());
    s->SetClip(AudioClip::Tone("other", 330.0f, 1.0f));
    EXPECT_FALSE(s->isPlaying());
    // Changing the clip ends the source's main playback but leaves its one-shots running.
    EXPECT_EQ(s->playingOneShots(), 1);
}

TEST_F(AudioPlayback, StoppedLoopingSourceFreesItsVoiceForAnother) {
    auto clip = OneSecond();
    std::vector<AudioSource*> loops;
    // Looping sources take up the whole pool and do not give a voice back by themselves.
    for (int i = 0; i < AudioSystem::kMaxVoices; ++i) {
        AudioSource* s = MakeSource("loop" + std::to_string(i));
        s->SetClip(clip);
        s->SetLoop(true);
        s->Play();
        ASSERT_TRUE(s->isPlaying()) << i;
        loops.push_back(s);
    }
    AudioSource* late = MakeSource("late");
    late->SetClip(clip);
    late->Play();
    EXPECT_FALSE(late->isPlaying());
    EXPECT_EQ(problems.size(), 1u);  // one warning, not one per refusal
    late->Play();
    EXPECT_EQ(problems.size(), 1u);

    loops[7]->Stop();
    late->Play();
    EXPECT_TRUE(late->isPlaying());
    // After 1.5 s the one-second late clip is over. It took the voice of loop 7, so the remaining
    // loops number kMaxVoices - 1.
    Frames(3, 0.5f);
    EXPECT_EQ(audio->voiceCount(), AudioSystem::kMaxVoices - 1);  // the late one ended, the loops did not
}

TEST_F(AudioPlayback, DestroyedSourceTakesItsVoicesWithIt) {
    AudioSource* s = MakeSource("s");
    s->SetClip(OneSecond());
    s->SetLoop(true);
    s->Play();
    s->PlayOneShot(OneSecond());
    Object::Destroy(&s->gameObject());
    Frames(1, 0.1f);
    // Neither a loop nor a one-second one-shot would finish within 0.1 s, so an empty list means
    // that destruction released both.
    EXPECT_EQ(audio->voiceCount(), 0);
}
