// Unit replication: one client owns 20 units, 10 of them within 15 m of the other client's
// player and 10 far away. UnitReplicationTraffic: the bytes and packets the relay delivers
// from that client over 10 s of play, counted per second; the share of units that keep walking
// is its argument (100: all of them, 0: all stand still). ClientReplicationStep: the cost of
// one frame of each client while every unit walks (the time shown is the client holding the
// copies; the owner's is a counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/math/Mathf.h"
#include "tests/units/replication/ReplicationScene.h"

namespace {

using engine::Vector3;

struct Walker {
    engine::Ref<UnitBase> unit;
    Vector3 a, b;
    bool toB = true;
    bool walks = false;
};

// The 20 units on client 0 and the player on client 1; the operation codes of the near and
// the far units' networked components.
struct Scene {
    std::vector<Walker> walkers;
    std::vector<int> nearOps, farOps;
};

Scene Populate(unitrep::Match& match, int walkingPercent) {
    Scene scene;
    match.Spawn(1, unitrep::kCharacterPath, Vector3::zero, UnitOwner::Player);
    for (int i = 0; i < 20; ++i) {
        const bool near = i < 10;
        const float angle = (i % 10) * 36.0f * engine::Mathf::Deg2Rad;
        const float radius = near ? 5.0f : 40.0f;
        const Vector3 centre(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
        const Vector3 along(-std::sin(angle) * 4.0f, 0.0f, std::cos(angle) * 4.0f);
        unitrep::Spawned bot = match.Spawn(0, unitrep::kBotPath, centre - along, UnitOwner::Bot);
        Walker w{bot[0], centre - along, centre + along};
        w.walks = (i % 10) * 10 < walkingPercent;
        scene.walkers.push_back(w);
        if (UnitBase* u = bot[0])
            for (NetworkBehaviour* b :
                 u->transform().root().gameObject().GetComponentsInChildren<NetworkBehaviour>(true))
                (near ? scene.nearOps : scene.farOps).push_back(b->InstanceId());
    }
    return scene;
}

// Sends each walking unit to the other end of its stretch once it gets there.
void Drive(unitrep::Match& match, std::vector<Walker>& walkers) {
    match[0].In([&] {
        for (Walker& w : walkers) {
            UnitBase* u = w.unit.Get();
            if (!u || !w.walks || !u->Agent() || !u->Agent()->isOnNavMesh()) continue;
            if (!u->Agent()->hasPath() || u->Agent()->remainingDistance() < 0.5f) {
                u->Agent()->SetDestination(w.toB ? w.b : w.a);
                w.toB = !w.toB;
            }
        }
        return 0;
    });
}

void UnitReplicationTraffic(benchmark::State& state) {
    const int walkingPercent = static_cast<int>(state.range(0));
    double bytesPerSecond = 0.0, packetsPerSecond = 0.0, nearBytes = 0.0, farBytes = 0.0;
    for (auto _ : state) {
        unitrep::Match match(2);
        if (!match.ok) {
            state.SkipWithError("the relay match did not start");
            return;
        }
        Scene scene = Populate(match, walkingPercent);
        std::vector<Walker>& walkers = scene.walkers;
        const std::vector<int>& nearOps = scene.nearOps;
        const std::vector<int>& farOps = scene.farOps;
        auto play = [&](float seconds) {
            for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
                Drive(match, walkers);
                match.Step();
            }
        };
        play(2.0f);
        match.tap.Clear();
        play(10.0f);
        auto from = [&](const std::vector<int>& ops) {
            return [&ops](const unitrep::TappedPacket& p) {
                return p.receiver == 1 && std::find(ops.begin(), ops.end(), p.op) != ops.end();
            };
        };
        auto fromOwner = [](const unitrep::TappedPacket& p) { return p.receiver == 1 && p.sender == 1; };
        bytesPerSecond = match.tap.Bytes(fromOwner) / 10.0;
        packetsPerSecond = match.tap.Count(fromOwner) / 10.0;
        nearBytes = match.tap.Bytes(from(nearOps)) / 10.0;
        farBytes = match.tap.Bytes(from(farOps)) / 10.0;
    }
    state.counters["bytes_per_s"] = bytesPerSecond;
    state.counters["packets_per_s"] = packetsPerSecond;
    state.counters["near10_bytes_per_s"] = nearBytes;
    state.counters["far10_bytes_per_s"] = farBytes;
    state.counters["target_bytes_per_s"] = 1250;
}

void ClientReplicationStep(benchmark::State& state) {
    unitrep::Match match(2);
    if (!match.ok) {
        state.SkipWithError("the relay match did not start");
        return;
    }
    Scene scene = Populate(match, 100);
    for (int f = 0; f < 120; ++f) {
        Drive(match, scene.walkers);
        match.Step();
    }
    using Clock = std::chrono::steady_clock;
    double ownerSeconds = 0.0;
    for (auto _ : state) {
        Drive(match, scene.walkers);
        const auto t0 = Clock::now();
        match[0].engine->Step(unitrep::kFrame);
        const auto t1 = Clock::now();
        match[1].engine->Step(unitrep::kFrame);
        const auto t2 = Clock::now();
        ownerSeconds += std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["owner_us_per_frame"] =
        benchmark::Counter(ownerSeconds * 1e6 / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(ClientReplicationStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(UnitReplicationTraffic)->Arg(100)->Arg(50)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
