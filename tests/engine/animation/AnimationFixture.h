#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventHandlers.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"

// A fresh engine with the animation system, stepped by exact frame times.
class AnimationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::MessageReceived().Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                if (type != engine::LogType::Info) problems.push_back(text);
            });
        engine::InstallAnimation(engine);
    }
    void TearDown() override {
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }
    void Frames(int n, float seconds) { engine::RunFrames(engine, n, seconds); }

    std::vector<std::string> problems;  // warnings and errors logged
    engine::Engine engine;
};
