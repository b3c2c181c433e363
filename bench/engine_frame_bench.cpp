// Cost of one engine frame with 2 000 objects of three components each, with 5 % of the
// objects destroyed and replaced every frame; and the memory and the heap allocations an
// object with its components costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"

namespace {

// Counts heap bytes and allocation calls so the per-object figures are measured, not estimated.
std::size_t g_liveBytes = 0;
std::size_t g_allocations = 0;

struct Mover : engine::Component {
    engine::Vector3 velocity{1, 0, 0.5f};
    void Update() override {
        auto& t = transform();
        t.SetLocalPosition(t.localPosition() + velocity * 0.016f);
    }
};
struct Spinner : engine::Component {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};
struct Counter : engine::Component {
    int frames = 0;
    void LateUpdate() override { ++frames; }
};

engine::GameObject* MakeObject(int i) {
    auto* go = engine::GameObject::Create("obj" + std::to_string(i));
    go->AddComponent<Mover>();
    go->AddComponent<Spinner>();
    go->AddComponent<Counter>();
    return go;
}

// Destroys and replaces 5 % of the objects each frame from its Update, as game code would.
struct Churner : engine::Component {
    std::vector<engine::Ref<engine::GameObject>> live;
    int next = 0;
    std::size_t cursor = 0;
    void Update() override {
        const std::size_t churn = live.size() / 20;
        for (std::size_t k = 0; k < churn; ++k) {
            cursor = (cursor + 7) % live.size();
            engine::Object::Destroy(live[cursor].Get());
            live[cursor] = MakeObject(next++);
        }
    }
};

void BM_FrameWithChurn(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    const int objects = static_cast<int>(state.range(0));
    engine::Engine engine;
    auto* churner = engine::GameObject::Create("churner")->AddComponent<Churner>();
    for (int i = 0; i < objects; ++i) churner->live.emplace_back(MakeObject(i));
    churner->next = objects;
    engine.Step(1.0f / 60.0f);
    const std::size_t allocationsBefore = g_allocations;
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(engine.objectCount());
    // Per object made by the churn (each with its three components).
    const double made = static_cast<double>(churner->next - objects);
    state.counters["allocs_per_object_made"] =
        made > 0 ? static_cast<double>(g_allocations - allocationsBefore) / made : 0.0;
}
BENCHMARK(BM_FrameWithChurn)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_MemoryPerObject(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    double perObject = 0;
    double allocationsPerObject = 0;
    for (auto _ : state) {
        engine::Engine engine;
        const std::size_t before = g_liveBytes;
        const std::size_t allocationsBefore = g_allocations;
        for (int i = 0; i < 2000; ++i) MakeObject(i);
        perObject = static_cast<double>(g_liveBytes - before) / 2000.0;
        allocationsPerObject = static_cast<double>(g_allocations - allocationsBefore) / 2000.0;
    }
    state.counters["bytes_per_object"] = perObject;
    state.counters["allocs_per_object"] = allocationsPerObject;
}
BENCHMARK(BM_MemoryPerObject)->Iterations(3);

}  // namespace

// Heap accounting: a size header in front of each block. GCC flags free() inside a
// replaced operator delete as a mismatch; here it is the matching release of malloc().
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    auto* p = static_cast<std::size_t*>(std::malloc(n + sizeof(std::max_align_t)));
    if (!p) throw std::bad_alloc();
    *p = n;
    g_liveBytes += n;
    ++g_allocations;
    return reinterpret_cast<char*>(p) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    auto* base = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    g_liveBytes -= *base;
    std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

BENCHMARK_MAIN();
