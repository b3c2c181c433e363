// Shared by the files that implement GameService; not part of the service's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/service/AccountStore.h"
#include "backend/service/DataObject.h"
#include "backend/service/GameService.h"
#include "backend/service/PasswordWorkers.h"

namespace backend {
namespace detail {

constexpr std::size_t kMaxDisplayNameChars = 32;
constexpr std::size_t kMaxIdBytes = 64;
constexpr std::size_t kMaxCodeBytes = 64;

// Ext code of the friend table the service pushes; players may not send it themselves.
constexpr char kFriendTableUpdate[] = "FriendTableUpdate";

// A display name players can look each other up by (name#tag), 1 to 32 printable characters.
bool ValidDisplayName(const std::string& name);

nlohmann::json FriendsJson(const FriendTable& table);

// One event request being answered.
struct EventCall {
    ConnectionId Connection = 0;
    AccountRecord Caller;
    std::string EventKey;
    DataObject Attributes;
    nlohmann::json Errors = nlohmann::json::object();
    nlohmann::json ScriptData = nlohmann::json::object();

    void Error(const std::string& key, const std::string& text) { Errors[key] = text; }
    bool Failed() const { return !Errors.empty(); }

    // Each records an error under `key` and gives nothing when the attribute is absent or wrong.
    std::optional<std::string> Text(const std::string& key, std::size_t maxBytes);
    // Missing reads as empty.
    std::optional<std::string> OptionalText(const std::string& key, std::size_t maxBytes);
    std::optional<int> Int(const std::string& key);
    std::optional<bool> Flag(const std::string& key);
    std::optional<std::vector<std::string>> TextList(const std::string& key, std::size_t maxItems);
};

}  // namespace detail

struct GameService::Impl {
    struct Connection {
        PushSink Sink;
        OutputRoom Room;
        std::string AccountId;  // empty while signed out
        bool Unique = false;
        int PasswordJobs = 0;  // registrations and sign-ins waiting for the workers
        std::uint64_t SessionStarted = 0;  // order of sign-in among the account's sessions
    };
    struct Participant {
        std::string Id;
        std::string DisplayName;
        int PeerId = 0;
    };
    struct LiveMatch {
        std::string Id;
        std::string ShortCode;
        int Units = 0;
        std::vector<Participant> Participants;
        std::set<std::string> Reported;
        std::set<std::string> Left;
        std::set<std::string> Gone;  // searched again: out for good, their tokens revoked
        std::int64_t ExpiresMs = 0;
        bool HasRelay = false;
    };
    using Handler = void (Impl::*)(detail::EventCall&);

    ServiceSettings Settings;
    AccountStore Store;
    Matchmaker Matches;
    IMatchRelayRegistry* Relay = nullptr;
    ConnectionId NextConnection = 1;
    std::uint64_t NextSession = 1;
    std::map<ConnectionId, Connection> Connections;
    // Player data each online account may still send now (bytes), and when it was last topped up.
    struct DataAllowance {
        double Bytes = 0;
        std::int64_t AtMs = 0;
    };
    std::unordered_map<std::string, DataAllowance> PlayerDataAllowance;
    std::map<std::string, LiveMatch> LiveMatches;
    // The match each player may still report a result for.
    std::unordered_map<std::string, std::string> ResultTicket;
    // The online match each player was last matched into while it lives: one at a time.
    std::unordered_map<std::string, std::string> OnlineMatchOf;
    std::size_t OnlineMatchCount = 0;
    // No match expires before this (the soonest expiry), so Update need not look at each.
    std::int64_t NextExpiryMs = 0;
    static constexpr int kMaxQueuedPasswordJobs = 256;
    int QueuedPasswordJobs = 0;
    // Last: stopped first, before what finished work would touch.
    std::unique_ptr<PasswordWorkers> Workers;

    explicit Impl(ServiceSettings settings);

    std::int64_t Now() const;

    // ---- messages ----

    static nlohmann::json AnswerFor(const nlohmann::json& request);
    static nlohmann::json ErrorAnswer(const nlohmann::json& request, const std::string& key, const std::string& text);
    void Push(ConnectionId id, const nlohmann::json& message);
    std::vector<ConnectionId> ConnectionsOf(const std::string& accountId) const;
    void PushToAccount(const std::string& accountId, const nlohmann::json& message);
    bool IsOnline(const std::string& accountId) const;
    nlohmann::json AccountJson(const AccountRecord& account, bool own) const;
    void PushFriendTable(const std::string& accountId);
    // Nothing when the answer comes later through the connection's sink (`mayDefer` only).
    std::optional<nlohmann::json> Handle(ConnectionId id, const nlohmann::json& request, bool mayDefer);

    // ---- sessions and sign-in ----

    std::string StartSession(ConnectionId id, const AccountRecord& account);
    void Terminate(ConnectionId id, const std::string& reason);
    void EndSession(ConnectionId id);
    std::optional<AccountRecord> SessionAccount(ConnectionId id);
    // `work` (the hashing) on the workers when the answer may come later, then `finish` on this
    // thread; or both at once. Answers "busy" at once when the connection has too many waiting.
    std::optional<nlohmann::json> WithPasswordWork(ConnectionId id, const nlohmann::json& request, bool mayDefer,
                                                   std::function<void()> work, std::function<nlohmann::json()> finish);
    std::optional<nlohmann::json> Register(ConnectionId id, const nlohmann::json& request, bool mayDefer);
    std::optional<nlohmann::json> Authenticate(ConnectionId id, const nlohmann::json& request, bool mayDefer);

    // ---- matchmaking and live matches ----

    nlohmann::json Matchmaking(ConnectionId id, const nlohmann::json& request);
    void OpenOfflineTicket(const std::string& accountId, const std::string& shortCode);
    void OfflineMatch(detail::EventCall& call);
    void NotFound(const std::string& accountId, const std::string& shortCode);
    void FormMatch(const Matchmaker::Group& group);
    void CloseMatch(std::map<std::string, LiveMatch>::iterator match);
    // The match takes no more results (its participants' tickets go).
    void EndResults(const LiveMatch& match);
    // The others of a running match hear that a participant is gone.
    void LeaveMatch(const std::string& accountId);
    // A new search (or match) of the player: it leaves its earlier online match for good.
    void AbandonOnlineMatch(const std::string& accountId);
    // Ends the match once each participant has left it for good or is offline.
    void CloseIfDeserted(const std::string& matchId);
    void AddLiveMatch(LiveMatch match);
    void Update();

    // ---- event requests ----

    nlohmann::json Event(ConnectionId id, const nlohmann::json& request);
    std::optional<AccountRecord> ResolvePlayer(detail::EventCall& call, const std::string& key);
    void ServerTime(detail::EventCall& call);
    void ApplicationVersion(detail::EventCall& call);
    void UniqueConnection(detail::EventCall& call);
    void AccountInfoGet(detail::EventCall& call);
    void AccountsInfoGet(detail::EventCall& call);
    void StatisticsInfoGet(detail::EventCall& call);
    void FriendsInfoGet(detail::EventCall& call);
    void SkinSet(detail::EventCall& call);
    void DisplayNameSet(detail::EventCall& call);
    void MatchPostData(detail::EventCall& call);

    // ---- friends, parties and player data ----

    // A friend request to `target`, or the acceptance of theirs when they asked first.
    void RequestFriend(detail::EventCall& call, const AccountRecord& target);
    std::optional<AccountRecord> OtherPlayer(detail::EventCall& call, const std::string& key);
    void FriendAddByName(detail::EventCall& call);
    void FriendAdd(detail::EventCall& call);
    void FriendRemove(detail::EventCall& call);
    void RemoveFromBlackList(detail::EventCall& call);
    void TeamMatch(detail::EventCall& call);
    void SendDataToPlayer(detail::EventCall& call);
    // Player-to-player data, stamped with the sender the session vouches for.
    void DeliverPlayerData(detail::EventCall& call, const std::string& targetId, const std::string& extCode,
                           const std::string& dataText);
    // False when the account has sent its share of player data for now; else takes `bytes` of it.
    bool TakePlayerDataAllowance(const std::string& accountId, std::size_t bytes);
};

}  // namespace backend
