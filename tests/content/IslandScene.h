#pragma once
// The match scene as the game loads it, headless, on the test's own engine: the tuning a test
// wants is set before the load, errors and exceptions logged meanwhile are kept, and the
// tuning is put back afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "foundation/GameControllers.h"
#include "units/registry/UnitsController.h"

namespace contenttest {

class IslandScene : public ::testing::Test {
protected:
    // Changes to the tuning the scene is built with.
    virtual void Tune(content::Tuning&) {}

    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Application::SetHeadless(true);
        content::RegisterAll();
        Tune(content::CurrentTuning());
        app::InstallEngineModules(eng, true);
        scope.emplace(eng);
        engine::Log::MessageReceived().Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.push_back(m);
        });
        eng.LoadScene("MainLevelMap");
        hub = GameControllers::Instance();
        ASSERT_NE(hub, nullptr);
        registry = hub->UnitsController.Get();
        ASSERT_NE(registry, nullptr);
    }
    void TearDown() override {
        content::ResetTuning();
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }

    void Step(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) eng.Step(1.0f / 60.0f);
    }
    // A template made at `at`, as the game instantiates it.
    static engine::GameObject* Make(const char* path, const engine::Vector3& at) {
        return engine::Instantiate(*engine::Resources::LoadTemplate(path), at, engine::Quaternion::identity);
    }

    engine::Engine eng;
    std::optional<engine::Engine::Scope> scope;
    GameControllers* hub = nullptr;
    UnitsController* registry = nullptr;
    std::vector<std::string> errors;
};

}  // namespace contenttest
