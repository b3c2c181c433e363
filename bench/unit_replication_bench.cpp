// Relay traffic of unit replication: one client owns 20 units, 10 of them within 15 m of the
// other client's player and 10 far away; the bytes and packets the relay delivers from that
// client over 10 s of play, counted per second. The share of units that keep walking is the
// benchmark's argument (100: all of them, 0: all stand still).
#include <benchmark/benchmark.h>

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

void UnitReplicationTraffic(benchmark::State& state) {
    const int walkingPercent = static_cast<int>(state.range(0));
    double bytesPerSecond = 0.0, packetsPerSecond = 0.0, nearBytes = 0.0, farBytes = 0.0;
    for (auto _ : state) {
        unitrep::Match match(2);
        if (!match.ok) {
            state.SkipWithError("the relay match did not start");
            return;
        }
        match.Spawn(1, unitrep::kCharacterPath, Vector3::zero, UnitOwner::Player);
        std::vector<Walker> walkers;
        std::vector<int> nearOps, farOps;
        for (int i = 0; i < 20; ++i) {
            const bool near = i < 10;
            const float angle = (i % 10) * 36.0f * engine::Mathf::Deg2Rad;
            const float radius = near ? 5.0f : 40.0f;
            const Vector3 centre(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
            const Vector3 along(-std::sin(angle) * 4.0f, 0.0f, std::cos(angle) * 4.0f);
            unitrep::Spawned bot = match.Spawn(0, unitrep::kBotPath, centre - along, UnitOwner::Bot);
            Walker w{bot[0], centre - along, centre + along};
            w.walks = (i % 10) * 10 < walkingPercent;
            walkers.push_back(w);
            if (UnitBase* u = bot[0])
                for (NetworkBehaviour* b : u->transform().root().gameObject().GetComponentsInChildren<NetworkBehaviour>(true))
                    (near ? nearOps : farOps).push_back(b->InstanceId());
        }
        auto play = [&](float seconds) {
            for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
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

}  // namespace

BENCHMARK(UnitReplicationTraffic)->Arg(100)->Arg(50)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
