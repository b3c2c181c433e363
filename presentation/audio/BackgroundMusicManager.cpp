/*
 * Mixes four music layers by volume alone. Start gives each source a clip and sets it playing;
 * from then on Update moves the volume fields each frame and copies them to the sources. The
 * middle-game volume is the exception: the Fade coroutine writes it, and Update only reads it and
 * passes it on. MusicState moves forward only, so each of the two fades starts at most once.
 */
#include "presentation/audio/BackgroundMusicManager.h"

#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "foundation/GameControllers.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace {
// A random clip of the layer on its source; a layer without clips stays silent (said once).
void PutRandomClip(const std::vector<std::shared_ptr<engine::AudioClip>>& clips,
                   const engine::Ref<engine::AudioSource>& source, const char* layer) {
    engine::AudioSource* s = source.Get();
    if (!s) return;
    // Returning here keeps the draw below from indexing an empty list.
    if (clips.empty()) {
        engine::Log::Warning(std::string("BackgroundMusicManager: no clips for the ") + layer + " layer");
        return;
    }
    s->SetClip(clips[engine::Random::Range(0, static_cast<int>(clips.size()))]);
}

void PlayLayer(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get(); s && s->clip()) s->Play();
}

void SetSourceVolume(const engine::Ref<engine::AudioSource>& source, float volume) {
    if (engine::AudioSource* s = source.Get()) s->SetVolume(volume);
}
}  // namespace

// Clips go in before the play calls, because PlayLayer skips a source that holds none.
void BackgroundMusicManager::Start() {
    PutRandomClip(AmbienceMusics, AmbienceSource, "ambience");
    PutRandomClip(MidlleMusics, MidlleGameMusicSource, "middle-game");
    PutRandomClip(LastMinuteMusics, LastMinuteGameMusicSource, "last-minute");
    PutRandomClip(NearFightMusics, NearFightMusicSource, "near-fight");
    PlayLayer(AmbienceSource);
    PlayLayer(MidlleGameMusicSource);
    PlayLayer(LastMinuteGameMusicSource);
    PlayLayer(NearFightMusicSource);
}

// Appends to LocalUnits without emptying it, so Update clears that list first. With no active
// player unit it stays empty and the near-fight volume sinks towards 0.
void BackgroundMusicManager::GatherNearUnits() {
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    UnitBase* player = registry ? registry->ActiveUnit() : nullptr;
    _units.clear();
    if (!player) return;
    for (const auto& ref : registry->UnitsToTargets)
        if (UnitBase* unit = ref.Get(); unit && unit != player && unit != player->Driver.Get()) _units.push_back(ref);
    const engine::Vector3 here = player->transform().position();
    for (const auto& ref : _units)
        if (engine::Vector3::Distance(ref->transform().position(), here) < NearFightRadius) LocalUnits.push_back(ref);
}

void BackgroundMusicManager::Update() {
    GameControllers* hub = GameControllers::Instance();
    // Leaving here also skips the writes to the sources, which keep their last volume even while a
    // fade goes on changing the field.
    if (!hub || !hub->UnitsController) return;
    const float dt = engine::Time::deltaTime();

    LocalUnits.clear();
    GatherNearUnits();

    // The zone's steps as the zone itself serves them; no zone, no step reached.
    const std::optional<RedZoneState> zone = CombatHooks::Current().CurrentRedZone();
    const int curStep = zone ? zone->CurStep : -1;
    const int stepsToEnd = zone ? zone->StepsToEnd : 0;
    // The zone test matters: without a zone the defaults are -1 and 0, and -1 == 0 - 1 would pass
    // for the last shrink.
    const bool lastShrinkDone = zone && curStep == stepsToEnd - 1;
    // Eases by a share of the remaining gap: from 1.0 towards 0.4 with dt 0.02, the next value is
    // 0.988.
    AmbienceVolume = engine::Mathf::Lerp(AmbienceVolume, lastShrinkDone ? kAmbienceAfterLastShrink : 1.0f, dt);
    NearFightMusicVolume = engine::Mathf::Lerp(NearFightMusicVolume, LocalUnits.empty() ? 0.0f : 1.0f, dt);

    if (zone && curStep == stepsToEnd - 2 && MusicState == 0) {
        MusicState = 1;
        StartFade(_middleGameMusicFadeIn);
    }
    // Needs state 1, so a match that ends before the fade-in has begun starts no fade-out.
    if (CombatHooks::Current().IsGameEnded() && MusicState == 1) {
        MusicState = 2;
        StartFade(_middleGameMusicFadeOut);
    }

    SetSourceVolume(AmbienceSource, AmbienceVolume);
    SetSourceVolume(MidlleGameMusicSource, MiddleGameMusicVolume);
    SetSourceVolume(LastMinuteGameMusicSource, 0.0f);
    // Mutes only the output; NearFightMusicVolume keeps easing underneath and is heard at its
    // current level once the other layers are at 0.
    const bool otherLayerHeard = MiddleGameMusicVolume > 0.0f || LastMinuteGameMusicVolume > 0.0f;
    SetSourceVolume(NearFightMusicSource, otherLayerHeard ? 0.0f : NearFightMusicVolume);
}

void BackgroundMusicManager::StartFade(const engine::AnimationCurve& curve) {
    // A fade-out that begins while the fade-in still runs takes the layer over.
    StopCoroutine(_fade);
    _fade = StartCoroutine(Fade(curve, &MiddleGameMusicVolume));
}

// The curve is taken by value so the coroutine keeps its own copy across frames.
engine::Task BackgroundMusicManager::Fade(engine::AnimationCurve curve, float* volume) {
    float elapsed = 0.0f;
    while (elapsed < 1.0f) {
        // Time is added before sampling, so the last sample falls at or past 1: frames of 0.4 s
        // sample 0.4, 0.8 and 1.2.
        elapsed += engine::Time::deltaTime();
        *volume = curve.Evaluate(elapsed);
        co_await engine::NextFrame();
    }
}
