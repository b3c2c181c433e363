// Cost of one frame of 19 bots deciding around an idle player on a 120 m island: the bots
// within 30 m run the full brain (sensing, sorting, aiming, firing at each other and at the
// player), the others their simplified bot (switch scan, dice rolls). The scene has no safe
// zone, so no bot roams across the 30 m border and the mix stays as placed (the simplified
// bots walking inward would otherwise all end at the border). The same scene with the brains
// switched off gives the frame without the full brains' decisions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/combat/BenchRifle.h"
#include "bots/AIBrain.h"
#include "bots/AISimple.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/GameControllers.h"
#include "match/Level.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/combat/Projectile.h"
#include "units/kinds/CharacterUnit.h"
#include "units/registry/UnitsController.h"

using namespace engine;
using namespace Modules::Core;

namespace {

struct Island {
    static constexpr int kBots = 19;

    Engine engine;
    bench::BenchRifle weapons;
    std::vector<AIBrain*> brains;
    std::vector<GameObject*> simples;
    UnitsController* registry = nullptr;

    UnitBase* Character(const std::string& name, const Vector3& at, UnitOwner owner, GameObject*& root) {
        UnitBase* made = nullptr;
        BuildObject(name + "Root", [&](GameObject& r) {
            root = &r;
            r.transform().SetPosition(at);
            GameObject* body = GameObject::Create(name);
            body->transform().SetParent(&r.transform(), false);
            body->AddComponent<CapsuleCollider>(0.4f, 1.8f, 1, Vector3(0, 0.9f, 0));
            auto* health = body->AddComponent<HealthUnitController>();
            health->SetMaxHealth(1e6f);  // nobody dies: the match goes on
            health->SetCurrentHealth(1e6f);
            health->DamageText = &weapons.numberTemplate;
            if (owner == UnitOwner::Bot) {
                body->AddComponent<NavMeshAgent>()->SetAcceleration(100.0f);
                body->AddComponent<Rigidbody>();
                body->AddComponent<SphereCollider>(12.0f)->SetIsTrigger(true);
                auto* brain = body->AddComponent<AIBrain>();
                brain->TurnOn = true;
                brains.push_back(brain);
            } else {
                body->AddComponent<Rigidbody>()->SetIsKinematic(true);
            }
            auto* unit = body->AddComponent<CharacterUnit>();
            unit->SetIsPlayer(owner);
            unit->PlayerName = name;
            unit->Speed = 5.0f;
            GameObject* point = GameObject::Create("ModulePoint");
            point->transform().SetParent(&body->transform(), false);
            point->transform().SetLocalPosition(Vector3(0, 1, 0));
            auto* slot = body->AddComponent<ModuleController>();
            slot->Unit = unit;
            slot->SpawnPoint = point;
            slot->ModuleParent = point;
            slot->ModulesToSpawn = {ModuleTemplate{&weapons.rifleTemplate, weapons.rifle}};
            unit->ModuleController = slot;
            if (owner == UnitOwner::Bot) brains.back()->UnitBase = unit;
            made = unit;
        });
        return made;
    }

    explicit Island(bool deciding) {
        Log::SetStderrEnabled(false);
        auto* nav = engine.AddSystem<NavigationSystem>();
        PhysicsWorld::Of(engine);
        GameObject* floor = GameObject::Create("Floor");
        floor->transform().SetPosition(Vector3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>(Vector3(120, 1, 120));
        floor->AddComponent<NavMeshSource>()->SetBox(Vector3::zero, Vector3(120, 1, 120));
        GameObject* hubObject = GameObject::Create("GameControllers");
        auto* hub = hubObject->AddComponent<GameControllers>();
        registry = hubObject->AddComponent<UnitsController>();
        hub->UnitsController = registry;
        auto* level = GameObject::Create("Level")->AddComponent<Level>();
        level->LevelHeight = GameObject::Create("LevelHeight");
        hub->Level = level;
        engine.Step(0.02f);
        nav->BakeScene(engine.activeScene());

        GameObject* playerRoot = nullptr;
        UnitBase* player = Character("Player", Vector3::zero, UnitOwner::Player, playerRoot);
        UnitsController::Add(registry->PlayerUnits, player);
        registry->SetActiveUnit(player);
        for (int i = 0; i < kBots; ++i) {
            // A spiral from 6 m to 50 m: about half the bots within 30 m of the player.
            const float a = 2.4f * static_cast<float>(i);
            const float r = 6.0f + 44.0f * static_cast<float>(i) / (kBots - 1);
            GameObject* root = nullptr;
            UnitBase* unit = Character("Bot" + std::to_string(i), Vector3(r * std::cos(a), 0, r * std::sin(a)),
                                       UnitOwner::Bot, root);
            GameObject* visual = GameObject::Create("Visual");
            visual->transform().SetParent(&root->transform(), false);
            unit->Visual = visual;
            GameObject* simple = GameObject::Create("SimpleAI");
            simple->SetActive(false);
            simple->transform().SetParent(&root->transform(), false);
            simple->AddComponent<NavMeshAgent>();
            auto* ai = simple->AddComponent<AISimple>();
            ai->UnitBase = unit;
            ai->ModuleController = dynamic_cast<ModuleController*>(unit->ModuleController.component());
            simple->AddComponent<AISimpleHealth>()->HealthUnitController =
                dynamic_cast<HealthUnitController*>(unit->Health());
            auto* logic = root->AddComponent<AIControlLogicByDistance>();
            logic->Physics = &unit->gameObject();
            logic->Visual = visual;
            logic->SimpleAI = simple;
            logic->CheckingRange = AIControlLogicByDistance::TemplateCheckingRange;
            simples.push_back(simple);
            UnitsController::Add(registry->EnemyUnits, unit);
            UnitsController::Add(registry->BotUnits, unit);
            dynamic_cast<ModuleController*>(unit->ModuleController.component())->SpawnModule(ObjectType::Rifle);
            brains.back()->TurnOn = deciding;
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
    for (int i = 0; i < 100; ++i) island.engine.Step(0.02f);  // the switch settles, tasks and pools fill
    for (auto _ : state) island.engine.Step(0.02f);
    state.counters["simplified"] = static_cast<double>(island.SimplifiedCount());
    state.counters["objects"] = static_cast<double>(island.engine.objectCount());
}

void BM_NineteenBotsDeciding(benchmark::State& state) { Run(state, true); }
void BM_NineteenBotsBrainsOff(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_NineteenBotsDeciding)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NineteenBotsBrainsOff)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
