#pragma once
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"

// A fresh engine per test, stepped with a fixed frame time.
class FoundationFixture : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetStderrEnabled(false); }
    void TearDown() override {
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }
    void Frames(int n, float dt = 1.0f / 60.0f) { engine::RunFrames(engine, n, dt); }

    engine::Engine engine;
};

// A component to start tasks on.
struct Runner : engine::Component {};
