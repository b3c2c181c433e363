#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "backend/relay/RelayServer.h"

namespace backend {

// What the service loop holds, updated once per pass (for operators, benches and tests).
struct RelayServerLoad {
    std::atomic<std::size_t> Connections{0};
    // Output queued for all connections and not yet acknowledged, in bytes.
    std::atomic<std::size_t> QueuedBytes{0};
};

struct RelayServerOptions {
    // Loopback by default: the stand-in relay serves the game processes of one machine.
    std::string Address = "127.0.0.1";
    // 0 takes a free port; OnListening tells which.
    std::uint16_t Port = 7790;
    // Connections served at once; a newcomer past them is told the relay is full. A quarter
    // as many slots again (at least 8) are kept free for newcomers by dropping the oldest
    // connection still waiting for its hello, and a transport (address and port) that has a
    // connection gets no second one.
    std::size_t MaxConnections = 128;
    // A connection that sends nothing this long after connecting is dropped at once.
    std::chrono::milliseconds HelloTimeout{3000};
    // A peer that sends nothing for this long (a live client's transport pings twice a second)
    // is dropped and announced with 803, at most one service pass later.
    std::chrono::milliseconds PeerTimeout{10000};
    // Output a connection may have queued and unacknowledged; past it the connection is dropped
    // and its queue freed. At least two frames of the largest size.
    std::size_t MaxQueuedBytesPerConnection = 2 * MaxFrameBytes;
    // A refused or closing connection that has not taken its last frames after this long is
    // dropped.
    std::chrono::milliseconds CloseGrace{1000};
    // A participant that has not joined its match this long after the match was made is taken
    // out of it: its token is refused from then on and the others hear it left (803). A match
    // nobody joined goes.
    std::chrono::milliseconds TokenWait{60000};
    // Filled once per pass when set.
    RelayServerLoad* Load = nullptr;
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
