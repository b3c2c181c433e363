#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "backend/service/EnetSupport.h"
#include "backend/service/Log.h"
#include "backend/service/Protocol.h"
#include "backend/service/ServiceServerMain.h"

namespace backend {
namespace {

constexpr std::size_t kMaxPeers = 64;
constexpr std::size_t kMaxWaitingBytes = 1024 * 1024;

template <typename Number>
bool ParseNumber(const std::string& text, Number& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && ptr == end;
}

void WriteReadyFile(const std::string& path, std::uint16_t port, std::uint16_t httpPort) {
    const auto temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << nlohmann::json{{"port", port}, {"httpPort", httpPort}}.dump() << "\n";
        if (!out) {
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    std::filesystem::rename(temporary, path);
}

std::atomic<bool> gStopRequested{false};

void OnStopSignal(int) { gStopRequested.store(true); }

}  // namespace

struct ServiceServer::Impl {
    explicit Impl(const ServiceServerOptions& options) : Service(SettingsOf(options)) {
        detail::EnsureEnet();
        ENetAddress address{};
        if (enet_address_set_host_ip(&address, options.BindHost.c_str()) != 0) {
            throw std::runtime_error("service: not an address: " + options.BindHost);
        }
        address.port = options.Port;
        Host = enet_host_create(&address, kMaxPeers, 1, 0, 0);
        if (Host == nullptr) {
            throw std::runtime_error("service: cannot listen on " + options.BindHost + ":" + std::to_string(options.Port));
        }
        Host->maximumPacketSize = protocol::kMaxMessageBytes;
        Host->maximumWaitingData = kMaxWaitingBytes;
        ENetAddress bound{};
        enet_socket_get_address(Host->socket, &bound);
        BoundPort = bound.port;
        Http = std::make_unique<LoopbackHttpServer>(options.BindHost, options.HttpPort, options.HttpRoutes);
    }

    ~Impl() {
        for (auto& [peer, connection] : Peers) {
            Service.CloseConnection(connection);
            enet_peer_disconnect_now(peer, 0);
        }
        enet_host_destroy(Host);
    }

    static ServiceSettings SettingsOf(const ServiceServerOptions& options) {
        auto settings = options.Service;
        if (settings.DatabasePath.empty()) {
            settings.DatabasePath = DefaultDatabasePath();
        }
        return settings;
    }

    void Handle(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                ENetPeer* peer = event.peer;
                Peers[peer] =
                    Service.OpenConnection([peer](const nlohmann::json& message) { detail::SendJson(peer, message); });
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto it = Peers.find(event.peer);
                if (it != Peers.end()) {
                    detail::SendJson(event.peer, Service.HandleRequestText(it->second, detail::PacketText(event.packet)));
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto it = Peers.find(event.peer);
                if (it != Peers.end()) {
                    Service.CloseConnection(it->second);
                    Peers.erase(it);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }

    GameService Service;
    ENetHost* Host = nullptr;
    std::uint16_t BoundPort = 0;
    std::unique_ptr<LoopbackHttpServer> Http;
    std::map<ENetPeer*, ConnectionId> Peers;
};

ServiceServer::ServiceServer(const ServiceServerOptions& options) : _impl(std::make_unique<Impl>(options)) {}

ServiceServer::~ServiceServer() = default;

std::uint16_t ServiceServer::Port() const { return _impl->BoundPort; }

std::uint16_t ServiceServer::HttpPort() const { return _impl->Http->Port(); }

GameService& ServiceServer::Service() { return _impl->Service; }

void ServiceServer::Step(int timeoutMs) {
    ENetEvent event;
    int result = enet_host_service(_impl->Host, &event, static_cast<enet_uint32>(std::max(0, timeoutMs)));
    while (result > 0) {
        _impl->Handle(event);
        result = enet_host_service(_impl->Host, &event, 0);
    }
    _impl->Http->Poll();
    _impl->Service.Update();
    enet_host_flush(_impl->Host);
}

std::optional<ServiceServerOptions> ParseServiceServerArgs(const std::vector<std::string>& args, std::string& error) {
    ServiceServerOptions options;
    std::vector<std::string> versions;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& flag = args[i];
        if (i + 1 >= args.size()) {
            error = "missing value after " + flag;
            return std::nullopt;
        }
        const auto& value = args[++i];
        bool ok = true;
        if (flag == "--database") {
            options.Service.DatabasePath = value;
        } else if (flag == "--host") {
            options.BindHost = value;
        } else if (flag == "--port") {
            ok = ParseNumber(value, options.Port);
        } else if (flag == "--http-port") {
            ok = ParseNumber(value, options.HttpPort);
        } else if (flag == "--ready-file") {
            options.ReadyFile = value;
        } else if (flag == "--version") {
            versions.push_back(value);
        } else if (flag == "--match-wait") {
            double seconds = 0;
            ok = ParseNumber(value, seconds) && seconds >= 0 && seconds <= 600;
            options.Service.MatchRules.front().WaitSeconds = seconds;
        } else if (flag == "--match-min") {
            ok = ParseNumber(value, options.Service.MatchRules.front().MinPlayers);
        } else if (flag == "--match-max") {
            ok = ParseNumber(value, options.Service.MatchRules.front().MaxPlayers);
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + flag + ": " + value;
            return std::nullopt;
        }
    }
    const auto& rule = options.Service.MatchRules.front();
    if (rule.MinPlayers < 2 || rule.MaxPlayers < rule.MinPlayers || rule.MaxPlayers > options.Service.OnlineMatchUnits) {
        error = "match sizes must satisfy 2 <= min <= max <= " + std::to_string(options.Service.OnlineMatchUnits);
        return std::nullopt;
    }
    if (!versions.empty()) {
        options.Service.ApplicationVersions = versions;
    }
    return options;
}

int RunServiceServer(const ServiceServerOptions& options, const std::atomic<bool>& stop, IMatchRelayRegistry* relay,
                     const std::function<void()>& onStep) {
    try {
        ServiceServer server(options);
        server.Service().SetRelayRegistry(relay);
        if (!options.ReadyFile.empty()) {
            WriteReadyFile(options.ReadyFile, server.Port(), server.HttpPort());
        }
        Log(LogLevel::Info, "service listening on " + options.BindHost + " port " + std::to_string(server.Port()) +
                                ", pages on http port " + std::to_string(server.HttpPort()));
        while (!stop.load()) {
            server.Step(onStep ? 2 : 10);
            if (onStep) {
                onStep();
            }
        }
        server.Service().SetRelayRegistry(nullptr);
        Log(LogLevel::Info, "service stopped");
        return 0;
    } catch (const std::exception& error) {
        Log(LogLevel::Error, std::string("service cannot run: ") + error.what());
        return 1;
    }
}

int ServiceServerMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
        std::printf(
            "usage: %s [--database PATH] [--host 127.0.0.1] [--port 27650] [--http-port 3000]\n"
            "          [--version TEXT]... [--match-wait SECONDS] [--match-min N] [--match-max N]\n"
            "          [--ready-file PATH]\n",
            argc > 0 ? argv[0] : "server");
        return 0;
    }
    std::string error;
    auto options = ParseServiceServerArgs(args, error);
    if (!options) {
        Log(LogLevel::Error, error);
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return RunServiceServer(*options, gStopRequested);
}

}  // namespace backend
