#pragma once
// The match's music: four layers started together, each on its own source, mixed by the safe
// zone's progress and the end of the match. The ambience plays throughout and drops to 40 %
// after the zone's last shrink; the middle-game layer fades in along a curve when the zone has
// two shrinks left and out along another when the match ends; the last-minute layer plays
// silently; the near-fight layer follows the units near the player and keeps quiet while the
// middle-game layer is heard.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/math/AnimationCurve.h"

class UnitBase;
namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class BackgroundMusicManager : public engine::Component {
public:
    static constexpr float kAmbienceAfterLastShrink = 0.4f;
    static constexpr float kNearFightRadius = 4.0f;

    engine::AnimationCurve _middleGameMusicFadeIn = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    engine::AnimationCurve _middleGameMusicFadeOut = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    std::vector<std::shared_ptr<engine::AudioClip>> AmbienceMusics;
    std::vector<std::shared_ptr<engine::AudioClip>> MidlleMusics;
    std::vector<std::shared_ptr<engine::AudioClip>> LastMinuteMusics;
    std::vector<std::shared_ptr<engine::AudioClip>> NearFightMusics;
    engine::Ref<engine::AudioSource> AmbienceSource;
    engine::Ref<engine::AudioSource> MidlleGameMusicSource;
    engine::Ref<engine::AudioSource> LastMinuteGameMusicSource;
    engine::Ref<engine::AudioSource> NearFightMusicSource;
    // The units near the player this frame.
    std::vector<engine::Ref<UnitBase>> LocalUnits;
    // How near another unit has to come for the near-fight layer to be heard.
    float NearFightRadius = kNearFightRadius;
    float AmbienceVolume = 1.0f;
    float MiddleGameMusicVolume = 0.0f;
    float LastMinuteGameMusicVolume = 0.0f;
    float NearFightMusicVolume = 0.0f;
    // 0 before the middle-game fade-in, 1 once it started, 2 once its fade-out started.
    int MusicState = 0;

    void SetVolume(float& curVolume, float newVolume) { curVolume = newVolume; }
    bool DisableVar() const { return true; }

protected:
    void Start() override;
    void Update() override;

private:
    // Writes `curve` over one second of game time into `volume`; the first value is the curve
    // at the first frame's time.
    engine::Task Fade(engine::AnimationCurve curve, float* volume);
    void GatherNearUnits();
    void StartFade(const engine::AnimationCurve& curve);

    // Gate of the near-fight gathering: the units that could fight the player this frame,
    // every unit of the registry's target list but the player's own.
    std::vector<engine::Ref<UnitBase>> _units;
    engine::TaskHandle _fade;
};
