/*
 * Plays named clips on a game object, keeping one state with time and play flag per clip name.
 * Play makes one state current and stops the others, Step moves playing states forward, and both
 * pose the object through the clip's sample function. That function may call back into this
 * component and change the list of states, which shapes how Step is written. The component is
 * registered with the animation system while enabled.
 */
#include "engine/animation/Animation.h"

#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

Animation::~Animation() {
    // OnDisable clears _system, so this acts only on a component destroyed while still registered.
    if (_system) _system->Unregister(*this);
}

void Animation::OnEnable() {
    _system = AnimationSystem::Current();
    if (_system)
        _system->Register(*this);
    else
        Log::Warning("Animation on '" + gameObject().name() +
                     "': no animation system in this engine (InstallAnimation)");
    if (_playAutomatically && _clip) Play();
}

void Animation::OnDisable() {
    Stop();
    if (_system) _system->Unregister(*this);
    // Cleared so the destructor does not unregister a second time.
    _system = nullptr;
}

void Animation::SetClip(std::shared_ptr<const AnimationClip> clip) {
    _clip = std::move(clip);
    // A state already stored under this name is kept with its own clip, and Play() finds it by
    // that name. Setting a clip does not start it.
    if (_clip && !GetState(_clip->name)) AddClip(_clip);
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) return;
    // Name and wrap mode are read before the clip is moved into the state, as the pointer is empty
    // afterwards.
    if (name.empty()) name = clip->name;
    AnimationState state;
    state.name = name;
    state.wrapMode = clip->wrapMode;
    state.clip = std::move(clip);
    // Replacing puts a fresh state in place of the old one, including its time and play flag.
    // Adding or removing states can move the others in memory, so don't hold a GetState pointer
    // across either.
    if (AnimationState* existing = GetState(name))
        *existing = std::move(state);
    else
        _states.push_back(std::move(state));
}

void Animation::RemoveClip(std::string_view name) {
    // The default clip stays set even when its state is removed; Play() then warns and returns
    // false.
    std::erase_if(_states, [&](const AnimationState& s) { return s.name == name; });
}

AnimationState* Animation::GetState(std::string_view name) {
    for (auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
    for (const auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::Play() {
    if (!_clip) return false;
    return Play(_clip->name);
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = GetState(name);
    if (!target) {
        Log::Warning("Animation on '" + gameObject().name() + "': no clip named '" + std::string(name) + "'");
        return false;
    }
    // The other states are stopped and rewound, leaving the target as the only one playing.
    for (auto& s : _states) {
        if (&s == target) continue;
        s.playing = false;
        s.time = 0.0f;
    }
    // A clip already playing keeps its time, so calling Play repeatedly does not restart it.
    if (!target->playing) {
        target->time = 0.0f;
        target->playing = true;
    }
    // Applies the pose at once instead of waiting for the next Step. It comes last because the
    // sample function may change the states.
    Sample(*target);
    return true;
}

void Animation::Stop() {
    // Only the states are reset; nothing is sampled, so the object keeps its last pose.
    for (auto& s : _states) {
        s.playing = false;
        s.time = 0.0f;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        s->playing = false;
        s->time = 0.0f;
    }
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = GetState(name)) s->time = 0.0f;
}

bool Animation::isPlaying() const {
    for (const auto& s : _states)
        if (s.playing) return true;
    return false;
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->playing;
}

void Animation::Sample(AnimationState& state) {
    if (state.clip && state.clip->sample) state.clip->sample(gameObject(), state.time);
}

void Animation::Step(float deltaTime) {
    // A NaN or infinite step would spoil the stored time for good.
    if (!std::isfinite(deltaTime) || deltaTime <= 0.0f) return;
    // Uses an index and rereads the size, since sampling may add or remove states during the loop.
    for (std::size_t i = 0; i < _states.size(); ++i) {
        AnimationState& s = _states[i];
        if (!s.playing) continue;
        const float length = s.length();
        s.time += deltaTime * s.speed;
        bool ended = false;
        switch (s.wrapMode) {
            // With length 2, time 1.9 and a step of 0.3, the time wraps to 0.2. A clip without
            // length stays at 0.
            case WrapMode::Loop: s.time = length > 0.0f ? Mathf::Repeat(s.time, length) : 0.0f; break;
            // Holds the last pose and goes on counting as playing.
            case WrapMode::ClampForever: s.time = Mathf::Min(s.time, length); break;
            case WrapMode::Once:
                if (s.time >= length) {
                    // Set to the exact end so the last sample shows the final pose: 2.2 becomes 2
                    // for a clip of length 2.
                    s.time = length;
                    ended = true;
                }
                break;
        }
        // A copy, because s may no longer be valid once the sample function has run.
        const std::string name = s.name;
        Sample(s);
        // The sample function may have played another clip or removed this one.
        AnimationState* after = GetState(name);
        // Stops the state only if it is still at its end. If the sample function restarted it, its
        // time is back at 0 and it plays on.
        if (ended && after && after->playing && after->time >= length) {
            after->playing = false;
            after->time = 0.0f;
        }
    }
}

}  // namespace engine
