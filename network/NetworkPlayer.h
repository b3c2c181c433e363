#pragma once
// Match participants and the found match.
#include <memory>
#include <string>
#include <vector>

#include "backend/service/BackendTypes.h"

namespace GameSparks::NetworkFramework::Data {

class NetworkPlayer {
public:
    NetworkPlayer() = default;
    NetworkPlayer(std::string displayName, int peerId, std::string gamesparksId, bool isOnline = false)
        : _displayName(std::move(displayName)),
          _peerId(peerId),
          _gamesparksId(std::move(gamesparksId)),
          _isOnline(isOnline) {}
    // From one participant entry of the match-found message: offline, peer id 0 when absent.
    explicit NetworkPlayer(const backend::MatchParticipant& participant);

    const std::string& DisplayName() const { return _displayName; }
    void SetDisplayName(std::string v) { _displayName = std::move(v); }
    int PeerId() const { return _peerId; }
    void SetPeerId(int v) { _peerId = v; }
    const std::string& GamesparksId() const { return _gamesparksId; }
    void SetGamesparksId(std::string v) { _gamesparksId = std::move(v); }
    bool IsOnline() const { return _isOnline; }
    void SetIsOnline(bool v) { _isOnline = v; }

    // Same backend id and same peer id.
    bool Equals(const NetworkPlayer* player) const {
        return player && player->_gamesparksId == _gamesparksId && player->_peerId == _peerId;
    }
    std::string ToString() const;

private:
    std::string _displayName;
    int _peerId = 0;
    std::string _gamesparksId;
    bool _isOnline = false;
};

class NetworkSessionInfo {
public:
    NetworkSessionInfo() = default;
    // `localPlayerId` is the signed-in player's backend id, which picks this client's own record.
    NetworkSessionInfo(const backend::MatchFoundMessage& message, const std::string& localPlayerId);

    const std::string& HostUrl() const { return _hostUrl; }
    void SetHostUrl(std::string v) { _hostUrl = std::move(v); }
    // A relay credential: handed to the relay client only, never logged.
    const std::string& AccessToken() const { return _accessToken; }
    void SetAccessToken(std::string v) { _accessToken = std::move(v); }
    int PortId() const { return _portId; }
    void SetPortId(int v) { _portId = v; }
    const std::string& MatchId() const { return _matchId; }
    void SetMatchId(std::string v) { _matchId = std::move(v); }
    // Records are shared: a component's owner is the very record of the list, as the owner
    // tests compare records by identity.
    std::vector<std::shared_ptr<NetworkPlayer>>& PlayerList() { return _playerList; }
    const std::vector<std::shared_ptr<NetworkPlayer>>& PlayerList() const { return _playerList; }
    // This client's own record, an element of the list (null when the local player is not in it).
    const std::shared_ptr<NetworkPlayer>& Player() const { return _player; }
    void SetPlayer(std::shared_ptr<NetworkPlayer> p) { _player = std::move(p); }
    int MatchOwnerPeerId() const { return _matchOwnerPeerId; }
    void SetMatchOwnerPeerId(int v) { _matchOwnerPeerId = v; }
    const backend::MatchFoundMessage& MatchFoundMessage() const { return _matchFoundMessage; }

    // Peer 0 gives a new server record on every call; an unknown peer id gives null.
    std::shared_ptr<NetworkPlayer> GetPlayerByPeerId(int peerId) const;

private:
    std::string _hostUrl;
    std::string _accessToken;
    int _portId = 0;
    std::string _matchId;
    std::vector<std::shared_ptr<NetworkPlayer>> _playerList;
    std::shared_ptr<NetworkPlayer> _player;
    int _matchOwnerPeerId = 1;
    backend::MatchFoundMessage _matchFoundMessage;
};

}  // namespace GameSparks::NetworkFramework::Data
