#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace backend {

struct HttpRoute {
    std::string Path;  // exact path, query ignored
    int Status = 200;
    std::string ContentType = "text/plain; charset=utf-8";
    std::string Body;
};

struct HttpServerSettings {
    // Connections held at once; when all are taken, the one waiting longest for its request
    // makes room for a new one.
    std::size_t Slots = 64;
    // Time a connection has to send its request and take the answer.
    double WaitSeconds = 5.0;
};

// A small HTTP/1.1 server for fixed pages (GET and HEAD, one request per connection), so the
// login's network check and status page work without the internet. Non-blocking: Poll() does
// all the work on the caller's thread. Requests are bounded in size, count and time.
class LoopbackHttpServer {
public:
    // Port 0 picks a free one. Throws std::runtime_error when it cannot listen.
    LoopbackHttpServer(const std::string& bindHost, std::uint16_t port, std::vector<HttpRoute> routes,
                       HttpServerSettings settings = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t Port() const { return _port; }
    void SetRoute(HttpRoute route);
    void Poll();

    // "/" (network check), "/status" ("ok"; anything but "random" keeps the normal login) and
    // "/store" (the store page of the version gate).
    static std::vector<HttpRoute> DefaultRoutes();

private:
    struct Client;
    void Answer(Client& client);
    void Accept(std::chrono::steady_clock::time_point now);

    HttpServerSettings _settings;
    int _listener = -1;
    std::uint16_t _port = 0;
    std::map<std::string, HttpRoute> _routes;
    std::vector<std::unique_ptr<Client>> _clients;
};

}  // namespace backend
