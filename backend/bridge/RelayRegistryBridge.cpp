/*
 * Passes the opening, closing and revoking of matches on to the relay server, keeping no list of
 * its own: the match id identifies the match in each call.
 */
#include "backend/bridge/RelayRegistryBridge.h"

#include <algorithm>

namespace backend {

std::optional<RelayEndpoint> RelayRegistryBridge::OpenMatch(const RelayMatch& match) {
    RelayMatchSetup setup;
    setup.MatchId = match.MatchId;
    auto participants = match.Participants;
    // Tokens are handed over without peer ids, so their order must carry the peer: peers 3, 1, 2
    // give the tokens of 1, 2, 3.
    std::sort(participants.begin(), participants.end(),
              [](const RelayParticipant& a, const RelayParticipant& b) { return a.PeerId < b.PeerId; });
    for (const auto& p : participants) setup.AccessTokens.push_back(p.AccessToken);
    setup.LootPointCount = lootPointCount;
    setup.ModuleCount = moduleCount;
    if (!_relay.CreateMatch(setup)) return std::nullopt;
    return RelayEndpoint{_host, _port};
}

void RelayRegistryBridge::CloseMatch(const std::string& matchId) { _relay.RemoveMatch(matchId); }

void RelayRegistryBridge::RevokeParticipant(const std::string& matchId, int peerId) {
    _relay.RevokeParticipant(matchId, peerId);
}

}  // namespace backend
