#pragma once

// Abusive clients of the loopback relay and the normal pair that must stay served meanwhile.

#include <enet/enet.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/backend/relay/RelayTestSupport.h"

namespace backend::testing {

// Two clients on a match of their own.
struct JoinedPair {
    RelayClient First;
    RelayClient Second;
    ClientLog FirstLog;
    ClientLog SecondLog;

    // Makes the match and connects both; false when it cannot be made or they are not both
    // ready within `limit`.
    bool Join(LoopbackRelay& relay, const std::string& matchId,
              std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const std::vector<std::string> tokens = {GenerateAccessToken(), GenerateAccessToken()};
        return relay.server.CreateMatch(RelayMatchSetup{.MatchId = matchId, .AccessTokens = tokens}) &&
               relay.Connect(First, FirstLog, tokens[0]) && relay.Connect(Second, SecondLog, tokens[1]) &&
               PollUntil(
                   {&First, &Second}, [&] { return First.IsReady() && Second.IsReady(); }, limit);
    }
};

// A normal pair on a match of its own: both join and a packet of one reaches the other. How
// long that took, or nothing when it did not happen within `limit`.
inline std::optional<std::chrono::milliseconds> ServeAPair(LoopbackRelay& relay, const std::string& matchId,
                                                           std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    const auto start = std::chrono::steady_clock::now();
    JoinedPair pair;
    const bool served = pair.Join(relay, matchId, limit) &&
                        pair.First.Send(42, DeliveryIntent::Reliable, RelayRecord().SetInt(1, 7)) &&
                        (pair.First.Flush(),
                         PollUntil(
                             {&pair.First, &pair.Second}, [&] { return !pair.SecondLog.WithOp(42).empty(); }, limit));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    relay.server.RemoveMatch(matchId);
    if (!served) {
        return std::nullopt;
    }
    return took;
}

// Raw ENet connections to the relay that never send a frame: `sockets` transports with
// `perSocket` connections each.
class IdleConnections {
public:
    IdleConnections(std::uint16_t port, std::size_t sockets, std::size_t perSocket = 1) {
        enet_initialize();
        _address.port = port;
        enet_address_set_host(&_address, "127.0.0.1");
        for (std::size_t i = 0; i < sockets; ++i) {
            if (ENetHost* host = enet_host_create(nullptr, perSocket, 2, 0, 0)) {
                _hosts.push_back(host);
            }
        }
    }
    ~IdleConnections() {
        for (ENetHost* host : _hosts) {
            enet_host_destroy(host);
        }
        enet_deinitialize();
    }
    IdleConnections(const IdleConnections&) = delete;
    IdleConnections& operator=(const IdleConnections&) = delete;

    // Opens a connection on every free slot, then services them once: connections the relay
    // ended are opened again next time. Not called: the connections go silent.
    void Cycle() {
        for (ENetHost* host : _hosts) {
            while (enet_host_connect(host, &_address, 2, 0) != nullptr) {
            }
            ENetEvent event;
            while (enet_host_service(host, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(event.packet);
                }
            }
        }
    }

private:
    ENetAddress _address{};
    std::vector<ENetHost*> _hosts;
};

}  // namespace backend::testing
