/*
 * Holds the settings of one sound emitter and passes playback to the audio system, which keeps the
 * voices. Setters replace non-finite input and clamp before storing. Play and PlayOneShot bind the
 * source to a system through SystemToPlay, and stopping, pausing and position queries then go to
 * that bound system. DistanceGain turns the stored distances and rolloff mode into an attenuation
 * factor.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

AudioSource::AudioSource() : _customRolloff(AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f)) {}

// Voices are started with a reference to this source, so they are stopped before it goes away.
AudioSource::~AudioSource() {
    if (_system) _system->StopVoices(*this, true);
}

// Prefers the bound system; a source that has not played yet falls back to the current one, so
// gain and pan can be asked for before Play.
AudioSystem* AudioSource::System() const { return _system ? _system : AudioSystem::Current(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again returns early, so its playback is not interrupted.
    if (clip == _clip) return;
    if (_system) _system->StopVoices(*this, false);
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float value) { _volume = Mathf::Clamp01(Finite(value, 0.0f)); }
// The fallback is a neutral 1, unlike volume, where NaN becomes 0 and mutes. A pitch of 5 is
// stored as 3 and a negative one as 0.
void AudioSource::SetPitch(float value) { _pitch = Mathf::Clamp(Finite(value, 1.0f), 0.0f, 3.0f); }
void AudioSource::SetSpatialBlend(float value) { _spatialBlend = Mathf::Clamp01(Finite(value, 0.0f)); }
void AudioSource::SetSpread(float degrees) { _spread = Mathf::Clamp(Finite(degrees, 0.0f), 0.0f, 360.0f); }
void AudioSource::SetMinDistance(float value) { _minDistance = Mathf::Max(0.0f, Finite(value, 1.0f)); }
// Not compared with the minimum, so the two can be set in either order; DistanceGain sorts out a
// maximum below the minimum.
void AudioSource::SetMaxDistance(float value) { _maxDistance = Mathf::Max(0.0f, Finite(value, 500.0f)); }

void AudioSource::SetCustomCurve(AudioSourceCurveType, AnimationCurve curve) { _customRolloff = std::move(curve); }
const AnimationCurve& AudioSource::GetCustomCurve(AudioSourceCurveType) const { return _customRolloff; }

AudioSystem* AudioSource::SystemToPlay() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ('" + gameObject().name() + "')");
        return nullptr;
    }
    AudioSystem* system = System();
    if (!system) {
        Log::Warning("AudioSource '" + gameObject().name() + "': no audio system in this engine");
        return nullptr;
    }
    // Bound just before playing, so later Stop, Pause and time calls reach the system that has the
    // voices.
    _system = system;
    return system;
}

void AudioSource::Play() {
    AudioSystem* system = SystemToPlay();
    if (!system) return;
    // Stopping comes before the clip test, so Play restarts a running clip, and with no clip set
    // it still ends what was playing.
    system->StopVoices(*this, false);
    if (!_clip) return;
    system->StartVoice(*this, _clip, false, 1.0f);
}

void AudioSource::Stop() {
    if (_system) _system->StopVoices(*this, true);
}

void AudioSource::Pause() {
    if (_system) _system->PauseVoices(*this, true);
}

void AudioSource::UnPause() {
    if (_system) _system->PauseVoices(*this, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    AudioSystem* system = SystemToPlay();
    if (!system) return;
    // Nothing is stopped first, so one-shots can overlap. A negative scale becomes 0 and NaN
    // becomes 1; there is no upper limit here.
    system->StartVoice(*this, std::move(clip), true, Mathf::Max(0.0f, Finite(volumeScale, 1.0f)));
}

// Not the opposite of isPaused: with no main voice both are false.
bool AudioSource::isPlaying() const {
    const AudioVoice* v = _system ? _system->MainVoice(*this) : nullptr;
    return v && !v->paused;
}

bool AudioSource::isPaused() const {
    const AudioVoice* v = _system ? _system->MainVoice(*this) : nullptr;
    return v && v->paused;
}

int AudioSource::playingOneShots() const { return _system ? _system->OneShotCount(*this) : 0; }

float AudioSource::time() const {
    const AudioVoice* v = _system ? _system->MainVoice(*this) : nullptr;
    return v ? v->time : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!_clip) return;
    // With a 2 second clip, 5 becomes 2 and NaN becomes 0.
    seconds = Mathf::Clamp(Finite(seconds, 0.0f), 0.0f, _clip->length());
    if (_system && _system->MainVoice(*this)) _system->SeekMain(*this, seconds);
}

float AudioSource::CurrentGain(float volumeScale) const {
    const AudioSystem* system = System();
    return system ? system->Evaluate(*this, volumeScale).gain : 0.0f;
}

float AudioSource::CurrentPan() const {
    const AudioSystem* system = System();
    return system ? system->Evaluate(*this).pan : 0.0f;
}

float AudioSource::DistanceGain(float distance) const {
    const float minD = _minDistance;
    // Raised to at least the minimum, so the ranges below are not inverted.
    const float maxD = Mathf::Max(_maxDistance, minD);
    switch (_rolloffMode) {
        case AudioRolloffMode::Logarithmic: {
            // A minimum of 0 would make the quotient 0 / 0 at distance 0, so it is handled as full
            // level at the source and silence elsewhere.
            if (minD <= 0.0f) return distance <= 0.0f ? 1.0f : 0.0f;
            // With minimum 1 and maximum 500, distance 4 gives 0.25. Past the maximum the gain
            // holds at 1 / 500 = 0.002 and does not reach 0.
            return minD / Mathf::Clamp(distance, minD, Mathf::Max(maxD, minD));
        }
        case AudioRolloffMode::Linear: {
            if (distance <= minD) return 1.0f;
            // Equal limits would divide by zero below; they act as a hard edge instead.
            if (maxD <= minD) return 0.0f;
            // With minimum 1 and maximum 11, distance 6 gives 1 - 5 / 10 = 0.5.
            return 1.0f - Mathf::Clamp01((distance - minD) / (maxD - minD));
        }
        case AudioRolloffMode::Custom: {
            // The curve is read over 0 to 1 as a share of the maximum, so 250 of 500 reads it at
            // 0.5. The minimum matters here just when it exceeds the maximum.
            const float t = maxD > 0.0f ? Mathf::Clamp01(distance / maxD) : 1.0f;
            return Mathf::Clamp01(_customRolloff.Evaluate(t));
        }
    }
    return 1.0f;
}

// Voices are stopped, not paused, so UnPause does not bring them back.
void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
