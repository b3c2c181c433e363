/*
 * Runs a rotation of reusable audio sources and the fades of the master volume. Awake registers
 * the hooks through which other code asks for sounds and volume changes, and Start fills the pool,
 * so sounds requested before Start are dropped. Play takes the front source and puts it straight
 * at the back, while PlayLoop moves it into _loops until StopLoop returns it. Each source's
 * DisableSoundAfterFinish is driven by activating its object, which makes the order of calls in
 * these methods matter.
 */
#include "presentation/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "foundation/Sound.h"
#include "match/MatchHooks.h"
#include "presentation/audio/AudioSourceExtenton.h"
#include "presentation/audio/SoundComponents.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/VisualHooks.h"

using Managers::SoundSystem::DisableSoundAfterFinish;

SoundManager::CustomAudioSource::CustomAudioSource(
    engine::AudioSource* source, engine::Transform* transform,
    Managers::SoundSystem::DisableSoundAfterFinish* disableSoundAfterFinish)
    : _source(source),
      _object(transform ? &transform->gameObject() : nullptr),
      _disableSoundAfterFinish(disableSoundAfterFinish) {}

engine::Transform* SoundManager::CustomAudioSource::Transform() const {
    engine::GameObject* object = _object.Get();
    return object ? &object->transform() : nullptr;
}

void SoundManager::Awake() {
    Singleton::Awake();
    // Served while this manager lives and its scene is loaded.
    VisualHooks::Current().PlaySound.Provide(
        *this, [this](const std::shared_ptr<const Sound>& sound, const engine::Vector3& at) { Play(sound, at); });
    CombatHooks::Current().PlayDestroy.Provide(*this, [this](const engine::Vector3& point) { PlayDestroy(point); });
    MatchHooks& match = MatchHooks::Current();
    match.SetMasterVolume.Provide(*this, [this](float value) { SetVolume(value); });
    match.FadeMasterVolume.Provide(*this, [this](float value, float seconds) { SetVolume(value, seconds); });
}

void SoundManager::Start() {
    if (!AudioSourceTemplate || !*AudioSourceTemplate) {
        if (audioSourcePoolSize > 0) engine::Log::Warning("SoundManager: no audio-source template, no sound plays");
        return;
    }
    for (int i = 0; i < audioSourcePoolSize; ++i) {
        engine::GameObject* copy = engine::Instantiate(*AudioSourceTemplate, &transform());
        auto* source = copy->GetComponent<engine::AudioSource>();
        auto* reset = copy->GetComponent<DisableSoundAfterFinish>();
        if (!source) {
            engine::Log::Warning("SoundManager: the audio-source template has no audio source");
            engine::Object::Destroy(copy);
            // The other copies would come from the same template and fail alike, so filling stops
            // here.
            return;
        }
        _poolQueue.push_back(std::make_shared<CustomAudioSource>(source, &copy->transform(), reset));
    }
}

SoundManager::SourceHandle SoundManager::Dequeue() {
    // Sources destroyed with their objects (a scene torn down around the manager) leave the pool.
    while (!_poolQueue.empty() && !_poolQueue.front()->Source()) _poolQueue.pop_front();
    if (_poolQueue.empty()) {
        // The flag is not set back, so the warning appears once in the manager's lifetime.
        if (!_warnedEmpty)
            engine::Log::Warning("SoundManager: every pooled source is held by a loop, a sound is dropped");
        _warnedEmpty = true;
        return nullptr;
    }
    SourceHandle front = _poolQueue.front();
    _poolQueue.pop_front();
    return front;
}

void SoundManager::Play(const Sound* sound, const engine::Vector3& position) {
    // Without a clip there is nothing to play: the source would replay whatever it last held.
    if (!AudioSourceExtenton::Playable(sound)) return;
    SourceHandle entry = Dequeue();
    if (!entry) return;
    engine::AudioSource* source = entry->Source();
    engine::GameObject& object = source->gameObject();
    // The source may still be playing an earlier sound. Deactivating it cancels the old timer and
    // makes the activation below a real change that runs OnEnable.
    object.SetActive(false);
    // Must come before the activation, as OnEnable reads the clip's length to time the reset.
    AudioSourceExtenton::ApplySoundToAudioSource(source, sound);
    object.transform().SetPosition(position);
    object.SetActive(true);  // restarts its reset timer with the new clip
    source->Play();
    // Goes back while still playing: with three sources, a fourth one-shot takes over the first
    // one's source.
    _poolQueue.push_back(std::move(entry));
}

SoundManager::SourceHandle SoundManager::PlayLoop(const Sound* sound) {
    // Checked before Dequeue, so an unplayable sound takes no source out of the rotation.
    if (!AudioSourceExtenton::Playable(sound)) return nullptr;
    SourceHandle entry = Dequeue();
    if (!entry) return nullptr;
    engine::AudioSource* source = entry->Source();
    // Disabled before the activation, so no reset cuts the loop off after one clip length. On a
    // source that is still active, this also cancels the timer left by its last one-shot.
    if (DisableSoundAfterFinish* reset = entry->DisableSoundAfterFinish()) reset->SetEnabled(false);
    AudioSourceExtenton::ApplySoundToAudioSource(source, sound);
    source->gameObject().SetActive(true);
    source->Play();
    source->SetLoop(true);
    // A fresh record for each loop: StopLoop compares pointers, so a handle from an earlier loop
    // on the same source finds no match.
    auto handle = std::make_shared<CustomAudioSource>(*entry);
    _loops.push_back(HeldLoop{handle, std::move(entry)});
    return handle;
}

void SoundManager::StopLoop(const SourceHandle& source) {
    if (!source) return;
    auto held = std::find_if(_loops.begin(), _loops.end(), [&](const HeldLoop& l) { return l.handle == source; });
    if (held == _loops.end()) return;  // already stopped: the source is back in the rotation
    // Moved out first, because erasing the record destroys its pointers.
    SourceHandle pooled = std::move(held->pooled);
    _loops.erase(held);
    engine::AudioSource* audio = pooled->Source();
    // A source destroyed during its loop is dropped here and does not return to the pool.
    if (!audio) return;
    audio->SetLoop(false);
    DisableSoundAfterFinish* reset = pooled->DisableSoundAfterFinish();
    if (reset) reset->SetEnabled(true);
    audio->Stop();
    // Re-enabling the timer on an active object runs OnEnable, which waits for the full clip. This
    // replaces that wait: after a 10 s clip the source rests in 0.5 s, not 10.5 s. On an inactive
    // object no timer is started; its next activation does that.
    if (reset && audio->gameObject().activeInHierarchy()) reset->RestartReset(0.0f);
    _poolQueue.push_back(std::move(pooled));
}

float SoundManager::MasterVolume() const {
    float value = 0.0f;
    if (!MasterGroup) return value;
    if (auto mixer = MasterGroup->audioMixer()) mixer->GetFloat(kMasterVolume, value);
    return value;
}

void SoundManager::SetVolume(float newValue) {
    if (!MasterGroup) return;
    if (auto mixer = MasterGroup->audioMixer()) mixer->SetFloat(kMasterVolume, newValue);
}

void SoundManager::SetVolume(float newValue, float time) {
    // Two fades at once would write over each other every frame; the later call wins.
    StopCoroutine(_fade);
    _fade = StartCoroutine(FadeVolume(newValue, time));
}

// The start level is read once, and the steps are linear in dB: from 0 to -20 over 2 s, the value
// written at 0.5 s is -5. Unscaled time keeps the fade moving while game time is paused.
engine::Task SoundManager::FadeVolume(float newValue, float time) {
    const float start = MasterVolume();
    float elapsed = 0.0f;
    while (elapsed < time) {
        SetVolume(start + (newValue - start) * elapsed / time);
        elapsed += engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame();
    }
}
