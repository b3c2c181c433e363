#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/relay/RelayAccessToken.h"
#include "backend/relay/RelayPacket.h"
#include "backend/relay/RelayRecord.h"
#include "backend/relay/RelayWire.h"

namespace backend {

// Operation codes the relay server itself answers or sends.
namespace RelayOps {
inline constexpr std::int32_t ImReady = 150;         // client: scene loaded; server: all loaded
inline constexpr std::int32_t LootSpawnPoint = 151;  // server: [1] point index [2] id [3] kind [4] module
inline constexpr std::int32_t TimeOfDay = 152;       // server: [1] float 0..1
inline constexpr std::int32_t SpawnLootOnDead =
    153;  // client: [1] point [2] id; server: [1] that record [2] kind [3] module
inline constexpr std::int32_t UserDisconnected = 803;  // server: [1] peer id that left
}  // namespace RelayOps

// Loot ids the server hands out start here, above every id a client draws (0..999 999 999).
inline constexpr std::int32_t FirstServerLootId = 1'000'000'000;

// One match as the matchmaker hands it to the relay.
struct RelayMatchSetup {
    std::string MatchId{};
    // One per participant, in participant order: the token at position i connects as peer i + 1.
    std::vector<std::string> AccessTokens{};
    // The server's own answers to 150 and 153 and its 151 and 152 set-up. Off leaves peer 0
    // silent apart from 803, for tests that script it with SendFromServer.
    bool ScriptedAnswers = true;
    // Loot points of the match's level; each gets one op 151 per client.
    int LootPointCount = 0;
    // Weapon models a module loot may show; 0 sends module index -1 (each client draws).
    int ModuleCount = 0;
    // Time of day for op 152; drawn from 0..1 when not given.
    std::optional<float> TimeOfDay{};
    // Seed of the match's draws; random when not given.
    std::optional<std::uint32_t> Seed{};
};

using RelayConnectionId = std::uint64_t;
// One encoded frame, shared by every connection it goes to.
using SharedRelayFrame = std::shared_ptr<const std::vector<std::uint8_t>>;

// What a transport does for the server. Called with the server's lock held: implementations
// queue and return, and never call back into the server.
class RelayServerLink {
public:
    virtual ~RelayServerLink() = default;
    // The same frame to each of `connections`, in one transport message shared by all.
    virtual void SendFrame(std::span<const RelayConnectionId> connections, SharedRelayFrame frame,
                           DeliveryIntent intent) = 0;
    // Ends the connection once the frames sent before have gone out.
    virtual void CloseConnection(RelayConnectionId connection) = 0;
};

// The relay server's logic, shared by the in-process and the ENet transport. Thread-safe.
class RelayServer {
public:
    RelayServer();
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // False when the id is empty or taken, there is no participant, or a token is empty,
    // longer than MaxTokenBytes or already known to the server.
    bool CreateMatch(const RelayMatchSetup& setup);
    // Ends a match: its connections are closed without 803. False when there is no such match.
    bool RemoveMatch(std::string_view matchId);
    bool HasMatch(std::string_view matchId) const;
    // The participant (peer id) is out of the match for good: its token is refused from now on,
    // its connection (if any) ends, and the others hear it left. False when there is no such
    // match or peer.
    bool RevokeParticipant(std::string_view matchId, int peerId);
    // Participants that have not joined within `wait` of their match being made are revoked; a
    // match nobody joined goes. Returns how many tokens went.
    std::size_t ExpireUnclaimed(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::duration wait);
    // Peer ids of the match's connected participants, ascending.
    std::vector<int> ConnectedPeers(std::string_view matchId) const;

    // A packet from peer 0 to the listed peers of a match (empty: every connected participant).
    bool SendFromServer(std::string_view matchId, std::int32_t opCode, const RelayRecord& data,
                        const std::vector<int>& targets = {}, DeliveryIntent intent = DeliveryIntent::Reliable);

    // ---- transport side ----
    // The link must outlive its attachment; one link at a time. Null detaches.
    void Attach(RelayServerLink* link);
    void ConnectionOpened(RelayConnectionId connection);
    void FrameReceived(RelayConnectionId connection, std::span<const std::uint8_t> frame);
    // The connection is gone (closed by either side or timed out).
    void ConnectionClosed(RelayConnectionId connection);

private:
    struct Participant {
        AccessTokenDigest Token{};
        bool TokenUsed = false;
        bool Revoked = false;  // its token was taken back before it was used up
        std::optional<RelayConnectionId> Connection;
        bool Loaded = false;
        bool Left = false;
        bool SetUpSent = false;
    };
    struct LootPoint {
        std::int32_t Index;
        std::int32_t Id;
        std::int32_t Kind;
        std::int32_t Module;
    };
    struct Match {
        std::string Id;
        std::chrono::steady_clock::time_point Created;
        std::vector<Participant> Participants;  // peer id = position + 1
        bool ScriptedAnswers = true;
        int ModuleCount = 0;
        float TimeOfDay = 0;
        std::vector<LootPoint> Loot;
        bool AllLoadedSent = false;
        std::mt19937 Random;
    };
    struct Connection {
        Match* MatchOf = nullptr;  // null until the hello is accepted
        int PeerId = 0;
        bool Closing = false;  // refused or its match removed; its frames are ignored
    };

    void HandleHello(RelayConnectionId id, Connection& connection, const RelayFrame& frame);
    void HandleSend(Connection& connection, const RelayFrame& frame);
    void HandleServerOp(Match& match, int sender, std::int32_t opCode, const RelayFrame& frame);
    void SendSetUp(Match& match, int peerId);
    void MaybeSendAllLoaded(Match& match);
    void SendRecord(Match& match, int peerId, std::int32_t opCode, const RelayRecord& data, DeliveryIntent intent);
    // Encoded once, sent reliably to every connected participant.
    void SendRecordToAll(Match& match, std::int32_t opCode, const RelayRecord& data);
    // A deliver frame from peer 0; null (and logged) when it cannot be encoded.
    SharedRelayFrame EncodeServerRecord(std::int32_t opCode, const RelayRecord& data, DeliveryIntent intent);
    // To the listed peers of the match that are connected (peer ids, each at most once).
    void SendToPeers(Match& match, std::span<const int> peerIds, const SharedRelayFrame& frame, DeliveryIntent intent);
    void SendToPeer(Match& match, int peerId, const SharedRelayFrame& frame, DeliveryIntent intent);
    // Every connected participant but `except` (0: all of them).
    void SendToAll(Match& match, const SharedRelayFrame& frame, DeliveryIntent intent, int except = 0);
    void Leave(Match& match, int peerId);
    void Revoke(Match& match, int peerId);
    void EraseIfFinished(Match& match);
    static std::int32_t DrawLootKind(std::mt19937& random);
    static std::int32_t DrawModule(std::mt19937& random, std::int32_t kind, int moduleCount);

    mutable std::mutex _mutex;
    RelayServerLink* _link = nullptr;
    std::map<std::string, std::unique_ptr<Match>, std::less<>> _matches;
    std::map<AccessTokenDigest, std::pair<Match*, int>> _tokens;  // digest -> match and peer id
    std::map<RelayConnectionId, Connection> _connections;
    RelayRecord _scratch;  // decode target of incoming frames
    std::vector<std::uint8_t> _encodeBuffer;
    std::vector<RelayConnectionId> _receivers;  // scratch of SendToPeers
};

}  // namespace backend
