#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "backend/service/BackendClient.h"
#include "backend/service/ServiceServerMain.h"
#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {

using namespace std::chrono_literals;

// The service served by ServiceServer on its own thread, as quorvex-server runs it.
class ServerThread {
public:
    // Blocks until the new thread has built the server and reported its ports. The server is
    // created, stepped and destroyed on that one thread, and the relay registry is set before the
    // ports are reported, so it is in place when the constructor returns. The registry is called
    // from the server's thread and must outlive this object.
    ServerThread(ServiceServerOptions options, IMatchRelayRegistry* relay) {
        std::promise<std::pair<std::uint16_t, std::uint16_t>> ready;
        auto ports = ready.get_future();
        _thread = std::thread([this, options, relay, ready = std::move(ready)]() mutable {
            std::optional<ServiceServer> server;
            try {
                server.emplace(options);
            } catch (...) {
                ready.set_exception(std::current_exception());
                return;
            }
            server->Service().SetRelayRegistry(relay);
            ready.set_value({server->Port(), server->HttpPort()});
            while (!_stop.load()) {
                server->Step(2);
            }
            // Detaches the registry before the server is destroyed at the end of the lambda.
            server->Service().SetRelayRegistry(nullptr);
        });
        std::tie(Port, HttpPort) = ports.get();
    }
    ~ServerThread() {
        // The loop looks at the flag between steps, so join waits for the current step to finish.
        // The flag is atomic because one thread writes it and another reads it.
        _stop = true;
        _thread.join();
    }

    std::uint16_t Port = 0;
    std::uint16_t HttpPort = 0;

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

inline ServiceServerOptions LoopbackOptions(const std::string& databasePath = ":memory:") {
    ServiceServerOptions options;
    options.Service = TestSettings(nullptr, databasePath);
    // Replaces the rule from TestSettings, which has 4 and 10.0 as its last two values. The null
    // clock above leaves the service's own clock setting untouched.
    options.Service.MatchRules = {MatchRule{"QuorvexClassic", 2, 3, 0.5}};
    // Tests take the ports to connect to from ServerThread, not from these options.
    options.Port = 0;
    options.HttpPort = 0;
    return options;
}

inline std::unique_ptr<BackendClient> LoopbackClient(std::uint16_t port, int connectTimeoutMs = 5000) {
    return std::make_unique<BackendClient>(MakeLoopbackLink(LoopbackLinkSettings{"127.0.0.1", port, connectTimeoutMs}));
}

// Runs `step` every millisecond until `done` holds; false after `limit`.
template <typename Step, typename Done>
bool RepeatUntil(std::chrono::steady_clock::duration limit, Step step, Done done) {
    // The deadline is checked only before a step. A slow step can therefore overrun it and still
    // count as success, and a limit of zero returns false without running anything.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        step();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Polls the clients until `done` holds; false after ten seconds.
template <typename Done>
bool PumpUntil(const std::vector<BackendClient*>& clients, Done done) {
    return RepeatUntil(
        10s,
        [&] {
            for (auto* client : clients) {
                client->Poll();
            }
        },
        done);
}

// The caller has to name AnswerType, since it cannot be deduced from send. The result is empty if
// no answer came within PumpUntil's ten seconds.
template <typename AnswerType, typename Send>
std::optional<AnswerType> Ask(BackendClient& client, Send send) {
    std::optional<AnswerType> answer;
    send([&](const AnswerType& a) { answer = a; });
    PumpUntil({&client}, [&] { return answer.has_value(); });
    return answer;
}

inline std::optional<AuthAnswer> Register(BackendClient& client, const std::string& name, const std::string& password) {
    return Ask<AuthAnswer>(client, [&](auto done) { client.Register(name, name, password, done); });
}

inline std::optional<AuthAnswer> Authenticate(BackendClient& client, const std::string& name,
                                              const std::string& password) {
    return Ask<AuthAnswer>(client, [&](auto done) { client.Authenticate(name, password, done); });
}

inline std::optional<Answer> Send(BackendClient& client, const EventRequest& request) {
    return Ask<Answer>(client, [&](auto done) { client.Send(request, done); });
}

inline bool WaitAvailable(BackendClient& client) {
    return PumpUntil({&client}, [&] { return client.IsAvailable(); });
}

// One plain HTTP GET; the whole response text, or empty.
inline std::string HttpGet(std::uint16_t port, const std::string& path) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Without this limit a silent server would block recv forever. After five seconds without data
    // recv fails, the loop ends, and what has arrived so far is returned.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The response length is not parsed, so reading goes on until the server closes the
        // connection or the timeout strikes.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test program.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[1024];
        ssize_t received = 0;
        while ((received = recv(fd, buffer, sizeof buffer, 0)) > 0) {
            response.append(buffer, static_cast<std::size_t>(received));
        }
    }
    close(fd);
    return response;
}

}  // namespace backend::testing
