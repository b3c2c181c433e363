/*
 * Links scene objects to the sound manager and returns its pooled sources to rest. Activating a
 * pooled object starts a timer through OnEnable, and deactivating it cancels that timer. The
 * players go through SoundManager: one-shots are fired and forgotten, while SoundPlayer holds a
 * loop's handle until StopLoop gives it back. Transforms are cached in Awake, which must run
 * before a sound is played.
 */
#include "presentation/audio/SoundComponents.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "foundation/Sound.h"

namespace Managers::SoundSystem {

// ---------------------------------------------------------------- DisableSoundAfterFinish

void DisableSoundAfterFinish::Awake() {
    _source = GetComponent<engine::AudioSource>();
    _transform = &transform();
    // Starts the source at rest, so that its first use activates it and starts the timer.
    gameObject().SetActive(false);
}

void DisableSoundAfterFinish::OnEnable() {
    engine::AudioSource* source = _source.Get();
    const auto& clip = source ? source->clip() : nullptr;
    // Without a clip the length counts as 0, and the reset comes after the extra delay alone.
    RestartReset(clip ? clip->length() : 0.0f);
}

void DisableSoundAfterFinish::OnDisable() { StopPending(); }

void DisableSoundAfterFinish::StopPending() {
    if (_disable) StopCoroutine(_disable);
    _disable = {};
}

bool DisableSoundAfterFinish::ResetPending() const { return _disable && IsRunning(_disable); }

void DisableSoundAfterFinish::RestartReset(float clipTime) {
    StopPending();
    _disable = StartCoroutine(Disable(clipTime));
}

engine::Task DisableSoundAfterFinish::Disable(float clipTime) {
    // A 2 s clip is reset after 2.5 s.
    co_await engine::WaitForSeconds(clipTime + kExtraDelay);
    if (engine::AudioSource* source = _source.Get()) {
        source->SetVolume(0.0f);
        source->SetClip(nullptr);
        source->SetOutputAudioMixerGroup(nullptr);
    }
    // Cleared before the deactivation below, whose OnDisable calls StopPending and would otherwise
    // stop this very coroutine while it runs.
    _disable = {};
    _transform->SetPosition(engine::Vector3(kRestCoordinate, kRestCoordinate, kRestCoordinate));
    gameObject().SetActive(false);
}

// ---------------------------------------------------------------- SoundPlayer

void SoundPlayer::Awake() { _transform = &transform(); }

// The position is read once, so the sound stays where it began even if the object moves on.
void SoundPlayer::PlayOneShoot() {
    if (SoundManager* manager = SoundManager::Instance()) manager->Play(_sound, _transform->position());
}

void SoundPlayer::PlayLoop() {
    if (!gameObject().activeInHierarchy()) return;
    // One loop at a time: a second start would leave the first source looping out of the pool.
    StopLoop();
    _playLoopAndTrackPosiion = StartCoroutine(PlayLoopAndTrackPosition());
}

engine::Task SoundPlayer::PlayLoopAndTrackPosition() {
    SoundManager* manager = SoundManager::Instance();
    if (!manager) co_return;
    _customAudioSource = manager->PlayLoop(_sound);
    // Ends when the handle is cleared; a null handle from PlayLoop skips the loop altogether.
    while (_customAudioSource) {
        if (engine::Transform* source = _customAudioSource->Transform()) source->SetPosition(_transform->position());
        co_await engine::NextFrame();
    }
}

void SoundPlayer::StopLoop() {
    // The follower stops before the source goes back, so it cannot move a source that the pool has
    // handed to another sound.
    if (_playLoopAndTrackPosiion) StopCoroutine(_playLoopAndTrackPosiion);
    _playLoopAndTrackPosiion = {};
    // Forgotten once given back, so a later stop (or the object's disable) cannot return it again.
    std::shared_ptr<SoundManager::CustomAudioSource> held = std::move(_customAudioSource);
    _customAudioSource = nullptr;
    if (!held) return;
    if (SoundManager* manager = SoundManager::Instance()) manager->StopLoop(held);
}

// Without this, a disabled object would keep its source out of the rotation.
void SoundPlayer::OnDisable() { StopLoop(); }

// ---------------------------------------------------------------- PlaySoundOnEnable / OnDisable

namespace {
// Looks the manager up again while the cached reference is empty, so a component that woke before
// the manager existed can still play.
SoundManager* ManagerOf(engine::Ref<SoundManager>& cached) {
    if (!cached) cached = SoundManager::Instance();
    return cached.Get();
}
}  // namespace

void PlaySoundOnEnable::Awake() {
    _transform = &transform();
    _soundManager = SoundManager::Instance();
}

void PlaySoundOnEnable::OnEnable() {
    if (SoundManager* manager = ManagerOf(_soundManager)) manager->Play(_sound, _transform->position());
}

void PlaySoundOnDisable::Awake() {
    _transform = &transform();
    _soundManager = SoundManager::Instance();
}

void PlaySoundOnDisable::OnDisable() {
    if (SoundManager* manager = ManagerOf(_soundManager)) manager->Play(_sound, _transform->position());
}

}  // namespace Managers::SoundSystem
