#pragma once
// How a sound plays: a clip picked at random, volume and pitch ranges, and for a positional
// sound its distance range and roll-off. Held by units, props, loot and panels; played through
// the sound manager.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector2.h"

class Sound {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> clip;
    std::shared_ptr<engine::AudioMixerGroup> mixerGroup;
    // (min, max) ranges drawn from at each play.
    engine::Vector2 pitch;
    engine::Vector2 volume;
    bool is3D = false;
    // Minimum and maximum distance of a positional sound.
    engine::Vector2 Distance;
    // Volume over the distance range of a positional sound.
    engine::AnimationCurve VolumeChange;

    Sound() { SetDefault(); }

    void SetDefault() {
        pitch = engine::Vector2(0.95f, 1.05f);
        volume = engine::Vector2(0.95f, 1.05f);
        is3D = false;
        Distance = engine::Vector2(1.5f, 10.0f);
        VolumeChange = engine::AnimationCurve{engine::Keyframe(0.0f, 1.0f), engine::Keyframe(1.0f, 0.0f)};
    }

    void Clear() {
        clip.clear();
        is3D = true;
        mixerGroup = nullptr;
    }
};
