// Navigation costs: bake, path queries and a 20-agent step on the fixture level, and the bake
// of an island-sized floor.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationSystem.h"
#include "tests/engine/navigation/NavFixture.h"

using namespace engine;

namespace {

// Draws points in a square around the origin and keeps those that snap to the mesh within 2 m, so
// each returned position is a sampled one. Misses are drawn again until the count is reached,
// which requires a mesh with surface near the square. The same seed on the same mesh repeats the
// points.
std::vector<Vector3> PointsOnMesh(const NavMeshData& mesh, int count, float half, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-half, half);
    std::vector<Vector3> points;
    while (static_cast<int>(points.size()) < count) {
        NavMeshHit hit;
        if (mesh.SamplePosition({u(rng), 0.0f, u(rng)}, hit, 2.0f, NavMesh::AllAreas)) points.push_back(hit.position);
    }
    return points;
}

// A floor of 400 by 400 with 300 boxes. The fixed seed, and the left-to-right evaluation that
// braces guarantee, repeat the layout on each call. Centres stay within 190 and sides below 6, so
// no box reaches past the floor's edge at 200.
NavMeshGeometry IslandSizedFloor() {
    NavMeshGeometry g;
    g.AddQuad(-200.0f, -200.0f, 200.0f, 200.0f, 0.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-190.0f, 190.0f), size(1.0f, 6.0f);
    for (int i = 0; i < 300; ++i) g.AddBox({pos(rng), 1.0f, pos(rng)}, {size(rng), 2.0f, size(rng)});
    return g;
}

void BM_BakeFixture(benchmark::State& state) {
    const NavMeshGeometry g = navtest::FixtureGeometry();
    for (auto _ : state) {
        // A new mesh each time, so no bake starts from the data of the one before. The geometry is
        // built once, outside the timing.
        NavMeshData mesh;
        benchmark::DoNotOptimize(mesh.Bake(g, NavMeshBuildSettings{}));
    }
}
BENCHMARK(BM_BakeFixture)->Unit(benchmark::kMillisecond);

void BM_BakeIslandSizedFloor(benchmark::State& state) {
    const NavMeshGeometry g = IslandSizedFloor();
    for (auto _ : state) {
        NavMeshData mesh;
        benchmark::DoNotOptimize(mesh.Bake(g, NavMeshBuildSettings{}));
    }
}
BENCHMARK(BM_BakeIslandSizedFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bakes once, untimed, then cycles through 256 fixed pairs of start and end. The two seeds differ
// so that the starts and ends do not coincide.
void PathQueries(benchmark::State& state, const NavMeshGeometry& g, float half) {
    NavMeshData mesh;
    // Leaves before any points are drawn, as the sampling below needs a baked mesh.
    if (!mesh.Bake(g, NavMeshBuildSettings{})) {
        state.SkipWithError("bake failed");
        return;
    }
    const auto a = PointsOnMesh(mesh, 256, half, 1);
    const auto b = PointsOnMesh(mesh, 256, half, 2);
    // One path object receives the result of each query, so its construction is not part of the
    // timing.
    NavMeshPath path;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.CalculatePath(a[i & 255], b[i & 255], NavMesh::AllAreas, path));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PathQueryFixture(benchmark::State& state) { PathQueries(state, navtest::FixtureGeometry(), 10.0f); }
BENCHMARK(BM_PathQueryFixture);

// The half size of 190 keeps the drawn points 10 inside the floor's edge.
void BM_PathQueryIslandSizedFloor(benchmark::State& state) { PathQueries(state, IslandSizedFloor(), 190.0f); }
BENCHMARK(BM_PathQueryIslandSizedFloor);

void BM_SamplePosition2m(benchmark::State& state) {
    NavMeshData mesh;
    mesh.Bake(navtest::FixtureGeometry(), NavMeshBuildSettings{});
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    std::vector<Vector3> points;
    // Raw points, not filtered by the mesh, so queries that find nothing are timed with the rest.
    for (int i = 0; i < 256; ++i) points.emplace_back(u(rng), 0.5f, u(rng));
    NavMeshHit hit;
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(mesh.SamplePosition(points[i++ & 255], hit, 2.0f, NavMesh::AllAreas));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SamplePosition2m);

// One navigation step of 20 agents walking back and forth through the gap.
void BM_TwentyAgentsStep(benchmark::State& state) {
    Engine engine;
    auto* nav = engine.AddSystem<NavigationSystem>();
    GameObject::Create("Level")->AddComponent<NavMeshSource>()->SetMesh(navtest::FixtureGeometry());
    // The source has to have its geometry before the scene is baked, and the starts below are
    // sampled from the baked mesh.
    nav->BakeScene(engine.activeScene());
    const auto starts = PointsOnMesh(nav->mesh(), 20, 9.0f, 4);
    std::vector<NavMeshAgent*> agents;
    for (const Vector3& p : starts) {
        GameObject* o = GameObject::Create("Agent");
        o->transform().SetPosition(p);
        auto* agent = o->AddComponent<NavMeshAgent>();
        // The agents keep their simulated position to themselves and leave the transforms alone,
        // which is why the loop below reads nextPosition.
        agent->SetUpdatePosition(false);
        // Sends each agent to the other side: one starting at z = -3 heads north.
        agent->SetDestination(p.z < 0.0f ? navtest::kNorth : navtest::kSouth);
        agents.push_back(agent);
    }
    for (auto _ : state) {
        // Steps the navigation system directly, so the rest of an engine frame is not measured.
        nav->Step(0.02f);
        // An agent within 0.1 of its goal is sent back, so the load does not fade as agents
        // arrive. This check is inside the timing.
        for (NavMeshAgent* a : agents)
            if (a->remainingDistance() < 0.1f)
                a->SetDestination(a->nextPosition().z < 0.0f ? navtest::kNorth : navtest::kSouth);
    }
}
BENCHMARK(BM_TwentyAgentsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
