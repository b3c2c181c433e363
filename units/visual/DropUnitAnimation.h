#pragma once
// Shows a unit's entry circle when its drop animation says so (animation event
// "EnableDropCircle").
#include "engine/animation/AnimationEventHandlers.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class DropUnitAnimation : public engine::Component, public engine::AnimationEventHandlers {
public:
    engine::Ref<engine::GameObject> EnterCircle;

    DropUnitAnimation() {
        animationEvents["EnableDropCircle"] = [this](int) { EnableDropCircle(); };
    }

    void EnableDropCircle() {
        if (engine::GameObject* circle = EnterCircle.Get()) circle->SetActive(true);
    }
};
