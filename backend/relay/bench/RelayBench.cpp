// Record codec cost against protobuf for a unit-position package, and relay latency and server
// CPU over ENet on loopback with 20 peers in one match and 128 peers in 16 matches, each peer
// sending 20 packages a second.

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "backend/relay/RelayClient.h"
#include "backend/relay/RelayLog.h"
#include "backend/relay/RelayServerMain.h"
#include "backend/relay/RelayWire.h"
#include "unit_position.pb.h"

namespace {

using backend::RelayRecord;
using backend::RelayVector;

// By the wire format this takes 2 bytes for the int, 13 for the x, y, z vector and 5 for the
// float, 20 in all. The loopback benchmark adds its send time in slots 4 and 5, so those indexes
// must stay free here.
RelayRecord PositionPackage() {
    RelayRecord record;
    record.SetInt(1, 3).SetVector(2, RelayVector{123.45f, 0.5f, -67.8f, {}}).SetFloat(3, 271.5f);
    return record;
}

// Carries the same five numbers as PositionPackage, so the two codecs are compared on equal
// content. A value changed in one must be changed in the other.
quorvex::bench::UnitPosition PositionMessage() {
    quorvex::bench::UnitPosition message;
    message.set_kind(3);
    message.set_x(123.45f);
    message.set_y(0.5f);
    message.set_z(-67.8f);
    message.set_heading(271.5f);
    return message;
}

void BM_RecordEncode(benchmark::State& state) {
    const RelayRecord record = PositionPackage();
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        // EncodeRecord appends, so without this the buffer would grow with each iteration.
        // Clearing keeps the capacity, which leaves the allocation out of all but the first
        // rounds.
        buffer.clear();
        backend::EncodeRecord(record, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    // The buffer still holds the last encoding here, so this is the size of one package and not a
    // sum over iterations.
    state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_RecordEncode);

void BM_RecordDecode(benchmark::State& state) {
    std::vector<std::uint8_t> buffer;
    backend::EncodeRecord(PositionPackage(), buffer);
    // Declared outside the loop, so each iteration decodes over the previous result, as a receiver
    // with a long-lived record would.
    RelayRecord record;
    for (auto _ : state) {
        backend::DecodeRecord(buffer, record);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_RecordDecode);

void BM_RecordEncodeDecode(benchmark::State& state) {
    const RelayRecord source = PositionPackage();
    std::vector<std::uint8_t> buffer;
    RelayRecord record;
    for (auto _ : state) {
        buffer.clear();
        backend::EncodeRecord(source, buffer);
        backend::DecodeRecord(buffer, record);
        benchmark::DoNotOptimize(record);
    }
    state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_RecordEncodeDecode);

void BM_ProtobufEncode(benchmark::State& state) {
    const auto message = PositionMessage();
    std::string buffer;
    for (auto _ : state) {
        buffer.clear();
        message.SerializeToString(&buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_ProtobufEncode);

void BM_ProtobufDecode(benchmark::State& state) {
    const std::string buffer = PositionMessage().SerializeAsString();
    // Reusing one message mirrors the reused record in BM_RecordDecode; ParseFromString clears it
    // before reading.
    quorvex::bench::UnitPosition message;
    for (auto _ : state) {
        message.ParseFromString(buffer);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_ProtobufDecode);

void BM_ProtobufEncodeDecode(benchmark::State& state) {
    const auto source = PositionMessage();
    std::string buffer;
    quorvex::bench::UnitPosition message;
    for (auto _ : state) {
        buffer.clear();
        source.SerializeToString(&buffer);
        message.ParseFromString(buffer);
        benchmark::DoNotOptimize(message);
    }
    state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_ProtobufEncodeDecode);

// Reads the CPU time another thread has used so far, through that thread's own clock. 2 s and
// 500000000 ns give 2.5. A failed lookup gives 0, and callers use only the difference of two
// readings.
double ThreadCpuSeconds(pthread_t thread) {
    clockid_t clock{};
    timespec ts{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &ts) != 0) {
        return 0;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The steady clock never jumps back, and senders and receivers share this process, so a time
// stamped at sending can be subtracted directly on arrival.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// range(0) peers in range(1) matches of equal size, each peer sending a position package to all
// others of its match 20 times a second.
void BM_RelayLoopback(benchmark::State& state) {
    const int kPeers = static_cast<int>(state.range(0));
    const int kMatches = static_cast<int>(state.range(1));
    // Integer division: the peer count should be a multiple of the match count, or the remainder
    // gets no token and no client. The registered arguments give 20 / 1 = 20 and 128 / 16 = 8.
    const int kPeersPerMatch = kPeers / kMatches;
    constexpr int kRateHz = 20;
    constexpr auto kDuration = std::chrono::seconds(5);

    backend::SetRelayLogSink([](backend::RelayLogLevel, std::string_view) {});
    backend::RelayServer server;
    std::vector<std::string> tokens;
    for (int m = 0; m < kMatches; ++m) {
        std::vector<std::string> matchTokens;
        for (int i = 0; i < kPeersPerMatch; ++i) {
            matchTokens.push_back(backend::GenerateAccessToken());
        }
        tokens.insert(tokens.end(), matchTokens.begin(), matchTokens.end());
        // All matches are created before the server thread starts, so this thread never touches
        // the server while it runs.
        server.CreateMatch(
            backend::RelayMatchSetup{.MatchId = "bench-" + std::to_string(m), .AccessTokens = matchTokens});
    }
    std::promise<std::uint16_t> listening;
    auto portFuture = listening.get_future();
    // The server, the promise and the tokens are declared before this thread and so outlive it. On
    // an early return the jthread destructor requests the stop and joins, which ends the run
    // through options.Stop.
    std::jthread serverThread([&](std::stop_token stop) {
        backend::RelayServerOptions options;
        options.Port = 0;
        options.Stop = stop;
        options.OnListening = [&](std::uint16_t p) { listening.set_value(p); };
        backend::RunRelayServer(server, options);
    });
    // Blocks until OnListening has delivered the port, so no client tries to connect before the
    // server listens.
    const std::uint16_t port = portFuture.get();

    std::vector<std::int64_t> latencies;
    // Room for six seconds of deliveries although sending lasts five, so that growing the vector
    // does not disturb the measurement: 20 * 19 * 20 * 6 = 45600 entries for the single match.
    latencies.reserve(static_cast<std::size_t>(kPeers * (kPeersPerMatch - 1) * kRateHz * 6));
    std::vector<std::unique_ptr<backend::RelayClient>> clients;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        auto client = std::make_unique<backend::RelayClient>();
        backend::RelayCallbacks callbacks;
        // The callback appends without a lock and so relies on running in the thread that polls
        // the clients. The vector is declared before the clients and outlives them.
        callbacks.OnPacket = [&latencies](const backend::RelayPacket& packet) {
            const auto* data = packet.Data();
            if (data == nullptr) {
                return;
            }
            const auto hi = data->GetInt(4);
            const auto lo = data->GetInt(5);
            if (hi && lo) {
                // The low half must go through uint32. For 3000000000 ns the halves are 0 and
                // -1294967296; widened with its sign, the low half would overwrite the high bits
                // with ones.
                const std::int64_t sent = (static_cast<std::int64_t>(*hi) << 32) | static_cast<std::uint32_t>(*lo);
                latencies.push_back(NowNs() - sent);
            }
        };
        client->Configure(backend::RelayConnectionRecord{"127.0.0.1", port, tokens[static_cast<std::size_t>(i)]},
                          callbacks);
        client->Connect();
        clients.push_back(std::move(client));
    }
    const auto connectDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // All clients share this thread, so each needs regular polling for its handshake to advance.
    // The loop ends as soon as all are ready, or after ten seconds.
    while (std::chrono::steady_clock::now() < connectDeadline &&
           !std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->IsReady(); })) {
        for (auto& c : clients) {
            c->Poll();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->IsReady(); })) {
        state.SkipWithError("clients did not connect");
        return;
    }

    RelayRecord record = PositionPackage();
    for (auto _ : state) {
        latencies.clear();
        const auto start = std::chrono::steady_clock::now();
        // Only the server thread's CPU time is taken; the clients' work on this thread stays out
        // of the figure.
        const double cpuStart = ThreadCpuSeconds(serverThread.native_handle());
        const auto period = std::chrono::nanoseconds(std::chrono::seconds(1)) / kRateHz;
        std::vector<std::chrono::steady_clock::time_point> next;
        for (int i = 0; i < static_cast<int>(clients.size()); ++i) {
            // Spreads the first sends evenly over one 50 ms period instead of sending in a burst.
            // With 20 peers, peer 1 starts at 2.5 ms and peer 19 at 47.5 ms.
            next.push_back(start + period * i / kPeers);
        }
        int sent = 0;
        while (std::chrono::steady_clock::now() - start < kDuration) {
            const auto now = std::chrono::steady_clock::now();
            for (int i = 0; i < static_cast<int>(clients.size()); ++i) {
                if (now >= next[static_cast<std::size_t>(i)]) {
                    // Advances from the planned time and not from now, so a late pass does not
                    // lower the rate. A peer that fell behind catches up by one package per pass.
                    next[static_cast<std::size_t>(i)] += period;
                    // Stamped right before sending, so a delay of this loop against its schedule
                    // does not count as relay latency.
                    const std::int64_t ns = NowNs();
                    record.SetInt(4, static_cast<std::int32_t>(ns >> 32)).SetInt(5, static_cast<std::int32_t>(ns));
                    clients[static_cast<std::size_t>(i)]->Send(123456, backend::DeliveryIntent::Reliable, record);
                    clients[static_cast<std::size_t>(i)]->Flush();
                    ++sent;
                }
            }
            // There is no sleep in this loop, since a pause between polls would be added to the
            // measured latencies.
            for (auto& c : clients) {
                c->Poll();
            }
        }
        // Let what is in flight arrive.
        const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < drainEnd) {
            for (auto& c : clients) {
                c->Poll();
            }
        }
        // The wall time includes the 200 ms of draining, as does the CPU time, so both cover the
        // same window of about 5.2 s.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = ThreadCpuSeconds(serverThread.native_handle()) - cpuStart;

        std::sort(latencies.begin(), latencies.end());
        // Picks the entry at floor(p * (n - 1)) of the sorted latencies and turns ns into µs. With
        // 200 entries p = 0.99 gives index 197 and p = 1.0 the last, 199. The empty check also
        // keeps size() - 1 from wrapping.
        auto percentile = [&](double p) {
            if (latencies.empty()) {
                return 0.0;
            }
            const auto index = static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1));
            return static_cast<double>(latencies[index]) / 1000.0;
        };
        state.counters["sent"] = sent;
        state.counters["delivered"] = static_cast<double>(latencies.size());
        // Each package should reach every other peer of its match: 2000 sends in a match of 20
        // make 38000 deliveries. A lower "delivered" means packages lost or later than the drain.
        state.counters["expected"] = static_cast<double>(sent) * (kPeersPerMatch - 1);
        state.counters["p50_us"] = percentile(0.50);
        state.counters["p99_us"] = percentile(0.99);
        state.counters["max_us"] = percentile(1.0);
        state.counters["server_cpu_pct"] = 100.0 * cpu / wall;
    }
    // The clients go while the server still runs, and the log sink is replaced only after the
    // join, so the server thread keeps the silent sink to its end.
    clients.clear();
    serverThread.request_stop();
    serverThread.join();
    backend::SetRelayLogSink({});
}
// One iteration already lasts over five seconds, so the count is fixed at 1 instead of letting the
// library choose it.
BENCHMARK(BM_RelayLoopback)
    ->ArgNames({"peers", "matches"})
    ->Args({20, 1})
    ->Args({128, 16})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
