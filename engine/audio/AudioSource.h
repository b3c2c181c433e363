#pragma once
// A sound emitter on a scene object. Its settings are plain state; playback is held by the
// engine's AudioSystem as voices (the clip started by Play, plus any one-shots), which advance
// with the frame's unscaled time times the pitch.
//
// Gain of a voice = volume x one-shot scale x distance gain (blended by spatialBlend) x the
// gain of the output mixer group chain; 0 while muted. With no listener everything is silent.
//
// Distance gain for d = distance to the listener:
//   Logarithmic  minDistance / clamp(d, minDistance, maxDistance)  (holds its value past max)
//   Linear       1 - clamp01((d - minDistance) / (maxDistance - minDistance))  (0 past max)
//   Custom       clamp01(customCurve(clamp01(d / maxDistance)))
// Pan (-1 left .. 1 right) = side of the source in the listener's frame x cos(spread / 2)
// x spatialBlend; spread is clamped to [0, 360] (0 pans fully, 180 not at all, 360 swaps).
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;
class AudioSystem;

enum class AudioRolloffMode { Logarithmic, Linear, Custom };
enum class AudioSourceCurveType { CustomRolloff };

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // Changing the clip stops the current playback.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return _group; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { _group = std::move(group); }

    float volume() const { return _volume; }
    void SetVolume(float value);  // [0, 1]
    float pitch() const { return _pitch; }
    void SetPitch(float value);  // [0, 3]; 0 holds the playback still
    bool loop() const { return _loop; }
    void SetLoop(bool value) { _loop = value; }
    bool mute() const { return _mute; }
    void SetMute(bool value) { _mute = value; }

    float spatialBlend() const { return _spatialBlend; }
    void SetSpatialBlend(float value);  // 0 = 2D, 1 = 3D
    float spread() const { return _spread; }
    void SetSpread(float degrees);  // [0, 360]
    float minDistance() const { return _minDistance; }
    void SetMinDistance(float value);
    float maxDistance() const { return _maxDistance; }
    void SetMaxDistance(float value);
    AudioRolloffMode rolloffMode() const { return _rolloffMode; }
    void SetRolloffMode(AudioRolloffMode mode) { _rolloffMode = mode; }
    void SetCustomCurve(AudioSourceCurveType type, AnimationCurve curve);
    const AnimationCurve& GetCustomCurve(AudioSourceCurveType type) const;

    // Plays the clip from its start (restarting it when it already plays). Refused, with a
    // warning, on a source that is not active and enabled.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once beside whatever this source already plays.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // The clip started by Play is running (not paused, not finished). One-shots do not count.
    bool isPlaying() const;
    bool isPaused() const;
    int playingOneShots() const;
    // Position of the clip started by Play, in seconds.
    float time() const;
    void SetTime(float seconds);

    // Gain and pan the source would have now, from the current listener and mixer state.
    float CurrentGain(float volumeScale = 1.0f) const;
    float CurrentPan() const;
    float DistanceGain(float distance) const;

    void OnDisable() override;

private:
    AudioSystem* System() const;
    // The system to play on, kept from now on; null, with a warning, when this source cannot play.
    AudioSystem* SystemToPlay();

    std::shared_ptr<AudioClip> _clip;
    std::shared_ptr<AudioMixerGroup> _group;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _mute = false;
    float _spatialBlend = 0.0f;
    float _spread = 0.0f;
    float _minDistance = 1.0f;
    float _maxDistance = 500.0f;
    AudioRolloffMode _rolloffMode = AudioRolloffMode::Logarithmic;
    AnimationCurve _customRolloff;
    AudioSystem* _system = nullptr;  // the system holding this source's voices
};

}  // namespace engine
