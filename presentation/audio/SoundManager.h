#pragma once
// Every positional and interface sound of the match plays through the one sound manager. It
// owns a fixed pool of audio sources and hands them out in strict rotation: a one-shot takes
// the least recently used source, even one still playing. Loops take a source out of the
// rotation until they are stopped. The master volume of the whole mix is the mixer's exposed
// "MasterVolume" parameter, in dB.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/math/Vector3.h"
#include "foundation/Singleton.h"

class Sound;
namespace engine {
class AudioMixerGroup;
class AudioSource;
class GameObject;
class Transform;
struct Template;
}  // namespace engine
namespace Managers::SoundSystem {
class DisableSoundAfterFinish;
}

class SoundManager : public Extentions::Patterns::Singleton<SoundManager> {
public:
    static constexpr const char* kMasterVolume = "MasterVolume";

    // One pooled source: its audio source, its object's transform and its reset timer.
    class CustomAudioSource {
    public:
        CustomAudioSource(engine::AudioSource* source, engine::Transform* transform,
                          Managers::SoundSystem::DisableSoundAfterFinish* disableSoundAfterFinish);

        engine::AudioSource* Source() const { return _source.Get(); }
        engine::Transform* Transform() const;
        Managers::SoundSystem::DisableSoundAfterFinish* DisableSoundAfterFinish() const {
            return _disableSoundAfterFinish.Get();
        }

    private:
        engine::Ref<engine::AudioSource> _source;
        engine::Ref<engine::GameObject> _object;  // the transform's, read through it
        engine::Ref<Managers::SoundSystem::DisableSoundAfterFinish> _disableSoundAfterFinish;
    };
    using SourceHandle = std::shared_ptr<CustomAudioSource>;

    // Instantiated audioSourcePoolSize times under the manager; it carries an audio source and a
    // DisableSoundAfterFinish.
    const engine::Template* AudioSourceTemplate = nullptr;
    // Its mixer exposes "MasterVolume".
    std::shared_ptr<engine::AudioMixerGroup> MasterGroup;
    std::shared_ptr<const Sound> ExplodeSound;
    int audioSourcePoolSize = 0;

    // A one-shot at a world position. A missing sound, or one without clips, plays nothing.
    void Play(const Sound* sound, const engine::Vector3& position);
    void Play(const std::shared_ptr<const Sound>& sound, const engine::Vector3& position) {
        Play(sound.get(), position);
    }
    void PlayDestroy(const engine::Vector3& point) { Play(ExplodeSound, point); }
    // A looping sound on a source taken out of the rotation; the caller holds it, positions it
    // and gives it back with StopLoop. Null when the sound cannot play or no source is free.
    SourceHandle PlayLoop(const Sound* sound);
    SourceHandle PlayLoop(const std::shared_ptr<const Sound>& sound) { return PlayLoop(sound.get()); }
    // Ends a loop and returns its source to the rotation, once however often it is called.
    void StopLoop(const SourceHandle& source);
    // "MasterVolume" at once.
    void SetVolume(float newValue);
    // "MasterVolume" faded linearly from its current value over `time` seconds of unscaled time;
    // replaces a fade still running.
    void SetVolume(float newValue, float time);
    bool DisableVar() const { return true; }

    // The master volume now; 0 dB without a mixer.
    float MasterVolume() const;
    // The rotation, front first.
    const std::deque<SourceHandle>& PoolQueue() const { return _poolQueue; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task FadeVolume(float newValue, float time);
    // The front of the rotation, taken out of it; null (said once) when it is empty.
    SourceHandle Dequeue();

    // A loop's handle is its own record, so a stale handle (stopped twice, or kept after its
    // source went to another loop) never reaches the source's next user.
    struct HeldLoop {
        SourceHandle handle;
        SourceHandle pooled;
    };

    std::deque<SourceHandle> _poolQueue;
    std::vector<HeldLoop> _loops;
    engine::TaskHandle _fade;
    bool _warnedEmpty = false;
};
