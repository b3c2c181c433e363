#pragma once
// The animation service of an engine: steps every active and enabled Animator and Animation,
// in the order they were enabled, in the render step (after the frame's updates and late
// updates) with the frame's scaled time.
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Animation;
class Animator;

class AnimationSystem : public EngineSystem {
public:
    // The system of the current engine; nullptr without an engine or without the system.
    static AnimationSystem* Current();

    void Step(float deltaTime);
    void OnRender() override;

    void Register(Animator& animator);
    void Unregister(Animator& animator);
    void Register(Animation& animation);
    void Unregister(Animation& animation);
    int animatorCount() const;

private:
    std::vector<Animator*> _animators;  // null: unregistered during a step
    std::vector<Animation*> _animations;
    int _stepping = 0;
};

// Adds the animation system to `engine`, or returns the one it has.
AnimationSystem* InstallAnimation(Engine& engine);

}  // namespace engine
