#pragma once
// The plain clip player: named clips on an object, one playing at a time, each posing the
// object through its sample function as its clock runs. Stepped by AnimationSystem with the
// animators.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class AnimationSystem;
class GameObject;

enum class WrapMode {
    Once,          // stops at the end and rewinds
    Loop,          // starts again from the beginning
    ClampForever,  // holds the last pose and keeps playing
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    WrapMode wrapMode = WrapMode::Once;
    // Poses the object at `time` seconds into the clip.
    std::function<void(GameObject&, float time)> sample;
};

struct AnimationState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float time = 0.0f;
    float speed = 1.0f;
    WrapMode wrapMode = WrapMode::Once;
    bool playing = false;

    float length() const { return clip ? clip->length : 0.0f; }
    float normalizedTime() const { return length() > 0.0f ? time / length() : 0.0f; }
};

class Animation : public Component {
public:
    Animation() = default;
    ~Animation() override;

    // The clip Play() without a name plays; it is added under its name when missing.
    const std::shared_ptr<const AnimationClip>& clip() const { return _clip; }
    void SetClip(std::shared_ptr<const AnimationClip> clip);
    // Plays the default clip each time the component becomes active and enabled.
    bool playAutomatically() const { return _playAutomatically; }
    void SetPlayAutomatically(bool value) { _playAutomatically = value; }

    // Under `name`, or the clip's own name when empty; replaces a clip of the same name.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    void RemoveClip(std::string_view name);
    int GetClipCount() const { return static_cast<int>(_states.size()); }
    AnimationState* GetState(std::string_view name);
    const AnimationState* GetState(std::string_view name) const;

    // Stops the others and plays the named clip, from its start unless it already plays.
    // False when there is no such clip.
    bool Play();
    bool Play(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    void Rewind(std::string_view name);
    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;

    void Step(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Sample(AnimationState& state);

    std::shared_ptr<const AnimationClip> _clip;
    std::vector<AnimationState> _states;
    bool _playAutomatically = true;
    AnimationSystem* _system = nullptr;
};

}  // namespace engine
