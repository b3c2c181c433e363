// Cost of one frame of 19 bots deciding on the content's island with an idle player near its
// shore: the content's match scene (its zone, loot, props and grass), its spawner and its bot
// template, on the engine modules the game's headless run installs. The bots start on a spiral
// over the island, so those within 30 m of the player run the full brain (sensing, sorting,
// aiming, firing at each other and at the player) and the others their simplified bot (switch
// scan, roaming, dice rolls); as they roam the zone the mix changes, and the counter
// "simplified" is its mean over the measured frames. Nobody dies, so the fight goes on. The same
// scene with the brains switched off gives the frame without the full brains' decisions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/EngineSetup.h"
#include "bots/AIBrain.h"
#include "bots/AISimple.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/GameControllers.h"
#include "match/RTPacketParsers.h"
#include "match/SpawnManager.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 64.0f;

struct Island {
    static constexpr int kBots = 19;

    Engine engine;
    std::vector<AIBrain*> brains;
    std::vector<GameObject*> simples;

    static void Immortal(UnitBase& unit) {
        auto* health = dynamic_cast<HealthUnitController*>(unit.Health());
        health->SetMaxHealth(1e6f);
        health->SetCurrentHealth(1e6f);
    }

    explicit Island(bool deciding) {
        Log::SetStderrEnabled(false);
        content::RegisterAll();
        RTPacketParsers::PostAwake();
        content::CurrentTuning().BotsTurnOn = false;
        content::CurrentTuning().PlayerLands = false;
        Application::SetHeadless(true);
        app::InstallEngineModules(engine, true);  // as the game's headless run
        engine.LoadScene("MainLevelMap");
        GameControllers* hub = GameControllers::Instance();
        SpawnManager* spawner = hub->SpawnManager.Get();
        const Vector3 player(-36.0f, 0.0f, 3.0f);
        Immortal(*spawner->SpawnPlayerUnit(player)->GetComponentInChildren<UnitBase>(true));
        for (int i = 0; i < kBots; ++i) {
            const float a = 2.4f * static_cast<float>(i);
            const float r = 4.0f + 40.0f * static_cast<float>(i) / (kBots - 1);
            GameObject* root = spawner->SpawnBotUnit(Vector3(r * std::cos(a), 0.0f, r * std::sin(a)));
            auto* unit = root->GetComponentInChildren<UnitBase>(true);
            Immortal(*unit);
            dynamic_cast<Modules::Core::ModuleController*>(unit->ModuleController.component())
                ->SpawnModule(ObjectType::Rifle);
            AIBrain* brain = root->GetComponentInChildren<AIBrain>(true);
            brain->TurnOn = deciding;
            brains.push_back(brain);
            simples.push_back(&root->GetComponentInChildren<AISimple>(true)->gameObject());
        }
    }

    int SimplifiedCount() const {
        int n = 0;
        for (GameObject* s : simples) n += s->activeSelf() ? 1 : 0;
        return n;
    }
};

void Run(benchmark::State& state, bool deciding) {
    Island island(deciding);
    for (int i = 0; i < 200; ++i) island.engine.Step(kDt);  // the switch settles, tasks and pools fill
    double simplified = 0.0;
    for (auto _ : state) {
        island.engine.Step(kDt);
        simplified += island.SimplifiedCount();
    }
    state.counters["simplified"] = simplified / static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(island.engine.objectCount());
}

void BM_NineteenBotsDeciding(benchmark::State& state) { Run(state, true); }
void BM_NineteenBotsBrainsOff(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_NineteenBotsDeciding)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NineteenBotsBrainsOff)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
