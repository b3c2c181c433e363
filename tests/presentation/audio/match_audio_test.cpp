// The content's match scene with its sound: the session's volume calls reach the sound
// manager, the music plays, the destruction sound plays where it is asked, and the listener
// stays on the player's unit.
#include "tests/match/flow/MatchFixture.h"

#include "content/MatchAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "presentation/audio/BackgroundMusicManager.h"
#include "presentation/audio/SoundManager.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/VisualHooks.h"

namespace matchtest {
namespace {

class MatchSound : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        engine::InstallAudio(eng, true);
        // What an earlier match of the run left: the start restores it.
        content::CurrentMatchAudio().Mixer->SetFloat(SoundManager::kMasterVolume, -30.0f);
        // The scene's own providers, not the fixture's recorder.
        eng.LoadScene("MainLevelMap");
        scene = MatchScene::Find();
        actions = engine::GameObject::Create("FrameActions")->AddComponent<FrameActions>();
        manager = scene.hub ? scene.hub->SoundManager.Get() : nullptr;
    }
    SoundManager* manager = nullptr;
};

TEST_F(MatchSound, TheSessionSetsAndFadesTheMasterVolumeAndTheMusicPlays) {
    ASSERT_NE(manager, nullptr);
    Step();
    EXPECT_EQ(static_cast<int>(manager->PoolQueue().size()), content::MatchAudioSourcePoolSize);
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
    Unit bot = scene.Spawn(content::CharacterBotUnitPath, engine::Vector3(5, 0, 0), UnitOwner::Bot);
    StepUntil([&] { return scene.session->GameStarted; }, 8.0f);
    ASSERT_TRUE(scene.session->GameStarted);
    EXPECT_EQ(manager->MasterVolume(), 0.0f);

    auto* music = engine::FindObjectOfType<BackgroundMusicManager>();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->AmbienceSource->isPlaying());
    EXPECT_GT(music->AmbienceSource->CurrentGain(), 0.0f);
    EXPECT_EQ(music->AmbienceSource->outputAudioMixerGroup(), content::CurrentMatchAudio().Music);

    // The listener is on the player's unit.
    engine::AudioListener* listener = engine::AudioSystem::Current()->listener();
    ASSERT_NE(listener, nullptr);
    player.unit->transform().SetPosition(engine::Vector3(3, 0, -2));
    Step();
    EXPECT_EQ(listener->transform().position(), player.unit->transform().position());

    // The last enemy dies: the master volume falls to about -10 dB over one second.
    Kill(bot, player.unit);
    ASSERT_TRUE(scene.session->GameEnded);
    StepSeconds(0.5f);
    EXPECT_NEAR(manager->MasterVolume(), -5.0f, 0.5f);
    StepSeconds(1.0f);
    EXPECT_LT(manager->MasterVolume(), -9.5f);
    EXPECT_GT(manager->MasterVolume(), -10.0f);
}

TEST_F(MatchSound, TheDestructionSoundPlaysWhereItIsAsked) {
    ASSERT_NE(manager, nullptr);
    Step();
    ASSERT_TRUE(CombatHooks::Current().PlayDestroy);
    ASSERT_TRUE(VisualHooks::Current().PlaySound);
    InFrame([] { CombatHooks::Current().PlayDestroy(engine::Vector3(4, 0, 4)); });
    engine::AudioSource* played = manager->PoolQueue().back()->Source();
    EXPECT_TRUE(played->isPlaying());
    EXPECT_EQ(played->clip()->name(), "Explosion");
    EXPECT_EQ(played->transform().position(), engine::Vector3(4, 0, 4));
    EXPECT_EQ(played->spatialBlend(), 1.0f);
}

}  // namespace
}  // namespace matchtest
