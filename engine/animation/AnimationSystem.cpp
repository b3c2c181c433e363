/*
 * Holds raw, non-owning pointers to the registered animators and clip players and steps them once
 * per rendered frame, animators first. Registering appends, so stepping follows registration
 * order, and a second registration of the same object does nothing. A component must unregister
 * before it is destroyed. Unregistering in the middle of a step only empties the slot, and the
 * outermost step removes the empty slots at its end.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Time.h"

namespace engine {

AnimationSystem* AnimationSystem::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    return Engine::Current().GetSystem<AnimationSystem>();
}

void AnimationSystem::Register(Animator& animator) {
    if (std::find(_animators.begin(), _animators.end(), &animator) == _animators.end()) _animators.push_back(&animator);
}

void AnimationSystem::Unregister(Animator& animator) {
    auto it = std::find(_animators.begin(), _animators.end(), &animator);
    if (it == _animators.end()) return;
    // Erasing now would shift the later entries under the running loop and make it skip one; a
    // null keeps the indices in place.
    if (_stepping > 0)
        *it = nullptr;
    else
        _animators.erase(it);
}

void AnimationSystem::Register(Animation& animation) {
    if (std::find(_animations.begin(), _animations.end(), &animation) == _animations.end())
        _animations.push_back(&animation);
}

void AnimationSystem::Unregister(Animation& animation) {
    auto it = std::find(_animations.begin(), _animations.end(), &animation);
    if (it == _animations.end()) return;
    if (_stepping > 0)
        *it = nullptr;
    else
        _animations.erase(it);
}

int AnimationSystem::animatorCount() const {
    return static_cast<int>(std::count_if(_animators.begin(), _animators.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::Step(float deltaTime) {
    // Event handlers may enable or disable animators while this runs: those enabled now wait
    // for the next step, those disabled are skipped.
    ++_stepping;
    const std::size_t animators = _animators.size();
    for (std::size_t i = 0; i < animators; ++i)
        if (Animator* a = _animators[i]; a && a->isActiveAndEnabled()) a->Step(deltaTime);
    // Read after the animators have run, so a clip player registered by one of their event
    // handlers still steps in this pass.
    const std::size_t animations = _animations.size();
    for (std::size_t i = 0; i < animations; ++i)
        if (Animation* a = _animations[i]; a && a->isActiveAndEnabled()) a->Step(deltaTime);
    // A handler may call Step again; the inner call must not compact vectors the outer loop still
    // indexes.
    if (--_stepping == 0) {
        std::erase(_animators, nullptr);
        std::erase(_animations, nullptr);
    }
}

void AnimationSystem::OnRender() { Step(Time::deltaTime()); }

AnimationSystem* InstallAnimation(Engine& engine) {
    if (auto* existing = engine.GetSystem<AnimationSystem>()) return existing;
    return engine.AddSystem<AnimationSystem>();
}

}  // namespace engine
