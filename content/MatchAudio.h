#pragma once
// The match's sound as the match scene holds it: one mixer (effects and music under the master
// group, whose volume is exposed as "MasterVolume"), the sound manager over a pool of sources,
// the four music layers, and the audio listener kept on the player's unit. Every clip is a
// tone made here by code.
#include <memory>

class GameControllers;
class Sound;
namespace engine {
class AudioMixer;
class AudioMixerGroup;
}  // namespace engine

namespace content {

inline constexpr const char* PooledAudioSourcePath = "Prefabs/Audio/PooledAudioSource";
inline constexpr int MatchAudioSourcePoolSize = 24;

struct MatchAudio {
    std::shared_ptr<engine::AudioMixer> Mixer;
    std::shared_ptr<engine::AudioMixerGroup> Effects;
    std::shared_ptr<engine::AudioMixerGroup> Music;
    std::shared_ptr<const Sound> Explode;
    // The zone's count-down tick and the start of a shrink; a prop breaking.
    std::shared_ptr<const Sound> ZoneTick;
    std::shared_ptr<const Sound> ZoneChange;
    std::shared_ptr<const Sound> Break;
};

// Made once, shared by every match of the run.
const MatchAudio& CurrentMatchAudio();

// Called by RegisterAll.
void RegisterAudioTemplates();
// Adds the sound manager, the music and the listener to the match scene; the manager is filed
// with the hub.
void BuildMatchAudio(GameControllers& hub);

}  // namespace content
