// The stand-in game backend and its match relay, served on loopback. Matches the service
// forms are opened on the relay, so two games pointed at this server play online together.
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/bridge/RelayRegistryBridge.h"
#include "backend/relay/RelayServer.h"
#include "backend/relay/RelayServerMain.h"
#include "backend/service/Log.h"
#include "backend/service/ServiceServerMain.h"

namespace {
// Shared stop flag: set by the signal handler or by a failed relay, and handed to the service
// server, whose return starts the shutdown.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

void PrintUsage(std::FILE* out, const char* self) {
    std::fprintf(out,
                 "usage: %s [--relay-port N] [service options]\n"
                 "Serves the stand-in game backend (default port 27650, status pages on 3000) and the\n"
                 "match relay (default port 7790; 0 picks a free one) on 127.0.0.1 until interrupted.\n"
                 "service options:\n%s",
                 self, backend::ServiceServerUsage());
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> serviceArgs;
    std::uint16_t relayPort = 7790;
    std::string error;
    // Stops at the first error, so the message printed below names the earliest bad argument.
    for (int i = 1; i < argc && error.empty(); ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            PrintUsage(stdout, argv[0]);
            return 0;
        }
        if (a == "--relay-port") {
            if (i + 1 >= argc) {
                error = "missing value after --relay-port";
            } else if (!backend::ParsePort(argv[++i], relayPort)) {
                error = std::string("bad value for --relay-port: ") + argv[i];
            }
            continue;
        }
        // Anything not known here is left for the service's own parser to accept or refuse.
        serviceArgs.push_back(a);
    }
    // Skipped when an error is already set, so that message is kept.
    auto options = error.empty() ? backend::ParseServiceServerArgs(serviceArgs, error) : std::nullopt;
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    backend::RelayServer relay;
    // Starts with the requested port, which may be 0; the relay thread replaces it below.
    backend::RelayRegistryBridge bridge(relay, "127.0.0.1", relayPort);
    std::atomic<int> relayResult{0};
    std::stop_source relayStop;
    // Captures locals by reference, so the thread must be joined before main returns.
    std::thread relayThread([&] {
        backend::RelayServerOptions relayOptions;
        relayOptions.Port = relayPort;
        relayOptions.Stop = relayStop.get_token();
        relayOptions.OnListening = [&](std::uint16_t port) {
            // With --relay-port 0 the real port is known only now, and the bridge must give games
            // that one.
            bridge.SetPort(port);
            backend::Log(backend::LogLevel::Info, "relay listening on 127.0.0.1:" + std::to_string(port));
        };
        relayResult = backend::RunRelayServer(relay, relayOptions);
        // A relay that fails takes the service down too, instead of leaving it to form matches
        // nobody can play.
        if (relayResult != 0) g_stop = true;
    });
    const int serviceResult = backend::RunServiceServer(*options, g_stop, &bridge);
    // The relay stops only after the service has returned, so the bridge has a relay to call
    // throughout.
    relayStop.request_stop();
    relayThread.join();
    // A service failure takes precedence; otherwise the relay's result decides the exit code.
    return serviceResult != 0 ? serviceResult : relayResult.load();
}
