// Cost of one frame of a fight: 20 bots in a ring, each firing an automatic rifle at the bot
// across from it, with projectiles in flight, hits, damage and damage numbers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/combat/BenchRifle.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/GameControllers.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/combat/Projectile.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/CharacterUnit.h"
#include "units/registry/UnitsController.h"

using namespace engine;
using namespace Modules::Core;

namespace {

// The engine is the first member, so it exists before the constructor body creates objects, and it
// is destroyed last. The damage handlers hold a pointer to this object, so it stays where it was
// built.
struct Fight {
    static constexpr int kUnits = 20;
    static constexpr float kRing = 4.0f;

    Engine engine;
    bench::BenchRifle weapons;
    std::vector<HealthUnitController*> healths;
    int hits = 0;

    Fight() {
        Log::SetStderrEnabled(false);
        // The returned world is not used: the call is made for its effect on the engine, before
        // the first collider is added.
        PhysicsWorld::Of(engine);
        GameObject* hubObject = GameObject::Create("GameControllers");
        auto* hub = hubObject->AddComponent<GameControllers>();
        auto* registry = hubObject->AddComponent<UnitsController>();
        // Linked before the first bot is built, so the registry can already be reached through the
        // hub while units are being set up.
        hub->UnitsController = registry;
        std::vector<UnitBase*> units;
        for (int i = 0; i < kUnits; ++i) {
            // Bots stand 18 degrees apart: number 5 is at 90 degrees, at about (0, 0, 4).
            // Neighbours are about 1.25 apart, which leaves room between capsules 0.8 wide, and
            // opposite bots are 8 apart, inside the rifle's range of 10.
            const float a = 2.0f * Mathf::PI * static_cast<float>(i) / kUnits;
            const Vector3 at(kRing * std::cos(a), 0.0f, kRing * std::sin(a));
            BuildObject("Bot" + std::to_string(i), [&](GameObject& root) {
                root.transform().SetPosition(at);
                GameObject* body = GameObject::Create("Bot" + std::to_string(i));
                body->transform().SetParent(&root.transform(), false);
                body->AddComponent<CapsuleCollider>(0.4f, 1.8f, 1, Vector3(0, 0.9f, 0));
                auto* health = body->AddComponent<HealthUnitController>();
                health->SetMaxHealth(1e6f);  // nobody dies: the fight goes on
                health->DamageText = &weapons.numberTemplate;
                // Counts hits for the whole fight, whoever is struck. The frame benchmark takes
                // differences of this number.
                health->OnHealthDamage.Subscribe([this](const Vector3&) { ++hits; });
                healths.push_back(health);
                auto* unit = body->AddComponent<CharacterUnit>();
                unit->SetIsPlayer(UnitOwner::Bot);
                unit->PlayerName = "Bot" + std::to_string(i);
                GameObject* point = GameObject::Create("ModulePoint");
                point->transform().SetParent(&body->transform(), false);
                point->transform().SetLocalPosition(Vector3(0, 1, 0));
                auto* slot = body->AddComponent<ModuleController>();
                slot->Unit = unit;
                slot->SpawnPoint = point;
                slot->ModuleParent = point;
                // The slot gets the same config object that the template's builder attaches to the
                // module, so both see one set of values.
                slot->ModulesToSpawn = {ModuleTemplate{&weapons.rifleTemplate, weapons.rifle}};
                unit->ModuleController = slot;
                units.push_back(unit);
            });
            // The builder above has just pushed this unit, so the last element is the bot made in
            // this pass.
            UnitsController::Add(registry->EnemyUnits, units.back());
        }
        // A second pass, since a bot may aim at one with a higher index: bot 0 needs bot 10, which
        // does not exist until the first pass has got that far.
        for (int i = 0; i < kUnits; ++i) {
            auto* slot =
                dynamic_cast<ModuleController*>(units[static_cast<std::size_t>(i)]->ModuleController.component());
            // The rifle has to be spawned first, because the aim below is set on the active
            // module.
            slot->SpawnModule(ObjectType::Rifle);
            // Aim at the bot across the ring, at chest height.
            const UnitBase* target = units[static_cast<std::size_t>((i + kUnits / 2) % kUnits)];
            // Half the ring further on, wrapped: bot 15 aims at bot 5. The height of 1 matches
            // that of the module points, so the line of fire is level. This is a point computed
            // once, so the aim does not follow a target that moves.
            slot->ActiveModule->SetTargeted(target->transform().position() + Vector3(0, 1, 0));
        }
    }
};

// Building the fight and the 150 warm-up steps, 3 s of game time, happen before the timed loop and
// do not count in the result.
void BM_FightFrame(benchmark::State& state) {
    Fight fight;
    // Fill the projectile pools before measuring.
    for (int i = 0; i < 150; ++i) fight.engine.Step(0.02f);
    // Hits of the warm-up are subtracted later, so the counter is the mean over the measured
    // frames alone.
    const int hitsBefore = fight.hits;
    for (auto _ : state) fight.engine.Step(0.02f);
    state.counters["hits_per_frame"] =
        benchmark::Counter(static_cast<double>(fight.hits - hitsBefore) / static_cast<double>(state.iterations()));
    // A snapshot after the last frame, not a mean.
    state.counters["objects"] = static_cast<double>(fight.engine.objectCount());
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
