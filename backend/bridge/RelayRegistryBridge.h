#pragma once
// Opens a relay match for every match the service forms, with the participants' access tokens
// in peer order, and closes it when the service is done with the match.
#include <atomic>
#include <cstdint>
#include <string>

#include "backend/relay/RelayServer.h"
#include "backend/service/MatchRelayRegistry.h"

namespace backend {

class RelayRegistryBridge : public IMatchRelayRegistry {
public:
    // `host` and `port` are what the game is told to connect to.
    RelayRegistryBridge(RelayServer& relay, std::string host, std::uint16_t port)
        : _relay(relay), _host(std::move(host)), _port(port) {}

    void SetPort(std::uint16_t port) { _port = port; }
    // Loot points and weapon kinds of the level, for the relay's loot answers.
    int lootPointCount = 0;
    int moduleCount = 0;

    std::optional<RelayEndpoint> OpenMatch(const RelayMatch& match) override;
    void CloseMatch(const std::string& matchId) override;

private:
    RelayServer& _relay;
    std::string _host;
    std::atomic<std::uint16_t> _port;  // set by the relay's thread once it listens
};

}  // namespace backend
