#pragma once
// The shared test fixture: a fresh engine per test, stepped by exact frame times, with the log
// kept off standard error and its warnings and errors recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"

// Quiets the log while it lives and records what it warns of. Meant as a base class, so that
// it is there before the engine and its objects and still there when they go. Handlers a test
// subscribes to the log are dropped with it: they may hold the test's locals.
class QuietLog {
public:
    QuietLog() {
        engine::Log::SetStderrEnabled(false);
        engine::Log::MessageReceived().Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                if (type != engine::LogType::Info) problems.push_back(text);
            });
    }
    ~QuietLog() {
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    std::vector<std::string> problems;  // warnings and errors logged
};

class EngineTest : public ::testing::Test, protected QuietLog {
protected:
    void Frames(int n, float seconds = 1.0f / 60.0f) { engine::RunFrames(engine, n, seconds); }

    engine::Engine engine;
};
