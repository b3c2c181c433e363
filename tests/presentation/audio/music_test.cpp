/*
 * Drives the background music manager through a match and checks how loud its four looping layers
 * are. The fixture's hooks report the zone step and the end flag from its own members, so a test
 * changes a member, runs frames and reads the manager's volumes and state. The state goes from 0
 * to 1 when the middle layer fades in, and to 2 when the match's end fades it out. Sources and
 * clips must be set before the first frame, which starts the layers.
 */
#include <gmock/gmock.h>

#include <optional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "foundation/GameControllers.h"
#include "presentation/audio/BackgroundMusicManager.h"
#include "tests/support/EngineTest.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"
#include "tests/presentation/BodyUnit.h"

using engine::AudioSource;

// The music in a match scene whose zone step and end flag the test sets.
class Music : public EngineTest {
protected:
    void SetUp() override {
        engine::InstallAudio(engine, true);
        engine::GameObject::Create("Listener")->AddComponent<engine::AudioListener>();
        engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
        hub = hubObject->AddComponent<GameControllers>();
        hub->UnitsController = hubObject->AddComponent<UnitsController>();
        CombatHooks& hooks = CombatHooks::Current();
        // Captures the fixture, so each call reads the present values and a test can change them
        // between frames. An empty result means there is no zone.
        hooks.RedZone = [this]() -> std::optional<RedZoneState> {
            if (!zoneThere) return std::nullopt;
            return RedZoneState{engine::Vector3::zero, 10.0f, curStep, 6};
        };
        hooks.GameEnded = [this] { return gameEnded; };

        engine::GameObject* object = engine::GameObject::Create("Music");
        music = object->AddComponent<BackgroundMusicManager>();
        music->AmbienceSource = Layer("Ambience");
        music->MidlleGameMusicSource = Layer("Middle");
        music->LastMinuteGameMusicSource = Layer("LastMinute");
        music->NearFightMusicSource = Layer("NearFight");
        music->AmbienceMusics = {Clip("ambience 1"), Clip("ambience 2")};
        music->MidlleMusics = {Clip("middle")};
        music->LastMinuteMusics = {Clip("last minute")};
        music->NearFightMusics = {Clip("near fight")};
    }

    engine::Ref<AudioSource> Layer(const char* name) {
        AudioSource* source = engine::GameObject::Create(name)->AddComponent<AudioSource>();
        source->SetLoop(true);
        return source;
    }
    static std::shared_ptr<engine::AudioClip> Clip(const char* name) {
        return engine::AudioClip::Tone(name, 220.0f, 4.0f, 0.2f, 8000);
    }
    // A quarter second is exact in binary floating point, so the linear fades add up to values
    // such as 0.75 that can be compared without a tolerance.
    void Step(int step, int frames = 1) {
        curStep = step;
        Frames(frames, 0.25f);
    }

    GameControllers* hub = nullptr;
    BackgroundMusicManager* music = nullptr;
    bool zoneThere = true;
    int curStep = -1;
    bool gameEnded = false;
};

TEST_F(Music, AllFourLayersStartTogetherOnARandomClipOfTheirOwn) {
    Frames(1, 0.25f);
    for (const auto& layer : {music->AmbienceSource, music->MidlleGameMusicSource, music->LastMinuteGameMusicSource,
                              music->NearFightMusicSource}) {
        SCOPED_TRACE(layer->gameObject().name());
        EXPECT_TRUE(layer->isPlaying());
        EXPECT_TRUE(layer->loop());
    }
    // Either of the two ambience clips may be drawn, so only the shared start of their names is
    // checked.
    EXPECT_THAT(music->AmbienceSource->clip()->name(), ::testing::StartsWith("ambience"));
    EXPECT_EQ(music->MidlleGameMusicSource->clip()->name(), "middle");
    EXPECT_TRUE(problems.empty());
}

TEST_F(Music, ALayerWithoutClipsStaysSilentAndSaysSo) {
    // Takes effect because no frame has run yet: the clip is picked in the first one.
    music->NearFightMusics.clear();
    Frames(2, 0.25f);
    EXPECT_FALSE(music->NearFightMusicSource->isPlaying());
    EXPECT_TRUE(music->AmbienceSource->isPlaying());
    // One report over two frames: the missing clips are reported once, not every frame.
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(Music, TheLayersFollowTheZonesSteps) {
    // Six steps: nothing changes before step 4.
    for (int step = -1; step <= 3; ++step) {
        Step(step);
        SCOPED_TRACE(step);
        EXPECT_EQ(music->MusicState, 0);
        EXPECT_EQ(music->AmbienceVolume, 1.0f);
        EXPECT_EQ(music->MiddleGameMusicVolume, 0.0f);
    }
    // Two shrinks left: the middle-game layer fades in over one second, from the first frame's
    // time on (0.25, not 0).
    std::vector<float> middle;
    for (int i = 0; i < 5; ++i) {
        Step(4);
        middle.push_back(music->MiddleGameMusicVolume);
    }
    EXPECT_EQ(music->MusicState, 1);
    EXPECT_THAT(middle, ::testing::ElementsAre(0.25f, 0.5f, 0.75f, 1.0f, 1.0f));
    EXPECT_EQ(music->MidlleGameMusicSource->volume(), 1.0f);
    EXPECT_EQ(music->AmbienceVolume, 1.0f);
    // The last shrink done: the ambience eases towards 0.4 by the frame time.
    Step(5);
    // A quarter of the way from 1 to 0.4: 1 - 0.6 * 0.25 = 0.85.
    EXPECT_FLOAT_EQ(music->AmbienceVolume, 0.85f);
    EXPECT_FLOAT_EQ(music->AmbienceSource->volume(), 0.85f);
    EXPECT_EQ(music->LastMinuteGameMusicSource->volume(), 0.0f);
}

TEST_F(Music, TheAmbienceCoversMostOfItsWayInTwoAndAHalfSeconds) {
    curStep = 5;
    Frames(150, 1.0f / 60.0f);
    // Each frame keeps 59/60 of the distance to 0.4. After 150 frames about 0.08 of the initial
    // 0.6 is left, which gives 0.4 + 0.048.
    EXPECT_NEAR(music->AmbienceVolume, 0.448f, 0.005f);
}

TEST_F(Music, TheMiddleLayerFadesOutAtTheEndOfTheMatch) {
    // Six frames are 1.5 s, longer than the one-second fade-in, so the layer is at full volume
    // before the match ends.
    Step(4, 6);
    ASSERT_EQ(music->MiddleGameMusicVolume, 1.0f);
    gameEnded = true;
    std::vector<float> middle;
    for (int i = 0; i < 5; ++i) {
        Step(4);
        middle.push_back(music->MiddleGameMusicVolume);
    }
    EXPECT_EQ(music->MusicState, 2);
    EXPECT_THAT(middle, ::testing::ElementsAre(0.75f, 0.5f, 0.25f, 0.0f, 0.0f));
    EXPECT_EQ(music->MidlleGameMusicSource->volume(), 0.0f);
}

TEST_F(Music, AMatchEndingBeforeTheFadeInNeverFades) {
    Step(2);
    gameEnded = true;
    Step(2, 4);
    EXPECT_EQ(music->MusicState, 0);
    EXPECT_EQ(music->MiddleGameMusicVolume, 0.0f);
    // The zone reaching step 4 afterwards starts and ends the layer in one frame.
    Step(4, 4);
    // Four frames would be enough for a full fade-in, so the volume of 0 below shows that an ended
    // match passes through state 1 without leaving the layer audible.
    EXPECT_EQ(music->MusicState, 2);
    EXPECT_EQ(music->MiddleGameMusicVolume, 0.0f);
}

TEST_F(Music, TheNearFightLayerKeepsQuietWhileTheMiddleLayerIsHeard) {
    Step(1);
    // Set by hand, as no unit is near to raise it. The next frame eases it from 1 towards 0 by a
    // quarter.
    music->NearFightMusicVolume = 1.0f;
    Step(1);
    EXPECT_FLOAT_EQ(music->NearFightMusicSource->volume(), 0.75f);  // eased towards 0: nobody near
    // Makes the middle layer audible first. While it is heard, the near-fight source is cut to 0
    // at once, where easing from 1 would have left 0.75.
    Step(4);
    music->NearFightMusicVolume = 1.0f;
    Step(4);
    EXPECT_GT(music->MiddleGameMusicVolume, 0.0f);
    EXPECT_EQ(music->NearFightMusicSource->volume(), 0.0f);
    EXPECT_TRUE(music->LocalUnits.empty());
}

TEST_F(Music, WithoutTheUnitsRegistryNothingMoves) {
    hub->UnitsController = nullptr;
    Frames(1, 0.25f);
    // A mark that the manager would overwrite if it updated this source. It is still 0.7 after
    // four frames at step 5.
    music->AmbienceSource->SetVolume(0.7f);
    Step(5, 4);
    EXPECT_EQ(music->AmbienceVolume, 1.0f);
    EXPECT_EQ(music->AmbienceSource->volume(), 0.7f);
    Step(4, 4);
    EXPECT_EQ(music->MusicState, 0);
}

TEST_F(Music, WithoutAZoneOnlyTheEndCanMoveTheMusic) {
    zoneThere = false;
    // With a zone, step 4 would start the middle layer; here the hook returns nothing, so the
    // number is not seen.
    curStep = 4;
    Frames(4, 0.25f);
    EXPECT_EQ(music->MusicState, 0);
    EXPECT_EQ(music->AmbienceVolume, 1.0f);
}

TEST_F(Music, TheNearFightLayerIsHeardWhileAnotherUnitIsWithinItsRadiusOfThePlayer) {
    UnitsController* registry = hub->UnitsController.Get();
    auto* player = engine::GameObject::Create("Player")->AddComponent<BodyUnit>();
    auto* enemy = engine::GameObject::Create("Enemy")->AddComponent<BodyUnit>();
    UnitsController::Add(registry->PlayerUnits, player);
    UnitsController::Add(registry->EnemyUnits, enemy);
    music->NearFightRadius = 10.0f;
    enemy->transform().SetPosition(engine::Vector3(12.0f, 0.0f, 0.0f));
    Step(1, 4);
    EXPECT_TRUE(music->LocalUnits.empty()) << "without a player's unit nobody is near";
    registry->SetActiveUnit(player);
    Step(1, 4);
    EXPECT_TRUE(music->LocalUnits.empty()) << "the player's own unit is no fight, the enemy is 12 m away";
    EXPECT_EQ(music->NearFightMusicSource->volume(), 0.0f);
    // 8 m is inside the radius of 10. Step 1 keeps the middle layer silent, which would otherwise
    // mute the near-fight layer.
    enemy->transform().SetPosition(engine::Vector3(0.0f, 0.0f, 8.0f));
    Step(1, 4);
    ASSERT_EQ(music->LocalUnits.size(), 1u);
    EXPECT_EQ(music->LocalUnits.front().Get(), enemy);
    EXPECT_GT(music->NearFightMusicSource->volume(), 0.5f);
}
