#pragma once
// A fresh engine per test that keeps the warnings and errors logged, stepped by exact frame times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"

namespace engine_test {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::MessageReceived().Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                if (type != engine::LogType::Info) problems.push_back(text);
            });
    }
    void TearDown() override {
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }
    void Frames(int n, float seconds) { engine::RunFrames(engine, n, seconds); }

    std::vector<std::string> problems;  // warnings and errors logged
    engine::Engine engine;
};

}  // namespace engine_test
