/*
 * Turns group volumes in dB into linear gains and lets callers reach those volumes by parameter
 * name. The mixer owns its groups, while each group points back weakly and holds its parent
 * strongly. SetFloat and GetFloat go through the exposed list to the group's own volume, so no
 * second copy of the value exists.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

float DecibelsToGain(float decibels) {
    if (!(decibels > kMixerMinDecibels)) return 0.0f;  // also NaN
    // -6 dB gives about 0.501 and 20 dB gives 10, the largest gain one group can have.
    return std::pow(10.0f, Mathf::Min(decibels, kMixerMaxDecibels) / 20.0f);
}

float GainToDecibels(float gain) {
    // Written as a negation so that NaN also lands here, as log10 must not see it.
    if (!(gain > 0.0f)) return kMixerMinDecibels;
    return Mathf::Clamp(20.0f * std::log10(gain), kMixerMinDecibels, kMixerMaxDecibels);
}

void AudioMixerGroup::SetVolume(float decibels) {
    if (std::isnan(decibels)) decibels = kMixerMinDecibels;
    _volumeDb = Mathf::Clamp(decibels, kMixerMinDecibels, kMixerMaxDecibels);
}

// Two nested groups at -6 dB give 0.501 * 0.501, about 0.251. One ancestor at -80 dB makes the
// product 0.
float AudioMixerGroup::gain() const {
    float g = DecibelsToGain(_volumeDb);
    for (const AudioMixerGroup* p = _parent.get(); p; p = p->_parent.get()) g *= DecibelsToGain(p->_volumeDb);
    return g;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    // The mixer must be owned by a shared_ptr before the master group can take its weak reference.
    // Master goes in first because masterGroup() returns the front of the list.
    std::shared_ptr<AudioMixer> mixer(new AudioMixer());
    mixer->_name = std::move(name);
    auto master = std::make_shared<AudioMixerGroup>();
    master->_name = "Master";
    master->_mixer = mixer;
    mixer->_groups.push_back(std::move(master));
    return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent) {
    if (!parent) parent = masterGroup();
    // Also refuses a parent whose own mixer is gone, since audioMixer() is then null. A parent is
    // set just once, at creation, so the chain gain() walks cannot loop.
    if (parent->audioMixer().get() != this) {
        Log::Warning("AudioMixer '" + _name + "': the parent of group '" + name + "' belongs to another mixer");
        return nullptr;
    }
    auto group = std::make_shared<AudioMixerGroup>();
    group->_name = std::move(name);
    group->_mixer = weak_from_this();
    group->_parent = std::move(parent);
    _groups.push_back(group);
    return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : _groups)
        if (g->name() == name) return g;
    return nullptr;
}

bool AudioMixer::ExposeVolume(std::string parameter, const std::shared_ptr<AudioMixerGroup>& group) {
    if (!group || group->audioMixer().get() != this) {
        Log::Warning("AudioMixer '" + _name + "': cannot expose '" + parameter + "' on a group of another mixer");
        return false;
    }
    // Exposing a name again moves it to the new group instead of adding a second entry.
    for (auto& e : _exposed) {
        if (e.name == parameter) {
            e.group = group;
            return true;
        }
    }
    _exposed.push_back(Exposed{std::move(parameter), group});
    return true;
}

// The pointer goes into a vector, so use it before another ExposeVolume call can move the entries.
const AudioMixer::Exposed* AudioMixer::FindExposed(std::string_view parameter) const {
    for (const auto& e : _exposed)
        if (e.name == parameter) return &e;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    const Exposed* e = FindExposed(parameter);
    if (!e) {
        Log::Warning("AudioMixer '" + _name + "': no exposed parameter '" + std::string(parameter) + "'");
        return false;
    }
    // SetVolume clamps, so setting 30 reads back as 20.
    e->group->SetVolume(value);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    const Exposed* e = FindExposed(parameter);
    // Leaves `value` untouched and, unlike SetFloat, logs nothing.
    if (!e) return false;
    value = e->group->volume();
    return true;
}

}  // namespace engine
