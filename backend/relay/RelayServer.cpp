/*
 * Runs relay matches behind one lock: it admits connections by access token, passes packets
 * between the participants of a match and answers a few operations itself as peer 0. A match is
 * created first; then the transport reports an opened connection, its frames and its end. The
 * first frame must be a hello, which ties the connection to a participant, and later frames are
 * forwarded. The public methods take _mutex, while the private helpers expect it held and must not
 * call a public method, as the mutex is not recursive. Matches own the participants; _tokens and
 * _connections hold plain pointers into them, so these are cleared before a match is freed.
 */
#include "backend/relay/RelayServer.h"

#include <algorithm>

#include "backend/relay/RelayLog.h"

namespace backend {

namespace {

// Bounds the loot ids too: they run from FirstServerLootId to at most 1,000,999,999, which still
// fits a 32-bit signed integer.
constexpr int kMaxLootPoints = 1'000'000;

std::string Describe(RelayConnectionId id) { return "connection " + std::to_string(id); }

}  // namespace

RelayServer::RelayServer() = default;
RelayServer::~RelayServer() = default;

// Checks everything before it stores anything, so a refused set-up leaves no match and no token
// behind. Peer ids follow from the order of the tokens.
bool RelayServer::CreateMatch(const RelayMatchSetup& setup) {
    // The time of day is tested as "not inside the range" rather than "outside it", so that NaN,
    // for which both comparisons are false, is refused as well.
    if (setup.MatchId.empty() || setup.AccessTokens.empty() || setup.AccessTokens.size() > MaxPeerId ||
        setup.LootPointCount < 0 || setup.LootPointCount > kMaxLootPoints || setup.ModuleCount < 0 ||
        (setup.TimeOfDay && !(*setup.TimeOfDay >= 0.0f && *setup.TimeOfDay <= 1.0f))) {
        RelayLog(RelayLogLevel::Error, "relay server: invalid set-up for match \"" + setup.MatchId + "\"");
        return false;
    }
    // Only digests are kept, and they are made before the lock is taken because this work touches
    // no shared state.
    std::vector<AccessTokenDigest> digests;
    for (const auto& token : setup.AccessTokens) {
        if (token.empty() || token.size() > MaxTokenBytes) {
            RelayLog(RelayLogLevel::Error,
                     "relay server: match \"" + setup.MatchId + "\" has an unusable access token");
            return false;
        }
        digests.push_back(DigestAccessToken(token));
    }
    std::lock_guard lock(_mutex);
    if (_matches.contains(setup.MatchId)) {
        RelayLog(RelayLogLevel::Error, "relay server: match \"" + setup.MatchId + "\" exists already");
        return false;
    }
    // A token must be new within this set-up and across all matches, since _tokens maps one digest
    // to one participant. Each digest is searched among those before it: for A, B, A the search at
    // i = 2 covers A, B, finds A at 0 and refuses the match.
    for (std::size_t i = 0; i < digests.size(); ++i) {
        const bool repeated = std::find(digests.begin(), digests.begin() + static_cast<std::ptrdiff_t>(i),
                                        digests[i]) != digests.begin() + static_cast<std::ptrdiff_t>(i);
        if (repeated || _tokens.contains(digests[i])) {
            RelayLog(RelayLogLevel::Error, "relay server: match \"" + setup.MatchId + "\" repeats an access token");
            return false;
        }
    }

    auto match = std::make_unique<Match>();
    match->Id = setup.MatchId;
    match->Created = std::chrono::steady_clock::now();
    match->ScriptedAnswers = setup.ScriptedAnswers;
    match->ModuleCount = setup.ModuleCount;
    // All draws of the match come from this one generator, so their order matters for a fixed
    // seed. The time of day is drawn before the loot; when the set-up gives one, that draw is left
    // out and the loot draws start from an earlier generator state.
    match->Random.seed(setup.Seed ? *setup.Seed : std::random_device{}());
    match->TimeOfDay =
        setup.TimeOfDay ? *setup.TimeOfDay : std::uniform_real_distribution<float>(0.0f, 1.0f)(match->Random);
    for (int i = 0; i < setup.LootPointCount; ++i) {
        const std::int32_t kind = DrawLootKind(match->Random);
        match->Loot.push_back(
            LootPoint{i, FirstServerLootId + i, kind, DrawModule(match->Random, kind, setup.ModuleCount)});
    }
    for (std::size_t i = 0; i < digests.size(); ++i) {
        Participant participant;
        participant.Token = digests[i];
        match->Participants.push_back(participant);
        // The raw pointer stays good when `match` moves into _matches below, because only the
        // unique_ptr moves and not the Match it points to.
        _tokens.emplace(digests[i], std::pair{match.get(), static_cast<int>(i + 1)});
    }
    RelayLog(RelayLogLevel::Info, "relay server: match \"" + setup.MatchId + "\" created for " +
                                      std::to_string(digests.size()) + " participants");
    _matches.emplace(setup.MatchId, std::move(match));
    return true;
}

bool RelayServer::RemoveMatch(std::string_view matchId) {
    std::lock_guard lock(_mutex);
    auto it = _matches.find(matchId);
    if (it == _matches.end()) {
        return false;
    }
    // Leave is not called here, so the remaining peers get no notice of each other's going.
    // Cutting MatchOf keeps the later ConnectionClosed from reaching the freed match; the
    // connection entry itself stays until that call.
    Match& match = *it->second;
    for (auto& participant : match.Participants) {
        if (participant.Connection) {
            auto c = _connections.find(*participant.Connection);
            if (c != _connections.end()) {
                c->second.MatchOf = nullptr;
                c->second.Closing = true;
            }
            if (_link != nullptr) {
                _link->CloseConnection(*participant.Connection);
            }
        }
        _tokens.erase(participant.Token);
    }
    // Logged before the erase, which frees the match and its Id.
    RelayLog(RelayLogLevel::Info, "relay server: match \"" + match.Id + "\" removed");
    _matches.erase(it);
    return true;
}

bool RelayServer::RevokeParticipant(std::string_view matchId, int peerId) {
    std::lock_guard lock(_mutex);
    auto it = _matches.find(matchId);
    if (it == _matches.end() || peerId < 1 || peerId > static_cast<int>(it->second->Participants.size())) {
        return false;
    }
    // Revoke may leave the match with nobody connected or still to come, so the finish check has
    // to follow it. The match may be gone after that check.
    Revoke(*it->second, peerId);
    EraseIfFinished(*it->second);
    return true;
}

std::size_t RelayServer::ExpireUnclaimed(std::chrono::steady_clock::time_point now,
                                         std::chrono::steady_clock::duration wait) {
    std::lock_guard lock(_mutex);
    // Collected first and handled afterwards, because EraseIfFinished removes from _matches and
    // would invalidate the iterator of a loop over it. Erasing one match leaves the pointers to
    // the others valid.
    std::vector<Match*> due;
    for (auto& [id, match] : _matches) {
        if (now - match->Created >= wait) {
            due.push_back(match.get());
        }
    }
    std::size_t expired = 0;
    for (Match* match : due) {
        for (std::size_t i = 0; i < match->Participants.size(); ++i) {
            const auto& participant = match->Participants[i];
            // Revoke sets Revoked on these participants, so a later call neither revokes nor
            // counts them again. Players who have joined are left alone, even if they have since
            // disconnected.
            if (!participant.TokenUsed && !participant.Revoked) {
                Revoke(*match, static_cast<int>(i + 1));
                ++expired;
            }
        }
        EraseIfFinished(*match);  // may free `match`
    }
    if (expired > 0) {
        RelayLog(RelayLogLevel::Info, "relay server: " + std::to_string(expired) + " access tokens expired unused");
    }
    return expired;
}

// Takes the token back, cuts the connection if there is one and announces the departure. It does
// not erase the match; callers do that with EraseIfFinished once they are done with the reference.
void RelayServer::Revoke(Match& match, int peerId) {
    Participant& participant = match.Participants[static_cast<std::size_t>(peerId - 1)];
    // An unused token needs this mark so that EraseIfFinished stops waiting for its owner. A used
    // one already counts as settled once its connection is gone.
    if (!participant.TokenUsed) {
        participant.Revoked = true;
    }
    _tokens.erase(participant.Token);
    if (participant.Connection) {
        auto c = _connections.find(*participant.Connection);
        if (c != _connections.end()) {
            // With MatchOf null, the ConnectionClosed that follows finds no match and does not
            // announce the same departure twice. Closing drops frames that still arrive until
            // then.
            c->second.MatchOf = nullptr;
            c->second.Closing = true;
        }
        if (_link != nullptr) {
            _link->CloseConnection(*participant.Connection);
        }
    }
    // Skipped for a peer that disconnected earlier, as the others were told then. A participant
    // that never joined does go through Leave, which stops the match from waiting for it to load.
    if (!participant.Left) {
        Leave(match, peerId);
    }
}

bool RelayServer::HasMatch(std::string_view matchId) const {
    std::lock_guard lock(_mutex);
    return _matches.find(matchId) != _matches.end();
}

std::vector<int> RelayServer::ConnectedPeers(std::string_view matchId) const {
    std::lock_guard lock(_mutex);
    std::vector<int> peers;
    auto it = _matches.find(matchId);
    if (it != _matches.end()) {
        for (std::size_t i = 0; i < it->second->Participants.size(); ++i) {
            if (it->second->Participants[i].Connection) {
                peers.push_back(static_cast<int>(i + 1));
            }
        }
    }
    return peers;
}

// True means the frame was encoded for an existing match, not that anyone received it: targets
// that are unknown or not connected are passed over silently. This works whether or not
// ScriptedAnswers is set.
bool RelayServer::SendFromServer(std::string_view matchId, std::int32_t opCode, const RelayRecord& data,
                                 const std::vector<int>& targets, DeliveryIntent intent) {
    std::lock_guard lock(_mutex);
    auto it = _matches.find(matchId);
    if (it == _matches.end()) {
        return false;
    }
    Match& match = *it->second;
    const SharedRelayFrame frame = EncodeServerRecord(opCode, data, intent);
    if (frame == nullptr) {
        return false;
    }
    if (targets.empty()) {
        SendToAll(match, frame, intent);
        return true;
    }
    // SendToPeers does not remove duplicates, so a peer listed twice would otherwise get the frame
    // twice.
    std::vector<int> peers;
    for (int peer : targets) {
        if (std::find(peers.begin(), peers.end(), peer) == peers.end()) {
            peers.push_back(peer);
        }
    }
    SendToPeers(match, peers, frame, intent);
    return true;
}

void RelayServer::Attach(RelayServerLink* link) {
    // Sends happen under this same lock, so once Attach returns no call into the previous link is
    // still running.
    std::lock_guard lock(_mutex);
    _link = link;
}

void RelayServer::ConnectionOpened(RelayConnectionId connection) {
    std::lock_guard lock(_mutex);
    // Assigning a fresh value resets any state left under the same id.
    _connections[connection] = Connection{};
}

// Sorts frames by the state of the connection. Before an accepted hello anything else ends the
// connection; after it, a bad or unexpected frame is only dropped and the peer stays in the match.
void RelayServer::FrameReceived(RelayConnectionId id, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(_mutex);
    auto it = _connections.find(id);
    if (it == _connections.end() || it->second.Closing) {
        return;
    }
    Connection& connection = it->second;
    RelayFrame frame;
    // The payload record is decoded into the shared _scratch, which HandleServerOp reads later in
    // this call. The next frame overwrites it, so nothing may keep a reference to it.
    const bool valid = DecodeFrame(bytes, frame, _scratch);
    if (connection.MatchOf == nullptr) {
        if (!valid || frame.Kind != RelayFrameKind::Hello) {
            RelayLogRepeated(RelayLogLevel::Warning, "bad hello", "relay server: " + Describe(id) + " did not start with a valid hello (" +
                                                 std::to_string(bytes.size()) + " bytes); refused");
            connection.Closing = true;
            if (_link != nullptr) {
                // The refusal goes out before the close, since the link ends a connection only
                // after the frames sent earlier. In the other order the client might never learn
                // the reason.
                _link->SendFrame(
                    std::span(&id, 1),
                    std::make_shared<const std::vector<std::uint8_t>>(EncodeRefusedFrame(RelayRefusal::BadHello)),
                    DeliveryIntent::Reliable);
                _link->CloseConnection(id);
            }
            return;
        }
        HandleHello(id, connection, frame);
        return;
    }
    if (!valid) {
        RelayLogRepeated(RelayLogLevel::Warning, "malformed frame", "relay server: dropped a malformed frame of " + std::to_string(bytes.size()) +
                                             " bytes from peer " + std::to_string(connection.PeerId));
        return;
    }
    if (frame.Kind != RelayFrameKind::Send) {
        RelayLogRepeated(RelayLogLevel::Warning, "frame kind", "relay server: dropped a frame of kind " +
                                             std::to_string(static_cast<int>(frame.Kind)) + " from peer " +
                                             std::to_string(connection.PeerId));
        return;
    }
    HandleSend(connection, frame);
}

void RelayServer::ConnectionClosed(RelayConnectionId id) {
    std::lock_guard lock(_mutex);
    auto it = _connections.find(id);
    if (it == _connections.end()) {
        return;
    }
    // Copied out because the erase invalidates `it`. The match is null for a connection that never
    // joined or was revoked or removed, and then there is nobody to tell.
    Match* match = it->second.MatchOf;
    const int peer = it->second.PeerId;
    _connections.erase(it);
    if (match != nullptr) {
        Leave(*match, peer);
        EraseIfFinished(*match);
    }
}

// Admits a connection to the participant its token names. Each refusal is answered with its reason
// and closes the connection, leaving the participant and its token untouched.
void RelayServer::HandleHello(RelayConnectionId id, Connection& connection, const RelayFrame& frame) {
    auto refuse = [&](RelayRefusal reason, const std::string& why) {
        RelayLogRepeated(RelayLogLevel::Warning, "refused hello", "relay server: refused " + Describe(id) + ": " + why);
        connection.Closing = true;
        if (_link != nullptr) {
            _link->SendFrame(std::span(&id, 1),
                             std::make_shared<const std::vector<std::uint8_t>>(EncodeRefusedFrame(reason)),
                             DeliveryIntent::Reliable);
            _link->CloseConnection(id);
        }
    };
    if (frame.Version != WireVersion) {
        refuse(RelayRefusal::BadHello, "wire version " + std::to_string(frame.Version));
        return;
    }
    auto token = _tokens.find(DigestAccessToken(frame.AccessToken));
    if (token == _tokens.end()) {
        refuse(RelayRefusal::UnknownToken, "unknown access token " + MaskSecret(frame.AccessToken));
        return;
    }
    Match& match = *token->second.first;
    const int peer = token->second.second;
    Participant& participant = match.Participants[static_cast<std::size_t>(peer - 1)];
    // A used token stays in _tokens so that a second try gets this answer rather than
    // UnknownToken. TokenUsed is never cleared, so a player who drops out cannot come back with
    // the same token.
    if (participant.TokenUsed) {
        refuse(RelayRefusal::TokenUsed, "access token " + MaskSecret(frame.AccessToken) + " was used before");
        return;
    }
    participant.TokenUsed = true;
    participant.Connection = id;
    connection.MatchOf = &match;
    connection.PeerId = peer;
    RelayLog(RelayLogLevel::Info, "relay server: peer " + std::to_string(peer) + " joined match \"" + match.Id + "\"");

    // The newcomer gets its own id first, then one notice per peer already present. If 1 and 3 are
    // connected and 2 joins, 1 and 3 each hear that 2 joined, while 2 receives its welcome, joined
    // 1 and joined 3.
    SendToPeer(match, peer, std::make_shared<const std::vector<std::uint8_t>>(EncodeWelcomeFrame(peer)),
               DeliveryIntent::Reliable);
    SendToAll(match,
              std::make_shared<const std::vector<std::uint8_t>>(EncodePeerFrame(RelayFrameKind::PeerJoined, peer)),
              DeliveryIntent::Reliable, peer);
    for (std::size_t i = 0; i < match.Participants.size(); ++i) {
        const int other = static_cast<int>(i + 1);
        if (other != peer && match.Participants[i].Connection) {
            SendToPeer(
                match, peer,
                std::make_shared<const std::vector<std::uint8_t>>(EncodePeerFrame(RelayFrameKind::PeerJoined, other)),
                DeliveryIntent::Reliable);
        }
    }
}

// Re-encodes a client's frame once and shares it among the receivers. The sender id is taken from
// the connection, so it is the one assigned at the hello whatever the client sent.
void RelayServer::HandleSend(Connection& connection, const RelayFrame& frame) {
    Match& match = *connection.MatchOf;
    const int sender = connection.PeerId;
    std::vector<std::uint8_t> deliver;
    if (!EncodeDeliverFrame(frame.OpCode, sender, frame.Intent, frame.PayloadKind, frame.Payload, deliver)) {
        RelayLogRepeated(RelayLogLevel::Warning, "too large", "relay server: op " + std::to_string(frame.OpCode) + " from peer " +
                                             std::to_string(sender) + " is too large to forward");
        return;
    }
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(deliver));
    // No targets means everyone else. Such a frame returns here and never reaches HandleServerOp;
    // the server must be named as a target to answer.
    if (frame.Targets.empty()) {
        SendToAll(match, shared, frame.Intent, sender);
        return;
    }
    const auto peerCount = static_cast<int>(match.Participants.size());
    bool toServer = false;
    std::vector<int> peers;
    // With four participants, targets 0, 3, 3, 9 set toServer and leave just peer 3: the repeat
    // and the id past the last participant are dropped. A sender that lists itself does get its
    // own packet back.
    for (int target : frame.Targets) {
        if (target == RelayServerPeerId) {
            toServer = true;
        } else if (target <= peerCount && std::find(peers.begin(), peers.end(), target) == peers.end()) {
            peers.push_back(target);
        }
    }
    // Peers get the original packet before the server's answer to it is sent.
    SendToPeers(match, peers, shared, frame.Intent);
    if (toServer) {
        HandleServerOp(match, sender, frame.OpCode, frame);
    }
}

void RelayServer::HandleServerOp(Match& match, int sender, std::int32_t opCode, const RelayFrame& frame) {
    if (!match.ScriptedAnswers) {
        return;
    }
    Participant& participant = match.Participants[static_cast<std::size_t>(sender - 1)];
    switch (opCode) {
        case RelayOps::ImReady:
            participant.Loaded = true;
            // Set-up goes out before any all-loaded message; both are reliable and from peer 0, so
            // the client receives them in that order.
            SendSetUp(match, sender);
            // Once the match has been announced as loaded, a peer that reports ready later, or
            // again, gets the message alone instead of a second broadcast.
            if (match.AllLoadedSent) {
                SendRecord(match, sender, RelayOps::ImReady, RelayRecord{}, DeliveryIntent::Reliable);
            } else {
                MaybeSendAllLoaded(match);
            }
            return;
        case RelayOps::SpawnLootOnDead: {
            // _scratch holds this packet's record only for a record payload; with any other kind
            // there is nothing to nest in the answer.
            if (frame.PayloadKind != RelayPayloadKind::Record) {
                RelayLogRepeated(RelayLogLevel::Warning, "op 153",
                                 "relay server: op 153 from peer " + std::to_string(sender) + " carries no record; dropped");
                return;
            }
            // Drawn once here and sent to all, the sender included, so that every client shows the
            // same loot.
            const std::int32_t kind = DrawLootKind(match.Random);
            RelayRecord answer;
            answer.SetRecord(1, _scratch);
            answer.SetInt(2, kind);
            answer.SetInt(3, DrawModule(match.Random, kind, match.ModuleCount));
            SendRecordToAll(match, RelayOps::SpawnLootOnDead, answer);
            return;
        }
        default:
            RelayLog(RelayLogLevel::Debug, "relay server: op " + std::to_string(opCode) + " from peer " +
                                               std::to_string(sender) + " has no server answer");
            return;
    }
}

// Sends one op 151 per loot point and then op 152, once per participant: a repeated ready report
// stops at SetUpSent. The values were drawn in CreateMatch, so all participants get the same ones.
void RelayServer::SendSetUp(Match& match, int peerId) {
    Participant& participant = match.Participants[static_cast<std::size_t>(peerId - 1)];
    if (participant.SetUpSent) {
        return;
    }
    participant.SetUpSent = true;
    RelayRecord record;
    for (const LootPoint& point : match.Loot) {
        // One record serves all messages, so it is emptied before each; otherwise slots 2 to 4 of
        // the last loot point would travel with the time of day.
        record.Clear();
        record.SetInt(1, point.Index).SetInt(2, point.Id).SetInt(3, point.Kind).SetInt(4, point.Module);
        SendRecord(match, peerId, RelayOps::LootSpawnPoint, record, DeliveryIntent::Reliable);
    }
    record.Clear();
    record.SetFloat(1, match.TimeOfDay);
    SendRecord(match, peerId, RelayOps::TimeOfDay, record, DeliveryIntent::Reliable);
}

// Called whenever a peer loads or leaves, as either may settle the last one awaited. With 1 and 2
// loaded and 3 still loading nothing is sent; if 3 then leaves, the message goes out. A
// participant that has not joined holds it back until it is revoked.
void RelayServer::MaybeSendAllLoaded(Match& match) {
    if (match.AllLoadedSent || !match.ScriptedAnswers) {
        return;
    }
    // Without this test a match whose participants all left before loading would be announced as
    // loaded, since leaving alone satisfies allDone.
    const bool anyLoaded = std::any_of(match.Participants.begin(), match.Participants.end(),
                                       [](const Participant& p) { return p.Loaded; });
    const bool allDone = std::all_of(match.Participants.begin(), match.Participants.end(),
                                     [](const Participant& p) { return p.Loaded || p.Left; });
    if (!anyLoaded || !allDone) {
        return;
    }
    match.AllLoadedSent = true;
    RelayLog(RelayLogLevel::Info, "relay server: every player of match \"" + match.Id + "\" is loaded");
    SendRecordToAll(match, RelayOps::ImReady, RelayRecord{});
}

void RelayServer::SendRecord(Match& match, int peerId, std::int32_t opCode, const RelayRecord& data,
                             DeliveryIntent intent) {
    // SendToPeers would skip an absent peer anyway; testing here saves the encoding.
    if (!match.Participants[static_cast<std::size_t>(peerId - 1)].Connection) {
        return;
    }
    if (auto frame = EncodeServerRecord(opCode, data, intent)) {
        SendToPeer(match, peerId, frame, intent);
    }
}

void RelayServer::SendRecordToAll(Match& match, std::int32_t opCode, const RelayRecord& data) {
    if (auto frame = EncodeServerRecord(opCode, data, DeliveryIntent::Reliable)) {
        SendToAll(match, frame, DeliveryIntent::Reliable);
    }
}

SharedRelayFrame RelayServer::EncodeServerRecord(std::int32_t opCode, const RelayRecord& data, DeliveryIntent intent) {
    // The payload buffer is reused between calls, but the frame is a new vector each time, because
    // the link may hold the shared frame long after this call.
    _encodeBuffer.clear();
    std::vector<std::uint8_t> frame;
    if (!EncodeRecord(data, _encodeBuffer) ||
        !EncodeDeliverFrame(opCode, RelayServerPeerId, intent, RelayPayloadKind::Record, _encodeBuffer, frame)) {
        RelayLog(RelayLogLevel::Error, "relay server: op " + std::to_string(opCode) + " could not be encoded");
        return nullptr;
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(frame));
}

void RelayServer::SendToPeers(Match& match, std::span<const int> peerIds, const SharedRelayFrame& frame,
                              DeliveryIntent intent) {
    if (_link == nullptr) {
        return;
    }
    _receivers.clear();
    for (int peer : peerIds) {
        // SendFromServer passes its targets on unchecked, so ids outside 1 to the participant
        // count, the server's 0 among them, are filtered here before they are used as an index.
        if (peer < 1 || peer > static_cast<int>(match.Participants.size())) {
            continue;
        }
        if (const auto& connection = match.Participants[static_cast<std::size_t>(peer - 1)].Connection) {
            _receivers.push_back(*connection);
        }
    }
    if (!_receivers.empty()) {
        // The link is given a view of _receivers, which the next send overwrites, so an
        // implementation that queues must copy the ids. An empty list is not passed on.
        _link->SendFrame(_receivers, frame, intent);
    }
}

void RelayServer::SendToPeer(Match& match, int peerId, const SharedRelayFrame& frame, DeliveryIntent intent) {
    SendToPeers(match, std::span(&peerId, 1), frame, intent);
}

void RelayServer::SendToAll(Match& match, const SharedRelayFrame& frame, DeliveryIntent intent, int except) {
    if (_link == nullptr) {
        return;
    }
    _receivers.clear();
    for (std::size_t i = 0; i < match.Participants.size(); ++i) {
        const auto& connection = match.Participants[i].Connection;
        // Peer ids start at 1, so the default `except` of 0 matches nobody.
        if (connection && static_cast<int>(i + 1) != except) {
            _receivers.push_back(*connection);
        }
    }
    if (!_receivers.empty()) {
        _link->SendFrame(_receivers, frame, intent);
    }
}

// Marks the participant as gone for good and tells the rest. The match must still exist, and
// callers run EraseIfFinished afterwards, not before.
void RelayServer::Leave(Match& match, int peerId) {
    Participant& participant = match.Participants[static_cast<std::size_t>(peerId - 1)];
    // Cleared before the notices so that the broadcasts below do not address the peer that left.
    participant.Connection.reset();
    participant.Left = true;
    RelayLog(RelayLogLevel::Info, "relay server: peer " + std::to_string(peerId) + " left match \"" + match.Id + "\"");
    RelayRecord left;
    left.SetInt(1, peerId);
    // Each remaining peer gets the transport's notice, then op 803.
    SendToAll(match,
              std::make_shared<const std::vector<std::uint8_t>>(EncodePeerFrame(RelayFrameKind::PeerLeft, peerId)),
              DeliveryIntent::Reliable);
    if (auto disconnected = EncodeServerRecord(RelayOps::UserDisconnected, left, DeliveryIntent::Reliable)) {
        SendToAll(match, disconnected, DeliveryIntent::Reliable);
    }
    // The peer that left may have been the last one still loading.
    MaybeSendAllLoaded(match);
}

// Frees the match once each participant has used or lost its token and none is connected. A token
// that is still unused keeps the match alive, even when everyone who joined has left. Callers must
// not touch the reference afterwards.
void RelayServer::EraseIfFinished(Match& match) {
    const bool finished = std::all_of(match.Participants.begin(), match.Participants.end(),
                                      [](const Participant& p) { return (p.TokenUsed || p.Revoked) && !p.Connection; });
    if (!finished) {
        return;
    }
    // Used tokens were kept to recognise reuse; they go now because their entries point to the
    // match about to be freed.
    for (const auto& participant : match.Participants) {
        _tokens.erase(participant.Token);
    }
    // A copy, so that the key stays valid while the erase destroys the match holding the original.
    const std::string id = match.Id;
    RelayLog(RelayLogLevel::Info, "relay server: match \"" + id + "\" finished");
    _matches.erase(id);
}

std::int32_t RelayServer::DrawLootKind(std::mt19937& random) {
    // The odds of the clients' offline roll: module 50 %, armour 20 %, health 15 %, ammo 15 %,
    // a non-module kind is its big variant 30 % of the time.
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    const double v = draw(random);
    // Drawn even when a module makes it unnecessary, so each call makes the same two draws.
    const double w = draw(random);
    if (v < 0.5) {
        return 6;
    }
    // The even number is the small variant and the next odd one the big. For v = 0.6, w = 0.8 the
    // result is 0 + 1 = 1; for v = 0.75, w = 0.5 it is 2; for v = 0.9, w = 0.9 it is 5.
    const std::int32_t small = v < 0.7 ? 0 : v < 0.85 ? 2 : 4;
    return w > 0.7 ? small + 1 : small;
}

std::int32_t RelayServer::DrawModule(std::mt19937& random, std::int32_t kind, int moduleCount) {
    // Other kinds have no module, and a count of 0 would give the distribution an upper bound of
    // -1, below its lower one. No random number is used up in these cases.
    if (kind != 6 || moduleCount <= 0) {
        return -1;
    }
    // Both bounds are inclusive: a count of 3 gives 0, 1 or 2.
    return std::uniform_int_distribution<std::int32_t>(0, moduleCount - 1)(random);
}

}  // namespace backend
