#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "backend/relay/RelayServer.h"

namespace backend {

struct RelayServerOptions {
    // Loopback by default: the stand-in relay serves the game processes of one machine.
    std::string Address = "127.0.0.1";
    // 0 takes a free port; OnListening tells which.
    std::uint16_t Port = 7790;
    std::size_t MaxConnections = 128;
    // A connection that sends nothing this long after connecting is dropped.
    std::chrono::milliseconds HelloTimeout{5000};
    // A peer that stops answering is dropped (and announced with 803) after about this long.
    std::chrono::milliseconds PeerTimeout{10000};
    // The loop runs until this is requested.
    std::stop_token Stop;
    // Called on the server's thread once the socket is bound, with the actual port.
    std::function<void(std::uint16_t port)> OnListening;
};

// Serves `server` over ENet on the calling thread until options.Stop is requested. Matches are
// created on `server` (from any thread) while it runs. Returns 0 after a stop, 1 when the
// address cannot be bound.
int RunRelayServer(RelayServer& server, const RelayServerOptions& options);

}  // namespace backend
