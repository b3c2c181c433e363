#pragma once
// The match's sound as the match scene holds it: one mixer (effects and music under the master
// group, whose volume is exposed as "MasterVolume"), the sound manager over a pool of sources,
// the four music layers, and the audio listener kept on the player's unit. Every clip is a
// tone made here by code.
#include <memory>

class GameControllers;
namespace content {
struct MatchScene;
}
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
    // A character's step, the horn at the start, the UFO beam's hum, a lamp going out.
    std::shared_ptr<const Sound> Footstep;
    std::shared_ptr<const Sound> StartHorn;
    std::shared_ptr<const Sound> BeamHum;
    std::shared_ptr<const Sound> LampClick;
};

// Made once, shared by every match of the run.
const MatchAudio& CurrentMatchAudio();

// Called by RegisterAll.
void RegisterAudioTemplates();
// Adds the sound manager, the music and the listener to the match scene; the manager is filed
// with the hub.
void BuildMatchAudio(GameControllers& hub);
// The buttons' two clicks, for every screen with buttons: login, menu and the match's end screens.
void BuildMenuSounds();
// The scene objects that sound by themselves: the horn when the match starts, the UFO beam
// when it shows, each lamp when it goes out at dawn.
void BindMatchSounds(MatchScene& scene);

}  // namespace content
