// Nearest search of the k-d tree against a linear scan, by number of points.
#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "foundation/KdTree.h"

namespace {
struct Marker : engine::Component {};

// Points and queries for one size. The fixed seed gives both benchmarks the same points and
// queries for the same n, so their times can be compared. The members below are constructed before
// this constructor's body runs, so the engine is there when the first object is created.
struct Scene {
    explicit Scene(int n) {
        engine::RandomSource random(7u);
        for (int i = 0; i < n; ++i) {
            auto* o = engine::GameObject::Create("m");
            o->transform().SetPosition(
                {random.Range(-500.0f, 500.0f), random.Range(-20.0f, 20.0f), random.Range(-500.0f, 500.0f)});
            markers.push_back(o->AddComponent<Marker>());
            positions.push_back(o->transform().position());
        }
        tree.AddAll(markers);
        // Queries come from the same box as the points. Their number is a power of two, so a mask
        // can wrap the index.
        for (int q = 0; q < 1024; ++q)
            queries.push_back(
                {random.Range(-500.0f, 500.0f), random.Range(-20.0f, 20.0f), random.Range(-500.0f, 500.0f)});
    }
    engine::Engine engine;
    std::vector<Marker*> markers;
    std::vector<engine::Vector3> positions;  // what the tree reads at insertion, cached the same way
    std::vector<engine::Vector3> queries;
    KdTree<Marker> tree{false};
};

void BM_KdTreeNearest(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    std::size_t q = 0;
    for (auto _ : state) {
        // The mask cycles through the queries: after 1023 comes 0 again.
        benchmark::DoNotOptimize(s.tree.FindClosest(s.queries[q++ & 1023]));
    }
    state.counters["visited"] = s.tree.AverageSearchLength();
}

void BM_BruteForceNearest(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    std::size_t q = 0;
    for (auto _ : state) {
        const engine::Vector3& p = s.queries[q++ & 1023];
        Marker* best = nullptr;
        // Starting from infinity lets the first point win. The strict comparison keeps the earlier
        // of two equally near points, and squared distances give the same order without a root.
        float bestDistance = std::numeric_limits<float>::infinity();
        // Scans the cached positions, so the time holds no transform lookups.
        for (std::size_t i = 0; i < s.positions.size(); ++i) {
            const float d = (s.positions[i] - p).sqrMagnitude();
            if (d < bestDistance) {
                bestDistance = d;
                best = s.markers[i];
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
}  // namespace

// Both benchmarks run the same sizes, so their rows pair up.
BENCHMARK(BM_KdTreeNearest)->Arg(10)->Arg(30)->Arg(100)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000);
BENCHMARK(BM_BruteForceNearest)->Arg(10)->Arg(30)->Arg(100)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000);
BENCHMARK_MAIN();
