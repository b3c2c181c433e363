#pragma once
// Runs an AnimatorController on a scene object: parameter values, and per layer the current
// state, its clock and any cross-fade in progress.
//
// Stepped by AnimationSystem once per frame after the frame's updates, with the scaled frame
// time times `speed`. One step, per layer: advance the current state (and the state being
// faded to), finish a cross-fade whose time is up, then, unless a cross-fade runs, take the
// first transition whose conditions hold (any-state transitions first), consuming the
// triggers it tested. Events raised in the step are delivered after it, for layers whose
// weight is above 0.
//
// Play and CrossFade act at once: the state info reads the new state straight away.
// Disabling the animator freezes it where it is; enabling it again carries on.
// Unknown states and parameters, and parameters of the wrong type, are logged once each.
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

class AnimationSystem;

struct AnimatorStateInfo {
    std::string name;      // "Idle"
    std::string fullPath;  // "Base Layer.Idle"
    std::string tag;
    float normalizedTime = 0.0f;  // integer part: completed loops
    float length = 0.0f;          // seconds
    float speed = 1.0f;
    bool loop = false;

    bool valid() const { return !name.empty(); }
    // Short name or "Layer.State".
    bool IsName(std::string_view stateName) const { return valid() && (stateName == name || stateName == fullPath); }
    bool IsTag(std::string_view stateTag) const { return valid() && stateTag == tag; }
};

class Animator : public Component {
public:
    static constexpr float kDefaultTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    ~Animator() override;

    // Resets parameters to their defaults and every layer to its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return _controller; }

    float speed() const { return _speed; }
    void SetSpeed(float value) { _speed = std::isfinite(value) ? value : 1.0f; }

    // Parameters.
    void SetFloat(std::string_view name, float value);
    // Moves towards `value` as a critically damped spring with smoothing time `dampTime`,
    // by `deltaTime` seconds per call.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // also reads a trigger
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    int parameterCount() const { return static_cast<int>(_values.size()); }

    // Layers.
    int layerCount() const { return static_cast<int>(_layers.size()); }
    int GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);  // [0, 1]; the first layer stays at 1

    // States. `state` is a short name or "Layer.State"; layer -1 finds the first layer that has
    // it. Play with the default time keeps a state that is already current where it is and
    // starts any other at 0.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kDefaultTime);
    // Fades from the current state to `state` over `seconds`.
    void CrossFade(std::string_view state, float seconds, int layer = -1, float normalizedTimeOffset = 0.0f);
    bool HasState(int layer, std::string_view state) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // invalid when not fading
    bool IsInTransition(int layer) const;

    // One step of `deltaTime` seconds (before `speed`). Called by AnimationSystem.
    void Step(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f;  // of the damped float
    };
    struct Transition {
        const AnimatorStateTransition* data;
        int destination;
    };
    struct Layer {
        int current = -1;
        float time = 0.0f;
        bool entered = true;  // events at the entry time still fire
        int next = -1;
        float nextTime = 0.0f;
        bool nextEntered = true;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        float weight = 1.0f;
        std::vector<std::vector<Transition>> transitions;  // per state
        std::vector<Transition> anyState;
    };

    // The value of parameter `name` when it exists and takes `type` (a trigger reads as a bool
    // too); otherwise null, with a warning the first time.
    const Value* Slot(std::string_view name, AnimatorControllerParameterType type) const;
    Value* Slot(std::string_view name, AnimatorControllerParameterType type) {
        return const_cast<Value*>(std::as_const(*this).Slot(name, type));
    }
    bool Resolve(std::string_view state, int layer, int& layerIndex, int& stateIndex) const;
    bool ResolveOrWarn(std::string_view state, int layer, int& layerIndex, int& stateIndex) const;
    const AnimatorState& StateAt(int layer, int state) const;
    AnimatorStateInfo Info(int layer, int state, float time) const;
    void Advance(int layer, int state, float& time, bool& entered, float dt, bool fireEvents, float& before);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    bool ExitReached(const AnimatorStateTransition& t, const AnimatorState& s, float before, float now) const;
    void StartTransition(int layer, const Transition& t);
    void Begin(int layer, int state, float normalizedTime);
    void Dispatch();
    void WarnOnce(const std::string& key, const std::string& message) const;

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<Value> _values;
    std::vector<Layer> _layers;
    std::vector<AnimationEvent> _pending;  // raised in the current step, delivered after it
    float _speed = 1.0f;
    AnimationSystem* _system = nullptr;
    mutable std::set<std::string> _warned;
};

}  // namespace engine
