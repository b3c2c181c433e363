#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

class GameService;

struct LinkEvent {
    enum class Kind { Connected, ConnectFailed, Disconnected, Message };
    Kind Type = Kind::Message;
    // For Kind::Message: an answer or a pushed message. When the service ended the connection and
    // said why: {"reason": text}.
    nlohmann::json Message;
};

// How a BackendClient reaches the service. Nothing happens behind the caller's back: what
// arrived is handed over by Poll, on the thread that calls it.
class IServiceLink {
public:
    virtual ~IServiceLink() = default;
    // Asynchronous; the outcome arrives through Poll. Does nothing while connected or connecting.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // False when not connected or the message is too large.
    virtual bool Send(const nlohmann::json& message) = 0;
    virtual void Poll(std::vector<LinkEvent>& events) = 0;
};

// The service in this process (the embedded default). The service must outlive the link;
// polling the link also advances the service's matchmaking.
std::unique_ptr<IServiceLink> MakeInProcessLink(GameService& service);

struct LoopbackLinkSettings {
    std::string Host = "127.0.0.1";
    std::uint16_t Port = 27650;
    int ConnectTimeoutMs = 5000;
};

// A service served by another process (quorvex-server) over ENet.
std::unique_ptr<IServiceLink> MakeLoopbackLink(const LoopbackLinkSettings& settings);

}  // namespace backend
