/*
 * Builds the session's player list from a match-found message and looks players up by peer id.
 * Incomplete messages are logged and still produce a session.
 */
#include "network/NetworkPlayer.h"

#include "engine/core/Log.h"

namespace GameSparks::NetworkFramework::Data {

NetworkPlayer::NetworkPlayer(const backend::MatchParticipant& p)
    : _displayName(p.DisplayName), _peerId(p.PeerId.value_or(0)), _gamesparksId(p.Id), _isOnline(false) {}

std::string NetworkPlayer::ToString() const {
    return "Name: " + _displayName + ", Index: " + std::to_string(_peerId) + ", GameSparks ID: " + _gamesparksId;
}

NetworkSessionInfo::NetworkSessionInfo(const backend::MatchFoundMessage& message, const std::string& localPlayerId)
    : _matchOwnerPeerId(1), _matchFoundMessage(message) {
    _matchId = message.MatchId;
    _hostUrl = message.Host;
    _accessToken = message.AccessToken;
    if (message.Port) {
        _portId = *message.Port;
    } else {
        // Construction continues with port 0, so a caller has to check the port itself.
        engine::Log::Error("GameSparks doesent has portId!");
        _portId = 0;
    }
    for (const auto& participant : message.Participants) {
        // Skipped because the record would fall back to peer id 0, which the lookup reserves for
        // the server.
        if (!participant.PeerId) {
            engine::Log::Error("GameSparks doesnt has peerId!");
            continue;
        }
        auto player = std::make_shared<NetworkPlayer>(participant);
        // Shares the pointer before the move below empties it, so the local player and its list
        // entry are one record.
        if (participant.Id == localPlayerId) _player = player;
        _playerList.push_back(std::move(player));
    }
}

std::shared_ptr<NetworkPlayer> NetworkSessionInfo::GetPlayerByPeerId(int peerId) const {
    // Answered before the list is searched, so the server needs no entry there.
    if (peerId == 0) return std::make_shared<NetworkPlayer>("Server", 0, "0", true);
    for (const auto& p : _playerList)
        if (p->PeerId() == peerId) return p;
    return nullptr;
}

}  // namespace GameSparks::NetworkFramework::Data
