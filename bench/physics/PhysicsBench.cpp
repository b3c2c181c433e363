// Cost of one physics step and of ray casts in a mid-sized scene:
// 400 static boxes, 50 dynamic spheres, 200 kinematic sensors each inside a static trigger.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

struct Counter : Component {
    int n = 0;
    void OnTriggerStay(Collider&) override { ++n; }
    void OnCollisionStay(const Collision&) override { ++n; }
};

struct Scene {
    // Must stay ahead of world: members are initialised in declaration order, and the initialiser
    // of world calls engine.AddSystem. Both exist before the constructor body creates objects.
    Engine engine;
    PhysicsWorld* world = engine.AddSystem<PhysicsWorld>();
    std::vector<Rigidbody*> sensors;

    Scene() {
        // 400 static colliders: a 20 x 20 floor of tiles, some of them raised as walls.
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                GameObject* tile = GameObject::Create("tile");
                // Places the walls without a random source, so each run builds the same scene. For
                // i = 1, j = 5 the sum is 22, a multiple of 11, so that tile is a wall; j = 4
                // gives 19 and a floor tile.
                const bool wall = (i * 7 + j * 3) % 11 == 0;
                tile->transform().SetPosition(Vector3(i * 4.0f - 40, wall ? 1.0f : -0.5f, j * 4.0f - 40));
                tile->AddComponent<BoxCollider>(wall ? Vector3(1, 3, 1) : Vector3(4, 1, 4));
            }
        // 50 dynamic bodies.
        for (int k = 0; k < 50; ++k) {
            GameObject* ball = GameObject::Create("ball");
            // Ten balls to a row, with k / 10 as integer division: k = 23 is column 3 of row 2, at
            // x = -12, y = 3, z = -8.
            ball->transform().SetPosition(Vector3((k % 10) * 6.0f - 30, 1.0f + (k / 10), (k / 10) * 6.0f - 20));
            ball->AddComponent<SphereCollider>(0.5f);
            ball->AddComponent<Rigidbody>()->SetVelocity(Vector3(1, 0, 0.5f));
            ball->AddComponent<Counter>();
        }
        // 200 trigger pairs.
        for (int k = 0; k < 200; ++k) {
            const Vector3 at((k % 20) * 4.0f - 38, 2.5f, (k / 20) * 8.0f - 38);
            GameObject* zone = GameObject::Create("zone");
            zone->transform().SetPosition(at);
            zone->AddComponent<BoxCollider>(Vector3(2, 2, 2))->SetIsTrigger(true);
            zone->AddComponent<Counter>();
            GameObject* sensor = GameObject::Create("sensor");
            sensor->transform().SetPosition(at);
            sensor->AddComponent<SphereCollider>(0.3f);
            auto* rb = sensor->AddComponent<Rigidbody>();
            rb->SetIsKinematic(true);
            sensors.push_back(rb);
        }
        // Ten steps run before any timing, so the cost of first creating the overlaps stays out of
        // the measurement.
        for (int i = 0; i < 10; ++i) Step(i);
    }

    void Step(int frame) {
        // Sensors wiggle inside their zones, so they are synced every step.
        const float dx = 0.2f * std::sin(frame * 0.1f);
        for (Rigidbody* rb : sensors) {
            Vector3 p = rb->transform().position();
            // Recovers the zone's x from the moved position, so offsets do not add up over the
            // frames. Zone x values are even and dx is at most 0.2: -17.8 / 2 rounds to -9, which
            // gives -18 again.
            p.x = std::round(p.x / 2.0f) * 2.0f + dx;
            rb->transform().SetPosition(p);
        }
        world->OnPhysicsStep(0.02f);
        world->OnAfterPhysicsStep();
    }
};

void BM_FixedStep(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) scene.Step(frame++);
    state.counters["pairs"] = static_cast<double>(scene.world->contactPairCount());
    state.counters["colliders"] = static_cast<double>(scene.world->colliderCount());
    state.counters["bodies"] = static_cast<double>(scene.world->bodyCount());
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

void BM_TenThousandRaycasts(benchmark::State& state) {
    // The casts go through the static Physics::Raycast, which takes no scene; this object still
    // has to stay alive for its colliders to be there.
    Scene scene;
    // Built ahead of the timed loop, so the trigonometry is not measured with the casts.
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < 10000; ++i) {
        const float a = i * 0.61803f * 6.2831853f;
        const Vector3 origin(std::fmod(i * 7.3f, 80.0f) - 40, 1.0f + std::fmod(i * 0.37f, 3.0f),
                             std::fmod(i * 3.1f, 80.0f) - 40);
        rays.emplace_back(origin, Vector3(std::cos(a), -0.2f, std::sin(a)));
    }
    int hits = 0;
    for (auto _ : state) {
        // Reset per pass, so the counter reports the hits of one pass over the 10000 rays.
        hits = 0;
        for (const auto& r : rays) {
            RaycastHit hit;
            if (Physics::Raycast(r.first, r.second, hit, 30.0f)) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_TenThousandRaycasts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
