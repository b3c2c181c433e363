/*
 * Fills controller assets and hands them out by path. Content nests the Add calls (controller,
 * layer, state, transition, condition), then registers the result, which Load returns as a shared
 * pointer to const. Layers, states and transitions sit in deques, so a reference from an earlier
 * Add call stays valid while more are appended. Names are stored as given and matched by linear
 * search, so the first of two equal names is the one found.
 */
#include "engine/animation/AnimatorController.h"

#include <map>

namespace engine {

AnimatorStateTransition& AnimatorStateTransition::AddCondition(AnimatorConditionMode mode, float threshold,
                                                               std::string parameter) {
    // The braces follow the field order of AnimatorCondition (mode, parameter, threshold), not the
    // argument order.
    conditions.push_back(AnimatorCondition{mode, std::move(parameter), threshold});
    return *this;
}

// Returns the new transition rather than the state, so chained calls add conditions to it. The
// destination is kept as a name and not looked up here, so the target state may be added later.
AnimatorStateTransition& AnimatorState::AddTransition(std::string destination) {
    AnimatorStateTransition& t = transitions.emplace_back();
    t.destinationState = std::move(destination);
    return t;
}

// Events stay in call order, not sorted by time, and the time is stored without clamping.
AnimatorState& AnimatorState::AddEvent(float normalizedTime, std::string functionName, int intParameter) {
    events.push_back(AnimationEvent{normalizedTime, std::move(functionName), intParameter});
    return *this;
}

AnimatorState& AnimatorControllerLayer::AddState(std::string stateName, float length, bool loop) {
    AnimatorState& s = states.emplace_back();
    s.name = std::move(stateName);
    s.length = length;
    s.loop = loop;
    return s;
}

AnimatorStateTransition& AnimatorControllerLayer::AddAnyStateTransition(std::string destination) {
    AnimatorStateTransition& t = anyStateTransitions.emplace_back();
    t.destinationState = std::move(destination);
    return t;
}

AnimatorState* AnimatorControllerLayer::FindState(std::string_view stateName) {
    for (auto& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

const AnimatorState* AnimatorControllerLayer::FindState(std::string_view stateName) const {
    for (const auto& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

int AnimatorControllerLayer::IndexOf(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// With states Idle and Movement, a default of "Movement" gives 1, while an unknown "Run" falls
// back to 0, the first state added. An empty layer gives -1, so callers must check before
// indexing.
int AnimatorControllerLayer::defaultStateIndex() const {
    if (states.empty()) return -1;
    const int i = defaultState.empty() ? -1 : IndexOf(defaultState);
    return i >= 0 ? i : 0;
}

AnimatorController& AnimatorController::AddParameter(std::string parameterName, AnimatorControllerParameterType type) {
    AnimatorControllerParameter p;
    p.name = std::move(parameterName);
    p.type = type;
    parameters.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::AddFloat(std::string parameterName, float defaultValue) {
    AddParameter(std::move(parameterName), AnimatorControllerParameterType::Float);
    // AddParameter appends even when the name is already taken, so back() is the entry just made.
    parameters.back().defaultFloat = defaultValue;
    return *this;
}

AnimatorController& AnimatorController::AddInt(std::string parameterName, int defaultValue) {
    AddParameter(std::move(parameterName), AnimatorControllerParameterType::Int);
    parameters.back().defaultInt = defaultValue;
    return *this;
}

AnimatorController& AnimatorController::AddBool(std::string parameterName, bool defaultValue) {
    AddParameter(std::move(parameterName), AnimatorControllerParameterType::Bool);
    parameters.back().defaultBool = defaultValue;
    return *this;
}

AnimatorControllerLayer& AnimatorController::AddLayer(std::string layerName, float defaultWeight) {
    AnimatorControllerLayer& l = layers.emplace_back();
    l.name = std::move(layerName);
    l.defaultWeight = defaultWeight;
    return l;
}

int AnimatorController::ParameterIndex(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::LayerIndex(std::string_view layerName) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

namespace {
// A static inside a function is built on first use, so registering during static initialisation of
// another file works. The transparent std::less<> lets Load search with a string_view without
// building a string.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
    return controllers;
}
}  // namespace

void AnimatorController::Register(std::string path, std::shared_ptr<const AnimatorController> controller) {
    // An existing path is overwritten; holders of the former controller keep it alive through
    // their own pointers.
    Registry()[std::move(path)] = std::move(controller);
}

// An unknown path yields null without a log entry.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    auto it = Registry().find(path);
    return it == Registry().end() ? nullptr : it->second;
}

void AnimatorController::ClearRegistry() { Registry().clear(); }

}  // namespace engine
