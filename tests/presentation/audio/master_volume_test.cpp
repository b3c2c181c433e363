#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "SoundFixture.h"
#include "engine/core/Time.h"

using ::testing::ElementsAre;
using ::testing::FloatEq;

namespace {
// Runs an action in the Update of one chosen frame, and reads "MasterVolume" after every frame's
// updates and tasks.
class VolumeProbe : public engine::Component {
public:
    std::function<void()> action;
    std::shared_ptr<engine::AudioMixer> mixer;
    std::vector<float> seen;

    void Update() override {
        if (action) std::exchange(action, nullptr)();
    }
    void LateUpdate() override {
        float value = 0.0f;
        mixer->GetFloat(SoundManager::kMasterVolume, value);
        seen.push_back(value);
    }
};
}  // namespace

class MasterVolume : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        MakeManager(1);
        probe = engine::GameObject::Create("Probe")->AddComponent<VolumeProbe>();
        probe->mixer = mixer;
    }
    // Starts the fade in the next frame's updates and runs `frames` frames.
    std::vector<float> Fade(float to, float seconds, int frames, float frameTime) {
        probe->action = [=, this] { manager->SetVolume(to, seconds); };
        Frames(frames, frameTime);
        return probe->seen;
    }
    VolumeProbe* probe = nullptr;
};

TEST_F(MasterVolume, SetAtOnce) {
    manager->SetVolume(-10.0f);
    EXPECT_EQ(manager->MasterVolume(), -10.0f);
    manager->SetVolume(0.0f);
    float value = 1.0f;
    ASSERT_TRUE(mixer->GetFloat(SoundManager::kMasterVolume, value));
    EXPECT_EQ(value, 0.0f);
}

TEST_F(MasterVolume, TheEndOfMatchFadeStepsByUnscaledFrameTimeAndNeverWritesItsTarget) {
    // Slow motion does not slow it: the fade runs on real frame time.
    for (float timeScale : {1.0f, 0.1f}) {
        SCOPED_TRACE(timeScale);
        manager->SetVolume(0.0f);
        probe->seen.clear();
        engine::Time::SetTimeScale(timeScale);
        EXPECT_THAT(Fade(-10.0f, 1.0f, 6, 0.25f), ElementsAre(0.0f, -2.5f, -5.0f, -7.5f, -7.5f, -7.5f));
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(MasterVolume, AtSixtyFramesASecondTheFadeWritesSixtyOneValues) {
    manager->SetVolume(0.0f);
    const std::vector<float> seen = Fade(-10.0f, 1.0f, 70, 1.0f / 60.0f);
    // Frame times of 1/60 add up to just under 1 s after 60 frames, so a 61st value is written.
    int writes = 1;
    while (writes < static_cast<int>(seen.size()) && seen[writes] != seen[writes - 1]) ++writes;
    EXPECT_EQ(writes, 61);
    EXPECT_EQ(seen[0], 0.0f);
    EXPECT_NEAR(seen[1], -10.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(seen[59], -10.0f * 59.0f / 60.0f, 1e-4f);  // about -9.83
    EXPECT_NEAR(seen[60], -9.999997f, 1e-5f);
    EXPECT_GT(seen[60], -10.0f);
    EXPECT_THAT(seen.back(), FloatEq(seen[60]));
}

TEST_F(MasterVolume, ALaterFadeReplacesOneStillRunning) {
    manager->SetVolume(0.0f);
    Fade(-10.0f, 1.0f, 2, 0.25f);
    ASSERT_FLOAT_EQ(manager->MasterVolume(), -2.5f);
    probe->seen.clear();
    // From -2.5 back up to 0 over half a second: the first fade no longer pulls it down.
    EXPECT_THAT(Fade(0.0f, 0.5f, 5, 0.25f), ElementsAre(-2.5f, -1.25f, -1.25f, -1.25f, -1.25f));
}

TEST_F(MasterVolume, SoundsRoutedThroughTheMixerFollowIt) {
    auto sound = MakeSound("music");
    manager->Play(sound, engine::Vector3::zero);
    manager->SetVolume(-20.0f);
    EXPECT_NEAR(pool[0]->CurrentGain(), 0.1f, 1e-6f);
}
