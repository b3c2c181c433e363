#pragma once
// The content's match scene "MainLevelMap" on a headless engine stepped with a fixed frame,
// with the process start-up the game runs, recorders for the services the match calls upward
// (master volume, analytics), and units made from the content's templates and filed as the
// spawner files them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "foundation/GameControllers.h"
#include "match/EndGameManager.h"
#include "match/GameSessionManager.h"
#include "match/MatchHooks.h"
#include "match/RTPacketParsers.h"
#include "tests/support/FrameActions.h"
#include "tests/support/TempSettingsFolder.h"
#include "ui/endgame/BattlePrepare.h"
#include "ui/endgame/EndScreens.h"
#include "units/combat/HealthUnitController.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace matchtest {

// A power of two: real-time waits of whole seconds end on a frame, not one frame late.
inline constexpr float kDt = 1.0f / 64.0f;

// What the game does once per run before the first scene.
inline void StartUp() {
    // Each run draws the same: the bots' choices do not change from one run to the next.
    engine::Random::InitState(1);
    content::RegisterAll();
    RTPacketParsers::PostAwake();
    // The tests place their own bots, player and loot, and run without the zone.
    content::CurrentTuning().BotsTurnOn = false;
    content::CurrentTuning().PlayerLands = false;
    content::CurrentTuning().Island.LootRings.clear();
    content::CurrentTuning().Island.Zone = false;
}

using testsupport::FrameActions;

// The calls the match makes into the sound manager and analytics, with the real time.
struct UpwardCalls {
    std::vector<std::pair<double, float>> volumes;  // set at once
    std::vector<std::pair<float, float>> fades;     // target, seconds
    int levelStarts = 0;
    int levelEnds = 0;
    std::vector<std::string> order;

    void Install(engine::Engine& eng) {
        engine::Engine::Scope scope(eng);
        MatchHooks& hooks = MatchHooks::Current();
        hooks.SetMasterVolume = [this, &eng](float v) {
            volumes.emplace_back(eng.time().realtime, v);
            order.push_back("volume");
        };
        hooks.FadeMasterVolume = [this](float v, float t) { fades.emplace_back(v, t); };
        hooks.EventLevelStart = [this] { ++levelStarts; };
        hooks.EventLevelEnd = [this] { ++levelEnds; };
    }
};

struct Unit {
    UnitBase* unit = nullptr;
    HealthUnitController* health = nullptr;
    engine::GameObject* root = nullptr;
};

// The scene's managers as the hub and the scene name them.
struct MatchScene {
    GameControllers* hub = nullptr;
    UnitsController* registry = nullptr;
    GameSessionManager* session = nullptr;
    EndGameManager* end = nullptr;
    EndGameMenu* menu = nullptr;
    MainMenu::BattlePrepare* prepare = nullptr;
    PostScreen* post = nullptr;
    Observation* observation = nullptr;
    AfterMatch* after = nullptr;
    InputController* input = nullptr;

    static MatchScene Find() {
        MatchScene s;
        s.hub = GameControllers::Instance();
        s.registry = s.hub ? s.hub->UnitsController.Get() : nullptr;
        s.session = s.hub ? s.hub->GameSessionManager.Get() : nullptr;
        s.end = EndGameManager::Instance();
        s.menu = EndGameMenu::Instance();
        s.prepare = engine::FindObjectOfType<MainMenu::BattlePrepare>(true);
        s.post = engine::FindObjectOfType<PostScreen>(true);
        s.observation = engine::FindObjectOfType<Observation>(true);
        s.after = engine::FindObjectOfType<AfterMatch>(true);
        s.input = InputController::Instance();
        return s;
    }

    // A unit from a content template, filed as the spawner files it.
    Unit Spawn(const char* path, const engine::Vector3& at, UnitOwner owner) const {
        Unit u;
        const engine::Template* source = engine::Resources::LoadTemplate(path);
        u.root = source ? engine::Instantiate(*source, at, engine::Quaternion::identity) : nullptr;
        if (!u.root) return u;
        u.unit = u.root->GetComponentInChildren<UnitBase>(true);
        u.health = u.root->GetComponentInChildren<HealthUnitController>(true);
        u.unit->SetIsPlayer(owner);
        if (owner == UnitOwner::Player) {
            UnitsController::Add(registry->PlayerUnits, u.unit);
            registry->SetActiveUnit(u.unit);
            input->Character = u.unit;
        } else {
            UnitsController::Add(registry->EnemyUnits, u.unit);
            if (owner == UnitOwner::Bot) UnitsController::Add(registry->BotUnits, u.unit);
        }
        return u;
    }
};

class OfflineMatch : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(std::getenv("MATCH_LOG") != nullptr);
        StartUp();
        eng.AddSystem<engine::NavigationSystem>();
        engine::PhysicsWorld::Of(eng);
        calls.Install(eng);
    }
    void TearDown() override {
        content::ResetTuning();
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }

    void LoadMatch() {
        eng.LoadScene("MainLevelMap");
        // The recorder stands in for the scene's sound manager, which took the volume calls.
        calls.Install(eng);
        scene = MatchScene::Find();
        actions = engine::GameObject::Create("FrameActions")->AddComponent<FrameActions>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng.Step(kDt);
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }
    // Steps until `done` holds, at most `seconds` of real time; the real time it held at.
    double StepUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt) && !done(); ++i) Step();
        return eng.time().realtime;
    }
    // Runs `action` in the next frame's update.
    void InFrame(std::function<void()> action) {
        actions->pending.push_back(std::move(action));
        Step();
    }
    void Kill(const Unit& victim, UnitBase* killer) {
        InFrame(
            [&] { victim.health->ApplyDamage(victim.unit->transform().position(), 10000.0f, true, killer, false); });
    }

    // The end screens save the player's after-match record.
    TempSettingsFolder settings{"matchflow"};
    engine::Engine eng;
    UpwardCalls calls;
    MatchScene scene;
    FrameActions* actions = nullptr;
};

}  // namespace matchtest
