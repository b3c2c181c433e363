/*
 * Runs audio through the real SDL path, with the driver picked by an environment variable that is
 * set before InstallAudio. One test forces the fallback to the null backend; the other plays on
 * SDL's dummy driver and expects the same times, gains and voice counts as without a device.
 */
#include <gmock/gmock.h>

#include <cstdlib>

#include "AudioFixture.h"

using namespace engine;

namespace {

class SdlAudio : public ::testing::Test, protected QuietLog {
protected:
    // Clears the driver choice so that it does not carry over into later tests in the process.
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

}  // namespace

TEST_F(SdlAudio, NoSoundDeviceFallsBackToTheNullBackendWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine engine;
    AudioSystem* audio = InstallAudio(engine, false);
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(audio->backendName(), "null");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], ::testing::HasSubstr("no sound device"));
    EXPECT_EQ(InstallAudio(engine, false), audio);  // installed once
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(SdlAudio, DeviceBackendFollowsTheSameVoiceModel) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    AudioSystem* audio = InstallAudio(engine, false);
    ASSERT_STREQ(audio->backendName(), "sdl") << (problems.empty() ? "" : problems[0]);

    // A second engine cannot take the device while the first holds it.
    {
        // This engine lives only inside the block and is gone before the first one runs frames.
        Engine other;
        EXPECT_STREQ(InstallAudio(other, false)->backendName(), "null");
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], ::testing::HasSubstr("already in use"));
    problems.clear();

    GameObject::Create("Listener")->AddComponent<AudioListener>();
    GameObject* go = GameObject::Create("emitter");
    go->transform().SetPosition(Vector3(4, 0, 0));
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(AudioClip::Tone("hum", 220.0f, 0.5f));
    s->SetLoop(true);
    s->SetPitch(1.5f);
    s->SetSpatialBlend(1.0f);
    s->SetRolloffMode(AudioRolloffMode::Linear);
    s->SetMaxDistance(9.0f);
    s->Play();
    s->PlayOneShot(AudioClip::Tone("blip", 880.0f, 0.1f));
    RunFrames(engine, 3, 0.2f);  // wraps the loop once
    EXPECT_TRUE(s->isPlaying());
    // Three frames of 0.2 s at pitch 1.5 make 0.9 s of clip time; less one 0.5 s loop, that leaves
    // 0.4.
    EXPECT_NEAR(s->time(), 0.4f, 1e-4f);
    EXPECT_EQ(s->playingOneShots(), 0);
    ASSERT_EQ(audio->voiceCount(), 1);
    // At distance 4, with maximum 9 and the default minimum of 1, the linear gain is 1 - 3 / 8 =
    // 0.625.
    EXPECT_NEAR(audio->voices()[0]->gain, 1.0f - 3.0f / 8.0f, 1e-4f);
    EXPECT_FLOAT_EQ(audio->voices()[0]->pan, 1.0f);
    s->SetTime(0.1f);
    s->Pause();
    RunFrames(engine, 2, 0.2f);
    EXPECT_NEAR(s->time(), 0.1f, 1e-5f);
    s->UnPause();
    s->Stop();
    EXPECT_EQ(audio->voiceCount(), 0);
    // The streamed message is evaluated only when the check fails, so problems[0] is not read from
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems[0];
}
