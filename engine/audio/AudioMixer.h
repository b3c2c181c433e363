#pragma once
// A mixer asset: a tree of groups under "Master", each with a volume in dB, and named
// parameters exposed on group volumes (SetFloat("MasterVolume", -10)).
//
// Volumes are attenuations in dB clamped to [-80, 20]: 0 dB leaves the level as it is, -80 dB
// is silence.
// A source routed to a group is scaled by the linear gain of that group and of every group
// above it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

inline constexpr float kMixerMinDecibels = -80.0f;
inline constexpr float kMixerMaxDecibels = 20.0f;

// -80 dB and below is exactly 0; otherwise 10^(dB/20).
float DecibelsToGain(float decibels);
// 0 and below is -80 dB; otherwise 20 log10(gain), clamped to the mixer range.
float GainToDecibels(float gain);

class AudioMixerGroup {
public:
    const std::string& name() const { return _name; }
    // The mixer it belongs to; null once the mixer is gone.
    std::shared_ptr<AudioMixer> audioMixer() const { return _mixer.lock(); }
    const std::shared_ptr<AudioMixerGroup>& parent() const { return _parent; }

    float volume() const { return _volumeDb; }
    void SetVolume(float decibels);
    // Linear gain of this group times that of its ancestors.
    float gain() const;

private:
    friend class AudioMixer;
    std::string _name;
    std::weak_ptr<AudioMixer> _mixer;
    std::shared_ptr<AudioMixerGroup> _parent;
    float _volumeDb = 0.0f;
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    // A mixer with its "Master" group.
    static std::shared_ptr<AudioMixer> Create(std::string name);

    const std::string& name() const { return _name; }
    const std::shared_ptr<AudioMixerGroup>& masterGroup() const { return _groups.front(); }
    const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return _groups; }

    // A new group under `parent` (the master group when null). Null, with a warning, when the
    // parent belongs to another mixer.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent = nullptr);
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;

    // Exposes the volume of `group` (of this mixer) under `parameter`.
    bool ExposeVolume(std::string parameter, const std::shared_ptr<AudioMixerGroup>& group);
    // False, with a warning, for a name that is not exposed.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;

private:
    AudioMixer() = default;
    struct Exposed {
        std::string name;
        std::shared_ptr<AudioMixerGroup> group;
    };
    const Exposed* FindExposed(std::string_view parameter) const;

    std::string _name;
    std::vector<std::shared_ptr<AudioMixerGroup>> _groups;
    std::vector<Exposed> _exposed;
};

}  // namespace engine
