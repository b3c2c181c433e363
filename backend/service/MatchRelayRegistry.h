#pragma once

#include <optional>
#include <string>
#include <vector>

namespace backend {

struct RelayParticipant {
    std::string PlayerId;
    std::string DisplayName;
    int PeerId = 0;           // from 1, in the order of the match; the first is the match owner
    std::string AccessToken;  // this participant's own; the relay must accept it once, for this match only
};

struct RelayMatch {
    std::string MatchId;
    std::string MatchShortCode;
    std::vector<RelayParticipant> Participants;
};

struct RelayEndpoint {
    std::string Host;
    int Port = 0;
};

// What the matchmaker needs of the relay: told of each match it forms, the relay opens a session
// for exactly these participants and tokens and says where clients reach it. Called on the
// service's thread.
class IMatchRelayRegistry {
public:
    virtual ~IMatchRelayRegistry() = default;
    // Nothing when the relay cannot host the match; its players are then told no match was found.
    virtual std::optional<RelayEndpoint> OpenMatch(const RelayMatch& match) = 0;
    // The service is done with the match (every result is in, or it outlived its time).
    virtual void CloseMatch(const std::string& matchId) = 0;
    // The participant has left the match for good (it searched again): its token must not be
    // taken any more, and a connection made with it ends.
    virtual void RevokeParticipant(const std::string& matchId, int peerId) {
        (void)matchId;
        (void)peerId;
    }
};

}  // namespace backend
