// The offline match as `quorvex --headless` plays it: the whole match's wall time against its
// game time, the cost of its frames while the field is full (20 and more participants standing,
// projectiles in flight) and the busiest of them, and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "content/OfflineMatch.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/GameControllers.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Projectile.h"
#include "units/kinds/CharacterUnit.h"
#include "units/registry/UnitsController.h"

namespace {

using Clock = std::chrono::steady_clock;

// On Linux ru_maxrss is in kilobytes. It is the peak since the process began and does not fall, so
// a later benchmark's figure includes the peak of those run before it.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Counts the living characters in the player and enemy lists together. A missing hub or registry
// gives 0, and entries that are empty, of another unit kind or without a health component are
// passed over.
int Standing() {
    GameControllers* hub = GameControllers::Instance();
    const UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    if (!registry) return 0;
    int n = 0;
    for (const UnitsController::UnitList* list : {&registry->PlayerUnits, &registry->EnemyUnits})
        for (const auto& unit : *list)
            if (unit && dynamic_cast<const CharacterUnit*>(unit.Get()))
                if (const auto* h = unit->gameObject().GetComponent<HealthUnitController>(); h && !h->IsDead) ++n;
    return n;
}

// The argument is the match's seed. Time is reported by hand, so creating the engine and starting
// the content stay outside it.
void BM_WholeOfflineMatch(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    content::OfflineMatchResult result;
    for (auto _ : state) {
        engine::Engine eng;
        content::StartHeadless(eng);
        content::OfflineMatchOptions options;
        options.Seed = static_cast<std::uint32_t>(state.range(0));
        const auto start = Clock::now();
        result = content::PlayOfflineMatch(eng, options);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The counters describe the match of the last iteration; the registration below asks for just
    // one.
    state.counters["game_s"] = result.Duration;
    state.counters["frames"] = static_cast<double>(result.Frames);
    // A rate counter is divided by the measured time, here the manual one: 600 s of game played in
    // 20 s gives 30.
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(result.Duration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ended"] = result.Ended ? 1 : 0;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_WholeOfflineMatch)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Every frame of one match timed; reported: the frames while 20 or more stand with projectiles
// in flight (mean and 99th percentile), and the frame among them with the most projectiles.
void BM_FullFieldFrames(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    std::vector<double> full;
    double busiest = 0.0;
    // Stays at -1 if no frame qualifies, which tells that case apart in the counters.
    int busiestProjectiles = -1;
    for (auto _ : state) {
        engine::Engine eng;
        content::StartHeadless(eng);
        content::OfflineMatchOptions options;
        options.Seed = static_cast<std::uint32_t>(state.range(0));
        Clock::time_point before;
        // Both callbacks capture locals by reference, so they are valid only during this
        // iteration's match.
        options.BeforeFrame = [&](engine::Engine&) { before = Clock::now(); };
        options.AfterFrame = [&](engine::Engine&) {
            // The clock is read before the counting below, so the cost of finding units and
            // projectiles is not charged to the frame.
            const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
            if (Standing() < 20) return;
            const int projectiles =
                static_cast<int>(engine::FindObjectsOfType<Modules::Core::Projectile>(false).size());
            if (projectiles == 0) return;
            full.push_back(seconds);
            // Strictly greater, so the earliest frame wins among those with equally many
            // projectiles.
            if (projectiles > busiestProjectiles) {
                busiestProjectiles = projectiles;
                busiest = seconds;
            }
        };
        content::PlayOfflineMatch(eng, options);
        double mean = 0.0;
        for (double s : full) mean += s;
        // The reported time is the mean qualifying frame, not the match's length, and 0 when no
        // frame qualified.
        state.SetIterationTime(full.empty() ? 0.0 : mean / static_cast<double>(full.size()));
    }
    std::vector<double> sorted = full;
    std::sort(sorted.begin(), sorted.end());
    state.counters["frames"] = static_cast<double>(full.size());
    // With 200 frames this picks index 198, the second slowest; with 50 it picks 49, the slowest.
    // The index stays below the size for any non-empty list.
    state.counters["p99_ms"] = sorted.empty() ? 0.0 : 1000.0 * sorted[sorted.size() * 99 / 100];
    state.counters["busiest_ms"] = 1000.0 * busiest;
    state.counters["busiest_projectiles"] = busiestProjectiles;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_FullFieldFrames)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
