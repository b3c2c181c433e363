// Service answers per second and answer latency over ENet on loopback: 64 signed-in clients,
// each keeping one event request outstanding, against quorvex-server's loop on its own thread.
// The flood cases do the same while one more client keeps ten wrong-password sign-ins for a
// known name outstanding, at the real password cost: hashed on the password threads (1) or on
// the server loop (2, as before those threads).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/service/BackendClient.h"
#include "backend/service/Log.h"
#include "backend/service/ServiceServerMain.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs a server on a thread of its own: it is built, stepped and destroyed there, and the
// constructor returns once Port holds the real port.
class ServerThread {
public:
    explicit ServerThread(backend::ServiceServerOptions options) {
        std::promise<std::uint16_t> ready;
        auto port = ready.get_future();
        // The promise is moved in because it cannot be copied, and calling set_value on the
        // captured promise needs a mutable lambda.
        _thread = std::thread([this, options, ready = std::move(ready)]() mutable {
            backend::ServiceServer server(options);
            ready.set_value(server.Port());
            while (!_stop.load()) {
                server.Step(2);
            }
        });
        Port = port.get();
    }
    ~ServerThread() {
        // Set before the join, since the loop ends only after reading it; the thread finishes its
        // current Step first.
        _stop = true;
        _thread.join();
    }
    std::uint16_t Port = 0;

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

void PollAll(const std::vector<std::unique_ptr<backend::BackendClient>>& clients) {
    for (const auto& client : clients) {
        client->Poll();
    }
}

template <typename Done>
bool PumpUntil(const std::vector<std::unique_ptr<backend::BackendClient>>& clients, Done done) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        PollAll(clients);
        // Tested after a full round of polling, so a condition met during that round is seen at
        // once.
        if (done()) {
            return true;
        }
        std::this_thread::yield();
    }
    return false;
}

void BM_ServiceAnswers(benchmark::State& state) {
    const auto clientCount = static_cast<std::size_t>(state.range(0));
    const bool flood = state.range(1) != 0;
    backend::SetLogSink([](backend::LogLevel, std::string_view) {});
    backend::ServiceServerOptions options;
    options.Service.DatabasePath = ":memory:";
    // The cost holds for the whole server, so in the flood cases the registrations before the
    // timed loop pay it too.
    options.Service.HashCost = flood ? backend::PasswordHashCost::Interactive : backend::PasswordHashCost::Minimum;
    // One place more than the measured clients, for the flooding client.
    options.MaxConnections = clientCount + 1;
    options.SignInSeconds = 600;
    // Flood 2: hashing on the server loop, as it was before the password threads.
    options.Service.PasswordThreads = state.range(1) == 2 ? 0 : backend::DefaultPasswordThreads();
    // Port 0 lets the system pick a free port, which is why the clients read server.Port.
    options.Port = 0;
    options.HttpPort = 0;
    ServerThread server(options);

    std::vector<std::unique_ptr<backend::BackendClient>> clients;
    // With flood the extra client comes last: the registration loop passes it over, and guess
    // reaches it through clients.back().
    for (std::size_t i = 0; i < clientCount + (flood ? 1 : 0); ++i) {
        clients.push_back(std::make_unique<backend::BackendClient>(
            backend::MakeLoopbackLink(backend::LoopbackLinkSettings{"127.0.0.1", server.Port, 10000})));
    }
    if (!PumpUntil(clients, [&] {
            return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->IsAvailable(); });
        })) {
        state.SkipWithError("clients did not connect");
        return;
    }
    std::size_t signedIn = 0;
    for (std::size_t i = 0; i < clientCount; ++i) {
        const auto name = "bench" + std::to_string(i);
        clients[i]->Register(name, name, "pw-" + name,
                             [&](const backend::AuthAnswer& answer) { signedIn += answer.HasErrors() ? 0 : 1; });
    }
    if (!PumpUntil(clients, [&] { return signedIn == clientCount; })) {
        state.SkipWithError("clients did not sign in");
        return;
    }

    std::vector<double> latenciesMs;
    std::size_t failed = 0;
    std::size_t guesses = 0;
    std::size_t outstandingGuesses = 0;
    auto guess = [&] {
        // Counted before sending, so the top-up loop stops at ten even when no answer has come
        // yet.
        ++outstandingGuesses;
        clients.back()->Authenticate("bench0", "wrong", [&](const backend::AuthAnswer&) {
            --outstandingGuesses;
            ++guesses;
        });
    };
    for (auto _ : state) {
        latenciesMs.clear();
        const auto end = Clock::now() + std::chrono::seconds(3);
        std::vector<Clock::time_point> sentAt(clientCount);
        std::vector<bool> waiting(clientCount, false);
        const auto started = Clock::now();
        bool running = true;
        // After the three seconds no new request is sent, but polling goes on until all waiting
        // flags are clear. The callbacks write to waiting and read sentAt, which both end with
        // this iteration.
        while (running || std::find(waiting.begin(), waiting.end(), true) != waiting.end()) {
            running = Clock::now() < end;
            while (flood && running && outstandingGuesses < 10) {
                guess();
            }
            for (std::size_t i = 0; i < clientCount; ++i) {
                if (waiting[i] || !running) {
                    continue;
                }
                // Set before Send, so a callback that ran inside the call would not have its false
                // overwritten.
                waiting[i] = true;
                sentAt[i] = Clock::now();
                // The index is captured by value because the loop variable moves on before the
                // answer comes.
                clients[i]->Send(backend::EventRequest("ServerTimeRequest"), [&, i](const backend::Answer& answer) {
                    waiting[i] = false;
                    if (!answer.Received() || answer.HasErrors()) {
                        ++failed;
                        return;
                    }
                    latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt[i]).count());
                });
            }
            PollAll(clients);
        }
        // Taken after the drain, so answers that arrive past the three seconds are divided by a
        // time that includes them.
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        std::sort(latenciesMs.begin(), latenciesMs.end());
        auto at = [&](double q) {
            // Takes the lower rank: of 11 sorted values p50 is index 5, and p99 is 0.99 * 10 =
            // 9.9, cut to index 9.
            return latenciesMs.empty() ? 0.0 : latenciesMs[static_cast<std::size_t>(q * (latenciesMs.size() - 1))];
        };
        state.counters["answers_per_s"] = static_cast<double>(latenciesMs.size()) / seconds;
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["failed"] = static_cast<double>(failed);
        if (flood) {
            state.counters["guesses_answered"] = static_cast<double>(guesses);
        }
    }
    // Guesses may still be outstanding here. Their callbacks refer to counters declared after
    // clients, which would be destroyed before it, so the clients have to go first.
    clients.clear();
    backend::ResetLogSink();
}

BENCHMARK(BM_ServiceAnswers)
    ->ArgNames({"clients", "flood"})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({64, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
