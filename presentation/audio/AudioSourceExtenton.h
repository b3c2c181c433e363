#pragma once
// Puts a sound definition on an audio source: a random clip, volume and pitch from the
// definition's ranges, its mixer group, and for a positional sound its distances and roll-off.
class Sound;
namespace engine {
class AudioSource;
}

class AudioSourceExtenton {
public:
    // False, leaving the source as it was, when the source or the sound is missing or the sound
    // has no clips.
    static bool ApplySoundToAudioSource(engine::AudioSource* source, const Sound* sound);
    // A sound the manager can play: present and with at least one clip.
    static bool Playable(const Sound* sound);
};
