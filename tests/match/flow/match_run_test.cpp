// The game's own headless set-up on the content: from the login scene the loader takes the
// player into "MainLevelMap", the match counts down and starts, the player beats two bots,
// the session ends in slow motion, the end screens play and the after-match screen's close
// button brings the player back to the main menu at normal speed.
#include "MatchFixture.h"
#include "tests/support/StickWidgets.h"
#include "app/EngineSetup.h"
#include "content/MatchAudio.h"
#include "content/MatchContent.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Application.h"
#include "match/LoadingManager.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "presentation/audio/SoundManager.h"
#include "units/combat/ModuleController.h"

namespace matchtest {
namespace {

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

TEST(MatchRun, MainLevelMapGoesFromLoadToStartToEnd) {
    TempSettingsFolder settings("matchrun");
    engine::Log::SetStderrEnabled(false);
    engine::Application::SetHeadless(true);
    StartUp();
    // A rifle that fells both bots quickly: the flow, not the balance, is under test.
    struct FastRifle {
        FastRifle() {
            content::CurrentTuning().Rifle->Damage = engine::Vector2(15.0f, 30.0f);
            content::CurrentTuning().Rifle->Cooldown = 0.11f;
        }
        ~FastRifle() { content::ResetTuning(); }
    } fastRifle;
    engine::Engine eng;
    app::InstallEngineModules(eng, true);
    UpwardCalls calls;
    calls.Install(eng);
    engine::GameObject* hub = engine::GameObject::Create("GameSparksManager");
    hub->AddComponent<NetworkEventManager>();
    hub->AddComponent<NetworkManager>();
    engine::Object::DontDestroyOnLoad(hub);
    // A scene with the loader but without the login flow, which would load the menu by itself.
    eng.LoadScene("MainMenu");
    auto step = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) eng.Step(kDt);
    };

    // Left low by an earlier match of the run: the start restores it.
    content::CurrentMatchAudio().Mixer->SetFloat(SoundManager::kMasterVolume, -30.0f);
    LoadingManager::Instance()->AsyncLoad(LoadingManager::SceneType::Battle);
    step(0.2f);
    ASSERT_EQ(eng.activeScene().name(), "MainLevelMap");
    MatchScene scene = MatchScene::Find();
    ASSERT_TRUE(scene.session && scene.registry && scene.end && scene.after);
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
    // Both bots stand where the aim stick (1, 0) points: the view is turned by -45 degrees.
    const engine::Vector3 aim(0.70710678f, 0.0f, 0.70710678f);
    Unit near = scene.Spawn(content::CharacterBotUnitPath, aim * 4.0f, UnitOwner::Bot);
    Unit far = scene.Spawn(content::CharacterBotUnitPath, aim * 7.0f, UnitOwner::Bot);
    ASSERT_TRUE(player.unit && near.unit && far.unit);

    step(5.5f);
    EXPECT_FALSE(scene.session->GameStarted) << "still counting down";
    step(1.0f);
    ASSERT_TRUE(scene.session->GameStarted);
    // The scene's sound manager took the session's volume calls.
    ASSERT_TRUE(scene.hub->SoundManager);
    EXPECT_EQ(scene.hub->SoundManager->MasterVolume(), 0.0f);
    EXPECT_TRUE(calls.volumes.empty());

    // The player picks up a rifle and shoots both bots.
    player.unit->GetComponent<Modules::Core::ModuleController>()->SpawnModule(ObjectType::Rifle);
    testsupport::StickPusher finger(eng);
    finger.Push(*scene.input->RotationStick, engine::Vector2(1.0f, 0.0f), [&] { eng.Step(kDt); });
    for (int i = 0; i < static_cast<int>(40.0f / kDt) && !scene.session->GameEnded; ++i) eng.Step(kDt);
    ASSERT_TRUE(scene.session->GameEnded) << "both bots fell to the player's fire";
    EXPECT_TRUE(scene.registry->EnemyUnits.empty());
    EXPECT_TRUE(calls.fades.empty());

    step(2.1f);
    // Faded towards -10 dB over one second of real time.
    EXPECT_LT(scene.hub->SoundManager->MasterVolume(), -9.5f);
    EXPECT_GT(scene.hub->SoundManager->MasterVolume(), -10.0f);
    EXPECT_LT(engine::Time::timeScale(), 0.6f) << "slow motion";
    EXPECT_TRUE(scene.end->IsFinish);
    EXPECT_EQ(scene.post->RankText->text(), "Rank #1");
    step(5.5f);
    ASSERT_TRUE(scene.after->gameObject().activeSelf());
    EXPECT_EQ(scene.after->Header->text(), "#1");
    EXPECT_EQ(scene.after->Kills->text(), "2");
    EXPECT_EQ(calls.levelStarts, 1);
    EXPECT_EQ(calls.levelEnds, 1);

    scene.after->CloseButton->Press();
    step(0.3f);
    EXPECT_EQ(eng.activeScene().name(), "MainMenu");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    engine::Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace matchtest
