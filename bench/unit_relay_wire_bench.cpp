// Bytes on the wire of unit replication over the ENet relay on loopback: ENet's own counters of
// one client plus 28 B of IP and UDP header per datagram, per second of play at 60 frames a
// second in real time (acknowledgements and pings depend on it).
//   PlainClient: two players side by side; client 1 moves and aims (both sticks turning),
//                client 0 stands; client 1's upload and download.
//   MatchOwner:  client 0 moves its own player and owns 19 bots walking near client 1's
//                player; client 0's upload and download.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "backend/relay/RelayLog.h"
#include "backend/relay/RelayServerMain.h"
#include "engine/math/Mathf.h"
#include "tests/units/replication/ReplicationScene.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr double kIpUdpBytes = 28.0;
constexpr float kSeconds = 10.0f;

struct Walker {
    engine::Ref<UnitBase> unit;
    Vector3 a, b;
    bool toB = true;
};

// The relay server on its own thread for the bench's lifetime.
class LoopbackRelay {
public:
    LoopbackRelay() {
        backend::SetRelayLogSink([](backend::RelayLogLevel, std::string_view) {});
        std::promise<std::uint16_t> listening;
        auto port = listening.get_future();
        // Capturing the local promise by reference works because the constructor waits in
        // port.get() until a value is set.
        _thread = std::jthread([this, &listening](std::stop_token stop) {
            backend::RelayServerOptions options;
            options.Port = 0;
            options.Stop = stop;
            options.OnListening = [&listening](std::uint16_t p) { listening.set_value(p); };
            // Port 0 stands for a failed start: it releases the waiting constructor, and
            // RelayWireBytes then reports the error.
            if (backend::RunRelayServer(server, options) != 0) listening.set_value(0);
        });
        Port = port.get();
    }
    ~LoopbackRelay() {
        // The thread uses server and the log sink, so it has to end before either of them goes
        // away.
        _thread.request_stop();
        _thread.join();
        backend::SetRelayLogSink({});
    }
    backend::RelayServer server;
    std::uint16_t Port = 0;

private:
    std::jthread _thread;
};

void RelayWireBytes(benchmark::State& state) {
    const bool owner = state.range(0) == 1;
    const int measured = owner ? 0 : 1;
    backend::RelayWireStats before{}, after{};
    double framesPerSecond = 0.0;
    for (auto _ : state) {
        // Declared before match, which is given a pointer to its server, so match is destroyed
        // first.
        LoopbackRelay relay;
        unitrep::Match match(2, &relay.server, relay.Port);
        if (!relay.Port || !match.ok) {
            state.SkipWithError("the relay match did not start");
            return;
        }
        const unitrep::Spawned mover =
            match.Spawn(measured, unitrep::kCharacterPath, Vector3(0.0f, 0.0f, 0.0f), UnitOwner::Player);
        match.Spawn(1 - measured, unitrep::kCharacterPath, Vector3(3.0f, 0.0f, 0.0f), UnitOwner::Player);
        std::vector<Walker> walkers;
        // In the plain case owner is false and no bot spawns. Otherwise the bots are spread evenly
        // on a circle of radius 6 around the other player, each walking a 6-unit stretch along the
        // tangent: for i = 0 the centre is (9, 0, 0) and the ends lie at z = -3 and z = 3.
        for (int i = 0; owner && i < 19; ++i) {
            const float angle = static_cast<float>(i) * (360.0f / 19.0f) * engine::Mathf::Deg2Rad;
            const Vector3 centre(3.0f + 6.0f * std::cos(angle), 0.0f, 6.0f * std::sin(angle));
            const Vector3 along(-std::sin(angle) * 3.0f, 0.0f, std::cos(angle) * 3.0f);
            unitrep::Spawned bot = match.Spawn(0, unitrep::kBotPath, centre - along, UnitOwner::Bot);
            walkers.push_back(Walker{bot[0], centre - along, centre + along});
        }
        if (!mover[0]) {
            state.SkipWithError("the measured client's unit did not spawn");
            return;
        }
        // Kept outside play, so the sticks turn on without a jump from the warm-up into the
        // measured part.
        float angle = 0.0f;
        const auto period = std::chrono::microseconds(16667);
        auto next = std::chrono::steady_clock::now();
        auto play = [&](float seconds) {
            for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
                angle += 90.0f * unitrep::kFrame;
                const float r = angle * engine::Mathf::Deg2Rad;
                match[measured].moveStick->Axis = Vector2(std::cos(r), std::sin(r)) * 0.8f;
                // A quarter turn ahead of the move stick: at r = 0 the move axis is (0.8, 0) and
                // the aim axis (0, 0.6).
                match[measured].aimStick->Axis = Vector2(-std::sin(r), std::cos(r)) * 0.6f;
                match[0].In([&] {
                    for (Walker& w : walkers) {
                        UnitBase* u = w.unit.Get();
                        if (!u || !u->Agent() || !u->Agent()->isOnNavMesh()) continue;
                        // On arrival, or while it has no path, the bot is sent to the end that toB
                        // selects and the flag flips. It spawns at a, so b comes first.
                        if (!u->Agent()->hasPath() || u->Agent()->remainingDistance() < 0.5f) {
                            u->Agent()->SetDestination(w.toB ? w.b : w.a);
                            w.toB = !w.toB;
                        }
                    }
                    return 0;
                });
                match.Step();
                // Advanced from the previous deadline and not from the current time, so a late
                // frame is followed by a shorter sleep and the average rate holds.
                next += period;
                std::this_thread::sleep_until(next);
            }
        };
        // Two seconds of play let the spawning traffic and the first paths go by before the tap is
        // cleared and the counters are read.
        play(2.0f);
        match.tap.Clear();
        auto& client = match[measured].manager->NetworkStream()->Client();
        before = client.WireStats();
        play(kSeconds);
        after = client.WireStats();
        // Counts what the other client received from the measured one; sender numbers start at 1
        // while client indices start at 0, hence the + 1.
        framesPerSecond = static_cast<double>(match.tap.Count([&](const unitrep::TappedPacket& p) {
                              return p.receiver == 1 - measured && p.sender == measured + 1;
                          })) /
                          kSeconds;
    }
    // The counters include the warm-up, so the difference is what matters. 30000 bytes in 600
    // datagrams make 30000 + 16800 = 46800, or 4680 B per second over the ten seconds.
    const double up = static_cast<double>(after.SentBytes - before.SentBytes) +
                      kIpUdpBytes * static_cast<double>(after.SentDatagrams - before.SentDatagrams);
    const double down = static_cast<double>(after.ReceivedBytes - before.ReceivedBytes) +
                        kIpUdpBytes * static_cast<double>(after.ReceivedDatagrams - before.ReceivedDatagrams);
    state.counters["up_B_per_s"] = up / kSeconds;
    state.counters["down_B_per_s"] = down / kSeconds;
    state.counters["up_datagrams_per_s"] = static_cast<double>(after.SentDatagrams - before.SentDatagrams) / kSeconds;
    state.counters["down_datagrams_per_s"] =
        static_cast<double>(after.ReceivedDatagrams - before.ReceivedDatagrams) / kSeconds;
    state.counters["frames_per_s"] = framesPerSecond;
}

}  // namespace

BENCHMARK(RelayWireBytes)->ArgName("owner")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
