#pragma once
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventHandlers.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "tests/support/EngineTest.h"

// A fresh engine with the animation system, stepped by exact frame times.
class AnimationFixture : public EngineTest {
protected:
    void SetUp() override { engine::InstallAnimation(engine); }
};
