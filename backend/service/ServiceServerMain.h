#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/service/GameService.h"
#include "backend/service/LoopbackHttpServer.h"

namespace backend {

// Half the machine's cores, between 1 and 4.
int DefaultPasswordThreads();

struct ServiceServerOptions {
    // Its DatabasePath empty (the default here) means DefaultDatabasePath().
    ServiceSettings Service = [] {
        ServiceSettings settings;
        settings.DatabasePath.clear();
        settings.PasswordThreads = DefaultPasswordThreads();
        return settings;
    }();
    std::string BindHost = "127.0.0.1";
    std::uint16_t Port = 27650;     // ENet; 0 picks a free port
    std::uint16_t HttpPort = 3000;  // network check and status pages; 0 picks a free port
    std::vector<HttpRoute> HttpRoutes = LoopbackHttpServer::DefaultRoutes();
    HttpServerSettings Http;
    // Connections served at once; one more is told the server is full and let go.
    std::size_t MaxConnections = 64;
    // A connection not signed in for this long is dropped (counted again after a sign-out).
    double SignInSeconds = 10.0;
    // Bytes queued to one connection and not yet taken; a connection over it is dropped.
    std::size_t MaxPeerOutputBytes = 1024 * 1024;
    // When set, {"port":..,"httpPort":..} is written here (atomically) once both listen.
    std::string ReadyFile;
};

// The service served over ENet (one reliable JSON packet per message) plus the HTTP pages.
// Step() runs everything on the calling thread.
class ServiceServer {
public:
    // Throws std::runtime_error when a port cannot be opened, DatabaseError for the database.
    explicit ServiceServer(const ServiceServerOptions& options);
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    std::uint16_t Port() const;
    std::uint16_t HttpPort() const;
    GameService& Service();

    // Waits up to `timeoutMs` for traffic, then handles all that is there.
    void Step(int timeoutMs);

    // Connections open now.
    std::size_t ConnectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Command line of the server; ServiceServerUsage() lists the options.
std::optional<ServiceServerOptions> ParseServiceServerArgs(const std::vector<std::string>& args, std::string& error);
// The option lines of --help.
const char* ServiceServerUsage();
// A port number: digits only, 0 to 65535.
bool ParsePort(const std::string& text, std::uint16_t& port);

// Serves until `stop` becomes true. `relay` (may be null) hears of every formed match; `onStep`
// (may be empty) runs once per loop on the same thread, e.g. to step the relay server.
// Returns a process exit code.
int RunServiceServer(const ServiceServerOptions& options, const std::atomic<bool>& stop,
                     IMatchRelayRegistry* relay = nullptr, const std::function<void()>& onStep = {});

// Parses the arguments, stops on SIGINT or SIGTERM; for a main() that serves only the service.
int ServiceServerMain(int argc, char** argv);

}  // namespace backend
