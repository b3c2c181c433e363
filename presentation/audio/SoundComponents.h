#pragma once
// Small components that play sound definitions from scene objects, and the reset timer of the
// sound manager's pooled sources.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "presentation/audio/SoundManager.h"

class Sound;
namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

namespace Managers::SoundSystem {

// On each pooled source: puts the source back to rest (silent, no clip, far away, inactive)
// clip length + 0.5 s of game time after its object was last activated.
class DisableSoundAfterFinish : public engine::Component {
public:
    // Where a source at rest waits.
    static constexpr float kRestCoordinate = 1000.0f;
    static constexpr float kExtraDelay = 0.5f;

    // Replaces the pending reset with one `clipTime` + 0.5 s from now. Tied to this source, so it
    // dies when the source is deactivated for its next use.
    void RestartReset(float clipTime);
    bool ResetPending() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task Disable(float clipTime);
    void StopPending();

    engine::Ref<engine::AudioSource> _source;
    engine::Transform* _transform = nullptr;
    engine::TaskHandle _disable;
};

// Plays its sound from its object: once, or as a loop that follows the object.
class SoundPlayer : public engine::Component {
public:
    std::shared_ptr<const Sound> _sound;

    void PlayOneShoot();
    // Only while the object is active. One loop at a time: a loop already held is stopped first.
    void PlayLoop();
    void StopLoop();
    // The source of the running loop; null when none.
    const std::shared_ptr<SoundManager::CustomAudioSource>& HeldSource() const { return _customAudioSource; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    engine::Task PlayLoopAndTrackPosition();

    engine::TaskHandle _playLoopAndTrackPosiion;
    std::shared_ptr<SoundManager::CustomAudioSource> _customAudioSource;
    engine::Transform* _transform = nullptr;
};

// Plays its sound where its object is, each time the object is enabled.
class PlaySoundOnEnable : public engine::Component {
public:
    std::shared_ptr<const Sound> _sound;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Transform* _transform = nullptr;
    engine::Ref<SoundManager> _soundManager;
};

// Plays its sound where its object is, each time the object is disabled.
class PlaySoundOnDisable : public engine::Component {
public:
    std::shared_ptr<const Sound> _sound;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    engine::Transform* _transform = nullptr;
    engine::Ref<SoundManager> _soundManager;
};

}  // namespace Managers::SoundSystem
