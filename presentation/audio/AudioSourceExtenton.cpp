#include "presentation/audio/AudioSourceExtenton.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "foundation/Sound.h"

bool AudioSourceExtenton::Playable(const Sound* sound) {
    if (!sound) return false;
    for (const auto& clip : sound->clip)
        if (clip) return true;
    return false;
}

bool AudioSourceExtenton::ApplySoundToAudioSource(engine::AudioSource* source, const Sound* sound) {
    if (!source || !Playable(sound)) return false;
    std::shared_ptr<engine::AudioClip> clip;
    // A hole in the list (a clip that failed to load) is drawn again rather than played as silence
    // over the last clip of the source.
    // A sound with nothing to choose (one clip, one volume, one pitch) draws nothing from the
    // random source: a step heard does not shift the match.
    const bool fixed =
        sound->clip.size() == 1 && sound->volume.x == sound->volume.y && sound->pitch.x == sound->pitch.y;
    if (fixed) clip = sound->clip.front();
    while (!clip) clip = sound->clip[engine::Random::Range(0, static_cast<int>(sound->clip.size()))];
    source->SetClip(std::move(clip));
    source->SetOutputAudioMixerGroup(sound->mixerGroup);
    source->SetVolume(fixed ? sound->volume.x : engine::Random::Range(sound->volume.x, sound->volume.y));
    source->SetPitch(fixed ? sound->pitch.x : engine::Random::Range(sound->pitch.x, sound->pitch.y));
    source->SetSpatialBlend(sound->is3D ? 1.0f : 0.0f);
    // The engine keeps spread within [0, 360]: -360 lands on 0, a fully panned point source.
    source->SetSpread(sound->is3D ? -360.0f : 0.0f);
    if (sound->is3D) {
        source->SetMinDistance(sound->Distance.x);
        source->SetMaxDistance(sound->Distance.y);
        source->SetRolloffMode(engine::AudioRolloffMode::Custom);
        source->SetCustomCurve(engine::AudioSourceCurveType::CustomRolloff, sound->VolumeChange);
    }
    return true;
}
