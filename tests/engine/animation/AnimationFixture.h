#pragma once
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventHandlers.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "tests/engine/EngineFixture.h"

// A fresh engine with the animation system, stepped by exact frame times.
class AnimationFixture : public engine_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::InstallAnimation(engine);
    }
};
