#pragma once
// The audio service of an engine. It holds the playing voices as plain state (clip, position,
// loop, gain and pan after distance and mixer), advances them by the frame's unscaled time
// times their source's pitch in the render step, and hands the result to a backend:
// SDL2_mixer plays it on the sound device, the null backend renders nothing. Both backends
// see the same voices, so headless runs and tests read exactly what a window would play.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;

// What renders the voices. Voice ids are slots in [0, AudioSystem::kMaxVoices).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Starts `clip` on voice `id` at `seconds` into it; false when it cannot be played.
    virtual bool Start(int id, const std::shared_ptr<AudioClip>& clip, float seconds, bool loop, float pitch) = 0;
    virtual void Stop(int id) = 0;
    virtual void SetPaused(int id, bool paused) = 0;
    // gain >= 0, pan in [-1, 1].
    virtual void SetMix(int id, float gain, float pan) = 0;
    // The model moved the voice: it looped back to its start, or was set to a new position.
    virtual void Wrapped(int /*id*/) {}
    virtual void Seek(int /*id*/, float /*seconds*/) {}
};

// Renders nothing; every voice it is given "plays".
class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    bool Start(int, const std::shared_ptr<AudioClip>&, float, bool, float) override { return true; }
    void Stop(int) override {}
    void SetPaused(int, bool) override {}
    void SetMix(int, float, float) override {}
};

// SDL2_mixer on the default sound device; null with `error` set when no device opens.
// Only one can be open in a process at a time.
std::unique_ptr<AudioBackend> OpenSdlAudioBackend(std::string& error);

struct AudioVoice {
    AudioSource* source = nullptr;
    std::shared_ptr<AudioClip> clip;
    float time = 0.0f;         // seconds into the clip
    float volumeScale = 1.0f;  // one-shot scale
    bool oneShot = false;
    bool paused = false;
    long long startFrame = -1;  // frame it was started in (it does not advance in that frame)
    float gain = 0.0f;          // last mix sent to the backend
    float pan = 0.0f;
};

struct AudioMix {
    float gain = 0.0f;
    float pan = 0.0f;
};

class AudioSystem : public EngineSystem {
public:
    static constexpr int kMaxVoices = 32;

    // With the null backend when `backend` is null.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;

    // The system of the current engine; nullptr without an engine or without the system.
    static AudioSystem* Current();

    const char* backendName() const { return _backend->name(); }
    AudioListener* listener() const;

    // Live voices, in slot order.
    std::vector<const AudioVoice*> voices() const;
    int voiceCount() const;

    // Mix of a source with the current listener and mixer state.
    AudioMix Evaluate(const AudioSource& source, float volumeScale = 1.0f) const;

    // Advances the voices by `unscaledDeltaTime` and sends their mix to the backend.
    void Step(float unscaledDeltaTime);
    void OnRender() override;

    // Used by AudioSource and AudioListener.
    bool StartVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, bool oneShot, float volumeScale);
    void StopVoices(const AudioSource& source, bool includeOneShots);
    void PauseVoices(const AudioSource& source, bool paused);
    AudioVoice* MainVoice(const AudioSource& source);
    const AudioVoice* MainVoice(const AudioSource& source) const;
    int OneShotCount(const AudioSource& source) const;
    void SeekMain(const AudioSource& source, float seconds);
    void Register(AudioListener& listener);
    void Unregister(AudioListener& listener);

private:
    void Release(int slot);
    void Mix(int slot);

    std::unique_ptr<AudioBackend> _backend;
    std::array<std::optional<AudioVoice>, kMaxVoices> _voices;
    std::vector<AudioListener*> _listeners;
    bool _warnedFull = false;
};

// Adds the audio system to `engine` (or returns the one it has): the null backend when
// `headless`, else SDL2_mixer, falling back to the null backend with one log line when no
// sound device opens.
AudioSystem* InstallAudio(Engine& engine, bool headless);

}  // namespace engine
