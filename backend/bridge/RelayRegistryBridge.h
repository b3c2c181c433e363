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
    // The game's match level "MainLevelMap": its loot points (the index range of op 151) and the
    // weapon models its module loot shows. Without them a match has no level loot, and bots
    // without weapons never fight.
    static constexpr int MatchLevelLootPoints = 47;
    static constexpr int MatchLevelModuleModels = 14;

    // Loot points and weapon kinds of the level, for the relay's loot answers.
    int lootPointCount = MatchLevelLootPoints;
    int moduleCount = MatchLevelModuleModels;

    std::optional<RelayEndpoint> OpenMatch(const RelayMatch& match) override;
    void CloseMatch(const std::string& matchId) override;
    void RevokeParticipant(const std::string& matchId, int peerId) override;

private:
    RelayServer& _relay;
    std::string _host;
    std::atomic<std::uint16_t> _port;  // set by the relay's thread once it listens
};

}  // namespace backend
