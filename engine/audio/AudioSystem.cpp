/*
 * Keeps the playing voices in a fixed array of 32 slots, where a slot's index is also the
 * backend's voice id, so starts, stops, pauses, seeks and mixes reach the backend under the same
 * number. StartVoice claims the lowest free slot; after that Step, run from OnRender, moves each
 * voice's clock, ends or wraps it and sends a fresh mix computed by Evaluate. Voices hold plain
 * pointers to their source, which Step and Mix dereference, so a source's voices have to be
 * stopped before the source is destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace engine {

// A null backend is replaced here, so the other methods can call _backend without a check.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    for (int i = 0; i < kMaxVoices; ++i)
        if (_voices[static_cast<std::size_t>(i)]) _backend->Stop(i);
}

AudioSystem* AudioSystem::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    return Engine::Current().GetSystem<AudioSystem>();
}

// The earliest registered listener is heard; once it unregisters, the next in order takes over.
AudioListener* AudioSystem::listener() const { return _listeners.empty() ? nullptr : _listeners.front(); }

void AudioSystem::Register(AudioListener& listener) {
    if (std::find(_listeners.begin(), _listeners.end(), &listener) != _listeners.end()) return;
    _listeners.push_back(&listener);
    // Testing for exactly 2 warns on the step from one listener to two, and not again for a third.
    if (_listeners.size() == 2)
        Log::Warning("There are 2 audio listeners in the scene; '" + _listeners.front()->gameObject().name() +
                     "' is the one heard");
}

void AudioSystem::Unregister(AudioListener& listener) { std::erase(_listeners, &listener); }

// The pointers lead into the slots themselves, so they are good only until that voice is released.
std::vector<const AudioVoice*> AudioSystem::voices() const {
    std::vector<const AudioVoice*> out;
    for (const auto& v : _voices)
        if (v) out.push_back(&*v);
    return out;
}

int AudioSystem::voiceCount() const {
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(), [](const auto& v) { return v.has_value(); }));
}

AudioMix AudioSystem::Evaluate(const AudioSource& source, float volumeScale) const {
    const AudioListener* ear = listener();
    if (!ear || source.mute()) return {};
    float gain = source.volume() * volumeScale;
    float pan = 0.0f;
    const float blend = source.spatialBlend();
    if (blend > 0.0f) {
        const Vector3 offset = source.transform().position() - ear->transform().position();
        const float distance = offset.magnitude();
        // Blend moves the factor from 1 towards the distance gain: with a distance gain of 0.2 and
        // a blend of 0.5 it is 0.6.
        gain *= Mathf::LerpUnclamped(1.0f, source.DistanceGain(distance), blend);
        // A source sitting on the listener has no direction, and dividing by its distance would
        // spoil the pan, so it stays centred.
        if (distance > 1e-5f) {
            const Vector3 local = ear->transform().InverseTransformDirection(offset / distance);
            const float spreadFactor = std::cos(source.spread() * 0.5f * Mathf::Deg2Rad);
            pan = Mathf::Clamp(local.x * spreadFactor * blend, -1.0f, 1.0f);
        }
    }
    if (const auto& group = source.outputAudioMixerGroup()) gain *= group->gain();
    // Only the lower end is bounded, so a large one-shot scale can give a gain above 1.
    return {Mathf::Max(0.0f, gain), pan};
}

bool AudioSystem::StartVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, bool oneShot, float volumeScale) {
    int slot = -1;
    for (int i = 0; i < kMaxVoices; ++i) {
        if (!_voices[static_cast<std::size_t>(i)]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        // Warns once per full spell; Release re-arms the warning when a slot comes free.
        if (!_warnedFull)
            Log::Warning("Audio: all " + std::to_string(kMaxVoices) + " voices are busy; a sound was dropped");
        _warnedFull = true;
        return false;
    }
    const bool loop = !oneShot && source.loop();
    // The slot is filled only after the backend accepts the clip, so a refusal leaves it empty.
    // This must also come before the clip is moved into the voice.
    if (!_backend->Start(slot, clip, 0.0f, loop, source.pitch())) return false;
    AudioVoice voice;
    voice.source = &source;
    voice.clip = std::move(clip);
    voice.oneShot = oneShot;
    voice.volumeScale = volumeScale;
    // Started inside a frame, it begins advancing with the next one.
    const Engine* engine = Engine::HasCurrent() ? &Engine::Current() : nullptr;
    if (engine && engine->phase() != FramePhase::Idle) voice.startFrame = engine->time().frameCount;
    _voices[static_cast<std::size_t>(slot)] = std::move(voice);
    // Sends the real gain and pan at once instead of leaving the new voice without a mix until the
    // next Step.
    Mix(slot);
    return true;
}

void AudioSystem::Release(int slot) {
    auto& v = _voices[static_cast<std::size_t>(slot)];
    if (!v) return;
    _backend->Stop(slot);
    v.reset();
    _warnedFull = false;
}

void AudioSystem::StopVoices(const AudioSource& source, bool includeOneShots) {
    for (int i = 0; i < kMaxVoices; ++i) {
        const auto& v = _voices[static_cast<std::size_t>(i)];
        // Release empties the slot without shifting the others, so the loop can go on.
        if (v && v->source == &source && (includeOneShots || !v->oneShot)) Release(i);
    }
}

void AudioSystem::PauseVoices(const AudioSource& source, bool paused) {
    for (int i = 0; i < kMaxVoices; ++i) {
        auto& v = _voices[static_cast<std::size_t>(i)];
        if (v && v->source == &source && v->paused != paused) {
            v->paused = paused;
            _backend->SetPaused(i, paused);
        }
    }
}

// Returns the lowest matching slot. StartVoice does not look for an earlier main voice, so the
// caller has to stop that one first.
AudioVoice* AudioSystem::MainVoice(const AudioSource& source) {
    for (auto& v : _voices)
        if (v && v->source == &source && !v->oneShot) return &*v;
    return nullptr;
}

const AudioVoice* AudioSystem::MainVoice(const AudioSource& source) const {
    for (const auto& v : _voices)
        if (v && v->source == &source && !v->oneShot) return &*v;
    return nullptr;
}

int AudioSystem::OneShotCount(const AudioSource& source) const {
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(),
                                          [&](const auto& v) { return v && v->source == &source && v->oneShot; }));
}

void AudioSystem::SeekMain(const AudioSource& source, float seconds) {
    for (int i = 0; i < kMaxVoices; ++i) {
        auto& v = _voices[static_cast<std::size_t>(i)];
        if (v && v->source == &source && !v->oneShot) {
            v->time = seconds;
            _backend->Seek(i, seconds);
            return;
        }
    }
}

// The slot must be occupied, as the optional is dereferenced unchecked.
void AudioSystem::Mix(int slot) {
    auto& v = *_voices[static_cast<std::size_t>(slot)];
    const AudioMix mix = Evaluate(*v.source, v.volumeScale);
    v.gain = mix.gain;
    v.pan = mix.pan;
    _backend->SetMix(slot, mix.gain, mix.pan);
}

void AudioSystem::Step(float unscaledDeltaTime) {
    const long long frame = Engine::HasCurrent() ? Engine::Current().time().frameCount : -1;
    // A negative or non-finite step counts as 0, which keeps bad frame times out of the voice
    // clocks.
    const float dt = std::isfinite(unscaledDeltaTime) ? Mathf::Max(0.0f, unscaledDeltaTime) : 0.0f;
    for (int i = 0; i < kMaxVoices; ++i) {
        auto& slot = _voices[static_cast<std::size_t>(i)];
        if (!slot) continue;
        AudioVoice& v = *slot;
        // A voice that is paused or was started in this frame keeps its position but is still
        // mixed below, so volume and movement changes reach it.
        if (!v.paused && v.startFrame != frame) {
            v.time += dt * v.source->pitch();
            const float length = v.clip->length();
            if (v.time >= length) {
                // Loop is read from the source at each end of the clip, so turning it off lets the
                // current pass finish.
                const bool loop = !v.oneShot && v.source->loop();
                // An empty clip ends even when looping, since fmod by 0 would give NaN.
                if (!loop || length <= 0.0f) {
                    Release(i);
                    continue;
                }
                // Keeps the overshoot: a 2 s clip at 5.5 s resumes at 1.5 s, however many lengths
                // were passed.
                v.time = std::fmod(v.time, length);
                _backend->Wrapped(i);
            }
        }
        Mix(i);
    }
}

void AudioSystem::OnRender() { Step(Time::unscaledDeltaTime()); }

AudioSystem* InstallAudio(Engine& engine, bool headless) {
    // An installed system is returned as it is, whatever `headless` says.
    if (auto* existing = engine.GetSystem<AudioSystem>()) return existing;
    std::unique_ptr<AudioBackend> backend;
    if (!headless) {
        std::string error;
        backend = OpenSdlAudioBackend(error);
        if (!backend) Log::Warning("Audio: no sound device (" + error + "); running silent");
    }
    // The backend is still null when headless or when no device opened, and the constructor then
    // picks the null one.
    return engine.AddSystem<AudioSystem>(std::move(backend));
}

}  // namespace engine
