#include "backend/service/GameService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "backend/service/AccountStore.h"
#include "backend/service/DataObject.h"
#include "backend/service/Log.h"
#include "backend/service/Paths.h"
#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

constexpr std::size_t kMaxUserNameBytes = 128;
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kMaxDisplayNameChars = 32;
constexpr std::size_t kMaxIdBytes = 64;
constexpr std::size_t kMaxCodeBytes = 64;
constexpr std::size_t kMaxListItems = 100;
constexpr std::size_t kMaxPartyMembers = 16;

// Ext code of the friend table the service pushes; players may not send it themselves.
constexpr char kFriendTableUpdate[] = "FriendTableUpdate";
constexpr char kBlockedError[] = "UserIsBlockedException";

// Number of code points when `text` is valid UTF-8 without control characters.
std::optional<std::size_t> PrintableLength(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0x20 || code == 0x7F ||
            (code >= 0x80 && code < 0xA0)) {
            return std::nullopt;
        }
        i += length;
        ++count;
    }
    return count;
}

bool ValidUserName(const std::string& name) {
    const auto length = PrintableLength(name);
    return length && *length > 0 && name.size() <= kMaxUserNameBytes;
}

// "#" joins name and tag when players look each other up, so a name cannot hold one.
bool ValidDisplayName(const std::string& name) {
    const auto length = PrintableLength(name);
    return length && *length > 0 && *length <= kMaxDisplayNameChars && name.find('#') == std::string::npos &&
           name.find_first_not_of(' ') != std::string::npos;
}

std::int64_t SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

nlohmann::json StatisticsJson(const StatisticsRecord& stats) {
    return {{"experience", stats.Experience},   {"kills", stats.Kills},
            {"doubleKills", stats.DoubleKills}, {"tripleKills", stats.TripleKills},
            {"wins", stats.Wins},               {"battles", stats.Battles},
            {"lootPickUps", stats.LootPickUps}, {"gunsPickUps", stats.GunsPickUps},
            {"vehiclePickUps", stats.VehiclePickUps}};
}

nlohmann::json FriendsJson(const FriendTable& table) {
    return {{"friends", table.Friends},
            {"outRequest", table.OutRequests},
            {"inRequest", table.InRequests},
            {"blackList", table.BlackList}};
}

// Experience for one match by place, as the end-of-match screen shows it.
int ExperienceFor(int place, int kills) {
    if (place <= 1) {
        return 50;
    }
    if (place <= 4) {
        return kills + 20;
    }
    if (place <= 9) {
        return kills + 15;
    }
    if (place <= 19) {
        return kills + 10;
    }
    return kills + 5;
}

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

    std::optional<std::string> Text(const std::string& key, std::size_t maxBytes) {
        if (!Attributes.Contains(key)) {
            Error(key, "missing");
            return std::nullopt;
        }
        auto value = Attributes.GetString(key);
        if (!value) {
            Error(key, "expected text");
            return std::nullopt;
        }
        if (value->size() > maxBytes) {
            Error(key, "too long");
            return std::nullopt;
        }
        return value;
    }
    // Missing reads as empty.
    std::optional<std::string> OptionalText(const std::string& key, std::size_t maxBytes) {
        if (!Attributes.Contains(key)) {
            return std::string();
        }
        return Text(key, maxBytes);
    }
    std::optional<int> Int(const std::string& key) {
        if (!Attributes.Contains(key)) {
            Error(key, "missing");
            return std::nullopt;
        }
        auto value = Attributes.GetInt(key);
        if (!value) {
            Error(key, "expected a 32-bit integer");
        }
        return value;
    }
    std::optional<bool> Flag(const std::string& key) {
        auto value = Int(key);
        if (!value) {
            return std::nullopt;
        }
        if (*value != 0 && *value != 1) {
            Error(key, "expected 0 or 1");
            return std::nullopt;
        }
        return *value == 1;
    }
    std::optional<std::vector<std::string>> TextList(const std::string& key, std::size_t maxItems) {
        if (!Attributes.Contains(key)) {
            Error(key, "missing");
            return std::nullopt;
        }
        auto value = Attributes.GetStringList(key);
        if (!value) {
            Error(key, "expected a list of texts");
            return std::nullopt;
        }
        if (value->size() > maxItems) {
            Error(key, "too many entries");
            return std::nullopt;
        }
        for (const auto& item : *value) {
            if (item.size() > kMaxIdBytes) {
                Error(key, "entry too long");
                return std::nullopt;
            }
        }
        return value;
    }
};

}  // namespace

struct GameService::Impl {
    struct Connection {
        PushSink Sink;
        std::string AccountId;  // empty while signed out
        bool Unique = false;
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
        std::int64_t ExpiresMs = 0;
        bool HasRelay = false;
    };
    using Handler = void (Impl::*)(EventCall&);

    ServiceSettings Settings;
    AccountStore Store;
    Matchmaker Matches;
    IMatchRelayRegistry* Relay = nullptr;
    ConnectionId NextConnection = 1;
    std::map<ConnectionId, Connection> Connections;
    std::map<std::string, LiveMatch> LiveMatches;
    // The match each player may still report a result for.
    std::unordered_map<std::string, std::string> ResultTicket;

    explicit Impl(ServiceSettings settings)
        : Settings(std::move(settings)), Store(Settings.DatabasePath), Matches(Settings.MatchRules) {
        EnsureSodium();
    }

    std::int64_t Now() const { return Settings.ClockMs ? Settings.ClockMs() : SystemNowMs(); }

    // ---- messages ----

    static nlohmann::json AnswerFor(const nlohmann::json& request) {
        nlohmann::json answer = {{p::kType, p::kAnswer}, {p::kScriptData, nlohmann::json::object()}};
        if (request.is_object()) {
            auto id = request.find(p::kRequestId);
            if (id != request.end() && id->is_number_integer()) {
                answer[p::kRequestId] = *id;
            }
        }
        return answer;
    }

    static nlohmann::json ErrorAnswer(const nlohmann::json& request, const std::string& key, const std::string& text) {
        auto answer = AnswerFor(request);
        answer[p::kErrors] = {{key, text}};
        return answer;
    }

    void Push(ConnectionId id, const nlohmann::json& message) {
        auto it = Connections.find(id);
        if (it == Connections.end() || !it->second.Sink) {
            return;
        }
        // Copy: a sink may close connections while it runs.
        auto sink = it->second.Sink;
        try {
            sink(message);
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("push failed: ") + error.what());
        }
    }

    std::vector<ConnectionId> ConnectionsOf(const std::string& accountId) const {
        std::vector<ConnectionId> ids;
        for (const auto& [id, connection] : Connections) {
            if (!accountId.empty() && connection.AccountId == accountId) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    void PushToAccount(const std::string& accountId, const nlohmann::json& message) {
        for (auto id : ConnectionsOf(accountId)) {
            Push(id, message);
        }
    }

    bool IsOnline(const std::string& accountId) const { return !ConnectionsOf(accountId).empty(); }

    nlohmann::json AccountJson(const AccountRecord& account, bool own) const {
        // The platform id goes to its owner only.
        return {{"gameSparksId", account.Id},
                {"googleId", own ? account.UserName : std::string()},
                {"googleAvatarUrl", account.AvatarUrl},
                {"displayName", account.DisplayName},
                {"tag", account.Tag},
                {"isOnline", IsOnline(account.Id)},
                {"currency1", account.Currency1},
                {"currency2", account.Currency2},
                {"currentSkinIndex", account.SkinIndex}};
    }

    void PushFriendTable(const std::string& accountId) {
        if (accountId.empty() || !IsOnline(accountId)) {
            return;
        }
        PushToAccount(accountId, {{p::kType, p::kScriptMessage},
                                  {p::kExtCode, kFriendTableUpdate},
                                  {p::kData, FriendsJson(Store.Friends(accountId))},
                                  {p::kSenderId, ""},
                                  {p::kSenderDisplayName, ""}});
    }

    // ---- sessions ----

    std::string StartSession(ConnectionId id, const AccountRecord& account) {
        EndSession(id);
        // The client's proof of sign-in; the connection itself carries the session here, so the
        // service keeps no copy.
        auto token = RandomHex(32);
        auto& connection = Connections.at(id);
        connection.AccountId = account.Id;
        connection.Unique = false;
        // A session that asked to be the only one ends when the account signs in elsewhere.
        for (auto& [otherId, other] : Connections) {
            if (otherId != id && other.AccountId == account.Id && other.Unique) {
                Terminate(otherId, "signed in elsewhere");
            }
        }
        return token;
    }

    void Terminate(ConnectionId id, const std::string& reason) {
        Push(id, {{p::kType, p::kSessionTerminated}, {p::kReason, reason}});
        EndSession(id);
    }

    void EndSession(ConnectionId id) {
        auto it = Connections.find(id);
        if (it == Connections.end() || it->second.AccountId.empty()) {
            return;
        }
        const auto accountId = std::exchange(it->second.AccountId, {});
        it->second.Unique = false;
        if (IsOnline(accountId)) {
            return;  // still signed in elsewhere
        }
        Matches.Leave(accountId);
        LeaveMatch(accountId);
    }

    // The others of a running match hear that a participant is gone.
    void LeaveMatch(const std::string& accountId) {
        auto ticket = ResultTicket.find(accountId);
        if (ticket == ResultTicket.end()) {
            return;
        }
        auto match = LiveMatches.find(ticket->second);
        if (match == LiveMatches.end() || match->second.Participants.size() < 2 ||
            match->second.Reported.contains(accountId) || !match->second.Left.insert(accountId).second) {
            return;
        }
        nlohmann::json participants = nlohmann::json::array();
        for (const auto& participant : match->second.Participants) {
            if (!match->second.Left.contains(participant.Id)) {
                participants.push_back({{p::kId, participant.Id},
                                        {p::kDisplayName, participant.DisplayName},
                                        {p::kPeerId, participant.PeerId}});
            }
        }
        const nlohmann::json message = {{p::kType, p::kMatchUpdated},
                                        {p::kMatchId, match->second.Id},
                                        {p::kMatchShortCode, match->second.ShortCode},
                                        {p::kParticipants, participants}};
        for (const auto& participant : match->second.Participants) {
            if (!match->second.Left.contains(participant.Id)) {
                PushToAccount(participant.Id, message);
            }
        }
    }

    std::optional<AccountRecord> SessionAccount(ConnectionId id) {
        auto it = Connections.find(id);
        if (it == Connections.end() || it->second.AccountId.empty()) {
            return std::nullopt;
        }
        return Store.FindById(it->second.AccountId);
    }

    // ---- registration and authentication ----

    nlohmann::json Register(ConnectionId id, const nlohmann::json& request) {
        auto answer = AnswerFor(request);
        const DataObject fields(request);
        auto displayName = fields.GetString(p::kDisplayName);
        auto userName = fields.GetString(p::kUserName);
        auto password = fields.GetString(p::kPassword);
        if (!displayName || !userName || !password) {
            answer[p::kErrors] = {{"request", "registration needs displayName, userName and password as text"}};
            return answer;
        }
        if (!ValidUserName(*userName)) {
            answer[p::kErrors] = {{p::kUserName, "invalid"}};
            return answer;
        }
        if (password->empty() || password->size() > kMaxPasswordBytes) {
            answer[p::kErrors] = {{p::kPassword, "invalid"}};
            return answer;
        }
        if (!ValidDisplayName(*displayName)) {
            answer[p::kErrors] = {{p::kDisplayName, "invalid"}};
            return answer;
        }
        if (Store.FindByUserName(*userName)) {
            answer[p::kErrors] = {{p::kUserName, "taken"}};
            answer[p::kNewPlayer] = false;
            return answer;
        }
        auto hash = HashPassword(*password, Settings.HashCost);
        if (!hash) {
            answer[p::kErrors] = {{"service", "busy"}};
            return answer;
        }
        AccountRecord account;
        switch (Store.CreateAccount(*userName, *displayName, *hash, account)) {
            case AccountStore::CreateOutcome::UserNameTaken:
                answer[p::kErrors] = {{p::kUserName, "taken"}};
                answer[p::kNewPlayer] = false;
                return answer;
            case AccountStore::CreateOutcome::NoFreeTag:
                answer[p::kErrors] = {{p::kDisplayName, "no free tag for this name"}};
                return answer;
            case AccountStore::CreateOutcome::Created:
                break;
        }
        answer[p::kUserId] = account.Id;
        answer[p::kDisplayName] = account.DisplayName;
        answer[p::kNewPlayer] = true;
        answer[p::kSessionToken] = StartSession(id, account);
        Log(LogLevel::Info, "registered player " + account.Id);
        return answer;
    }

    nlohmann::json Authenticate(ConnectionId id, const nlohmann::json& request) {
        auto answer = AnswerFor(request);
        const DataObject fields(request);
        auto userName = fields.GetString(p::kUserName);
        auto password = fields.GetString(p::kPassword);
        if (!userName || !password) {
            answer[p::kErrors] = {{"request", "authentication needs userName and password as text"}};
            return answer;
        }
        std::optional<AccountRecord> account;
        if (userName->size() <= kMaxUserNameBytes && password->size() <= kMaxPasswordBytes) {
            account = Store.FindByUserName(*userName);
        }
        const auto hash = account ? Store.PasswordHash(account->Id) : std::nullopt;
        if (!account || !hash || !VerifyPassword(*hash, *password)) {
            answer[p::kErrors] = {{"credentials", "wrong user name or password"}};
            return answer;
        }
        answer[p::kUserId] = account->Id;
        answer[p::kDisplayName] = account->DisplayName;
        answer[p::kNewPlayer] = false;
        answer[p::kSessionToken] = StartSession(id, *account);
        return answer;
    }

    // ---- matchmaking ----

    nlohmann::json Matchmaking(ConnectionId id, const nlohmann::json& request) {
        auto answer = AnswerFor(request);
        auto account = SessionAccount(id);
        if (!account) {
            answer[p::kErrors] = {{"session", "not signed in"}};
            return answer;
        }
        const DataObject fields(request);
        auto shortCode = fields.GetString(p::kMatchShortCode);
        if (!shortCode || Matches.FindRule(*shortCode) == nullptr) {
            answer[p::kErrors] = {{p::kMatchShortCode, "unknown match"}};
            return answer;
        }
        if (fields.Contains(p::kSkill) && !fields.GetInt(p::kSkill)) {
            answer[p::kErrors] = {{p::kSkill, "expected a 32-bit integer"}};
            return answer;
        }
        const auto action = fields.GetString(p::kAction).value_or("");
        if (action == p::kCancelAction) {
            Matches.Leave(account->Id);
        } else if (action.empty()) {
            Matches.Enter({account->Id}, *shortCode, "", Now());
        } else {
            answer[p::kErrors] = {{p::kAction, "unknown action"}};
        }
        return answer;
    }

    void OpenOfflineTicket(const std::string& accountId, const std::string& shortCode) {
        LiveMatch match;
        match.Id = "offline-" + RandomHex(12);
        match.ShortCode = shortCode;
        match.Units = Settings.OfflineMatchUnits;
        match.Participants.push_back(Participant{accountId, "", 1});
        match.ExpiresMs = Now() + static_cast<std::int64_t>(Settings.MatchLifetimeSeconds * 1000.0);
        ResultTicket[accountId] = match.Id;
        LiveMatches.emplace(match.Id, std::move(match));
    }

    void NotFound(const std::string& accountId, const std::string& shortCode) {
        OpenOfflineTicket(accountId, shortCode);
        PushToAccount(accountId, {{p::kType, p::kMatchNotFound}, {p::kMatchShortCode, shortCode}});
    }

    void FormMatch(const Matchmaker::Group& group) {
        RelayMatch relayMatch;
        relayMatch.MatchId = RandomHex(12);
        relayMatch.MatchShortCode = group.ShortCode;
        int peer = 1;
        for (const auto& player : group.Players) {
            auto account = Store.FindById(player);
            relayMatch.Participants.push_back(
                RelayParticipant{player, account ? account->DisplayName : std::string(), peer++, RandomHex(32)});
        }
        std::optional<RelayEndpoint> endpoint;
        if (Relay != nullptr) {
            try {
                endpoint = Relay->OpenMatch(relayMatch);
            } catch (const std::exception& error) {
                Log(LogLevel::Error, std::string("relay refused a match: ") + error.what());
            }
        }
        if (!endpoint) {
            Log(LogLevel::Warning, "no relay session for a match of " + std::to_string(group.Players.size()) +
                                       " players; they are told no match was found");
            for (const auto& player : group.Players) {
                NotFound(player, group.ShortCode);
            }
            return;
        }
        LiveMatch match;
        match.Id = relayMatch.MatchId;
        match.ShortCode = group.ShortCode;
        match.Units = Settings.OnlineMatchUnits;
        match.HasRelay = true;
        match.ExpiresMs = Now() + static_cast<std::int64_t>(Settings.MatchLifetimeSeconds * 1000.0);
        nlohmann::json participants = nlohmann::json::array();
        for (const auto& participant : relayMatch.Participants) {
            match.Participants.push_back(Participant{participant.PlayerId, participant.DisplayName, participant.PeerId});
            participants.push_back({{p::kId, participant.PlayerId},
                                    {p::kDisplayName, participant.DisplayName},
                                    {p::kPeerId, participant.PeerId}});
        }
        LiveMatches.emplace(match.Id, match);
        for (const auto& participant : relayMatch.Participants) {
            ResultTicket[participant.PlayerId] = match.Id;
            PushToAccount(participant.PlayerId, {{p::kType, p::kMatchFound},
                                                 {p::kMatchId, match.Id},
                                                 {p::kMatchShortCode, match.ShortCode},
                                                 {p::kHost, endpoint->Host},
                                                 {p::kPort, endpoint->Port},
                                                 {p::kAccessToken, participant.AccessToken},
                                                 {p::kParticipants, participants}});
        }
    }

    void CloseMatch(std::map<std::string, LiveMatch>::iterator match) {
        for (const auto& participant : match->second.Participants) {
            auto ticket = ResultTicket.find(participant.Id);
            if (ticket != ResultTicket.end() && ticket->second == match->first) {
                ResultTicket.erase(ticket);
            }
        }
        if (match->second.HasRelay && Relay != nullptr) {
            try {
                Relay->CloseMatch(match->first);
            } catch (const std::exception& error) {
                Log(LogLevel::Error, std::string("relay failed to close a match: ") + error.what());
            }
        }
        LiveMatches.erase(match);
    }

    void Update() {
        const auto now = Now();
        auto outcome = Matches.Update(now);
        for (const auto& group : outcome.Formed) {
            FormMatch(group);
        }
        for (const auto& group : outcome.NotFound) {
            for (const auto& player : group.Players) {
                NotFound(player, group.ShortCode);
            }
        }
        for (auto it = LiveMatches.begin(); it != LiveMatches.end();) {
            auto next = std::next(it);
            if (it->second.ExpiresMs <= now) {
                CloseMatch(it);
            }
            it = next;
        }
    }

    // ---- event requests ----

    nlohmann::json Event(ConnectionId id, const nlohmann::json& request) {
        auto answer = AnswerFor(request);
        const DataObject fields(request);
        auto eventKey = fields.GetString(p::kEventKey);
        if (!eventKey || eventKey->empty() || eventKey->size() > kMaxCodeBytes) {
            answer[p::kErrors] = {{p::kEventKey, "missing or invalid"}};
            return answer;
        }
        if (fields.Contains(p::kAttributes) && !fields.GetObject(p::kAttributes)) {
            answer[p::kErrors] = {{p::kAttributes, "expected an object"}};
            return answer;
        }
        auto account = SessionAccount(id);
        if (!account) {
            answer[p::kErrors] = {{"session", "not signed in"}};
            return answer;
        }
        EventCall call;
        call.Connection = id;
        call.Caller = *account;
        call.EventKey = *eventKey;
        call.Attributes = fields.GetObject(p::kAttributes).value_or(DataObject());

        static const std::map<std::string, Handler, std::less<>> kHandlers = {
            {"ServerTimeRequest", &Impl::ServerTime},
            {"ApplicationVersionRequest", &Impl::ApplicationVersion},
            {"UniqueConnectionRequest", &Impl::UniqueConnection},
            {"AccountInfoGetRequest", &Impl::AccountInfoGet},
            {"AccountsInfoGetRequest", &Impl::AccountsInfoGet},
            {"StatisticsInfoGetRequest", &Impl::StatisticsInfoGet},
            {"FriendsInfoGetRequest", &Impl::FriendsInfoGet},
            {"SkinSetRequest", &Impl::SkinSet},
            {"DisplayNameSetRequest", &Impl::DisplayNameSet},
            {"MatchPostDataRequest", &Impl::MatchPostData},
            {"FriendAddByName", &Impl::FriendAddByName},
            {"FriendAdd", &Impl::FriendAdd},
            {"FriendRemove", &Impl::FriendRemove},
            {"RemoveFromBlackList", &Impl::RemoveFromBlackList},
            {"TeamMatch", &Impl::TeamMatch},
            {"SendDataToPlayer", &Impl::SendDataToPlayer},
        };
        // Requests that change the caller's own state: they act on the session's player only.
        static const std::set<std::string, std::less<>> kWrites = {
            "UniqueConnectionRequest", "SkinSetRequest", "DisplayNameSetRequest", "MatchPostDataRequest",
            "FriendAddByName",         "FriendAdd",      "FriendRemove",          "RemoveFromBlackList",
            "TeamMatch",               "SendDataToPlayer"};

        auto handler = kHandlers.find(*eventKey);
        const bool playerData = handler == kHandlers.end() && call.Attributes.Contains("targetId") &&
                                call.Attributes.Contains(p::kData);
        const auto claimed = call.Attributes.GetString("gameSparksId");
        const bool forged = call.Attributes.Contains("gameSparksId") &&
                            (!claimed || (!claimed->empty() && *claimed != call.Caller.Id));
        if (handler == kHandlers.end() && !playerData) {
            call.Error(p::kEventKey, "unknown event");
        } else if ((kWrites.contains(*eventKey) || playerData) && forged) {
            call.Error("gameSparksId", "a request can only change the signed-in player");
        } else if (playerData) {
            // Player data sent with the ext code as the event key.
            auto target = call.Text("targetId", kMaxIdBytes);
            auto data = call.Text(p::kData, Settings.MaxPlayerDataBytes);
            if (target && data) {
                DeliverPlayerData(call, *target, *eventKey, *data);
            }
        } else {
            (this->*(handler->second))(call);
        }
        if (!call.Errors.empty()) {
            answer[p::kErrors] = call.Errors;
        }
        answer[p::kScriptData] = call.ScriptData;
        return answer;
    }

    std::optional<AccountRecord> ResolvePlayer(EventCall& call, const std::string& key) {
        auto id = call.OptionalText(key, kMaxIdBytes);
        if (!id) {
            return std::nullopt;
        }
        if (id->empty() || *id == call.Caller.Id) {
            return call.Caller;
        }
        auto account = Store.FindById(*id);
        if (!account) {
            call.Error(key, "unknown player");
        }
        return account;
    }

    void ServerTime(EventCall& call) {
        call.ScriptData["server_time"] = Now();
        if (call.Attributes.Contains("client_time")) {
            if (auto clientTime = call.Text("client_time", 64)) {
                call.ScriptData["client_time"] = *clientTime;
            }
        }
    }

    void ApplicationVersion(EventCall& call) { call.ScriptData["version"] = Settings.ApplicationVersions; }

    void UniqueConnection(EventCall& call) {
        Connections.at(call.Connection).Unique = true;
        std::vector<ConnectionId> others;
        for (auto id : ConnectionsOf(call.Caller.Id)) {
            if (id != call.Connection) {
                others.push_back(id);
            }
        }
        for (auto id : others) {
            Terminate(id, "signed in elsewhere");
        }
    }

    void AccountInfoGet(EventCall& call) {
        if (auto account = ResolvePlayer(call, "gameSparksId")) {
            call.ScriptData["accountInfo"] = AccountJson(*account, account->Id == call.Caller.Id);
        }
    }

    void AccountsInfoGet(EventCall& call) {
        auto ids = call.TextList("gameSparksIds", kMaxListItems);
        if (!ids) {
            return;
        }
        nlohmann::json list = nlohmann::json::array();
        for (const auto& id : *ids) {
            const bool own = id.empty() || id == call.Caller.Id;
            auto account = own ? std::optional<AccountRecord>(call.Caller) : Store.FindById(id);
            if (account) {
                list.push_back({{"data", AccountJson(*account, own)}});
            }
        }
        call.ScriptData["accountsInfo"] = list;
    }

    void StatisticsInfoGet(EventCall& call) {
        if (auto account = ResolvePlayer(call, "gameSparksId")) {
            call.ScriptData["statisticsInfo"] = StatisticsJson(Store.Statistics(account->Id));
        }
    }

    void FriendsInfoGet(EventCall& call) {
        auto account = ResolvePlayer(call, "gameSparksId");
        if (!account) {
            return;
        }
        if (account->Id != call.Caller.Id) {
            call.Error("gameSparksId", "friend tables are private");
            return;
        }
        call.ScriptData["friendsInfo"] = FriendsJson(Store.Friends(call.Caller.Id));
    }

    void SkinSet(EventCall& call) {
        auto skin = call.Int("skinId");
        if (skin && (*skin < 0 || *skin >= Settings.SkinCount)) {
            call.Error("skinId", "no such skin");
        } else if (skin) {
            Store.SetSkin(call.Caller.Id, *skin);
            call.Caller.SkinIndex = *skin;
        }
        call.ScriptData["skinId"] = call.Caller.SkinIndex;
    }

    void DisplayNameSet(EventCall& call) {
        auto name = call.Text("displayName", kMaxDisplayNameChars * 4);
        if (!name) {
            return;
        }
        if (!ValidDisplayName(*name)) {
            call.Error("displayName", "invalid");
            return;
        }
        int tag = 0;
        if (!Store.SetDisplayName(call.Caller.Id, *name, tag)) {
            call.Error("displayName", "no free tag for this name");
        }
    }

    void MatchPostData(EventCall& call) {
        auto kills = call.Int("kills");
        auto place = call.Int("usersLeft");
        auto loot = call.Int("lootPickUps");
        auto guns = call.Int("gunsPickUps");
        auto vehicles = call.Int("vehiclePickUps");
        auto winner = call.Flag("isWinner");
        auto report = [&] { call.ScriptData["statistics"] = StatisticsJson(Store.Statistics(call.Caller.Id)); };
        if (call.Failed()) {
            report();
            return;
        }
        auto ticket = ResultTicket.find(call.Caller.Id);
        auto match = ticket == ResultTicket.end() ? LiveMatches.end() : LiveMatches.find(ticket->second);
        if (match == LiveMatches.end() || match->second.Reported.contains(call.Caller.Id)) {
            call.Error("match", "no match to report");
            report();
            return;
        }
        const int units = match->second.Units;
        if (*place < 1 || *place > units) {
            call.Error("usersLeft", "place outside the match");
        }
        if (*kills < 0 || *kills > units - 1) {
            call.Error("kills", "more kills than other participants");
        }
        if (*winner && *place != 1) {
            call.Error("isWinner", "a winner takes first place");
        }
        const std::pair<const char*, int> pickUps[] = {
            {"lootPickUps", *loot}, {"gunsPickUps", *guns}, {"vehiclePickUps", *vehicles}};
        for (const auto& [key, value] : pickUps) {
            if (value < 0 || value > Settings.MaxPickUpsPerMatch) {
                call.Error(key, "out of range");
            }
        }
        if (call.Failed()) {
            report();
            return;
        }
        MatchResultRecord result;
        result.MatchId = match->first;
        result.Place = *place;
        result.Kills = *kills;
        result.LootPickUps = *loot;
        result.GunsPickUps = *guns;
        result.VehiclePickUps = *vehicles;
        result.IsWinner = *winner;
        result.Experience = ExperienceFor(*place, *kills);
        StatisticsRecord totals;
        if (!Store.AddMatchResult(call.Caller.Id, result, totals)) {
            call.Error("match", "result already reported");
            report();
            return;
        }
        match->second.Reported.insert(call.Caller.Id);
        call.ScriptData["statistics"] = StatisticsJson(totals);
        bool allIn = true;
        for (const auto& participant : match->second.Participants) {
            allIn = allIn && (match->second.Reported.contains(participant.Id) || match->second.Left.contains(participant.Id));
        }
        if (allIn) {
            CloseMatch(match);
        } else {
            ResultTicket.erase(call.Caller.Id);
        }
    }

    // A friend request to `target`, or the acceptance of theirs when they asked first.
    void RequestFriend(EventCall& call, const AccountRecord& target) {
        const auto& me = call.Caller.Id;
        if (target.Id == me) {
            call.Error("friendGameSparksId", "cannot befriend yourself");
        } else if (Store.IsBlocked(target.Id, me)) {
            call.Error(kBlockedError, "This player does not accept your friend requests.");
        } else if (Store.IsBlocked(me, target.Id)) {
            call.Error("friendGameSparksId", "player is on your black list");
        } else if (Store.AreFriends(me, target.Id)) {
            call.Error("friendGameSparksId", "already friends");
        } else {
            if (Store.HasRequest(target.Id, me)) {
                Store.AddFriendship(me, target.Id);
            } else {
                Store.AddRequest(me, target.Id);
            }
            PushFriendTable(me);
            PushFriendTable(target.Id);
        }
    }

    std::optional<AccountRecord> OtherPlayer(EventCall& call, const std::string& key) {
        auto id = call.Text(key, kMaxIdBytes);
        if (!id) {
            return std::nullopt;
        }
        auto account = Store.FindById(*id);
        if (!account) {
            call.Error(key, "unknown player");
        }
        return account;
    }

    void FriendAddByName(EventCall& call) {
        auto name = call.Text("name", kMaxDisplayNameChars * 4);
        auto tag = call.Int("tag");
        if (!name || !tag) {
            return;
        }
        auto target = Store.FindByDisplayName(*name, *tag);
        if (!target) {
            call.Error("name", "no player with this name and tag");
            return;
        }
        RequestFriend(call, *target);
    }

    void FriendAdd(EventCall& call) {
        auto isInRequest = call.Flag("isInRequest");
        auto target = OtherPlayer(call, "friendGameSparksId");
        if (!isInRequest || !target) {
            return;
        }
        if (!*isInRequest) {
            RequestFriend(call, *target);
            return;
        }
        if (!Store.HasRequest(target->Id, call.Caller.Id)) {
            call.Error("friendGameSparksId", "no request from this player");
            return;
        }
        Store.AddFriendship(call.Caller.Id, target->Id);
        PushFriendTable(call.Caller.Id);
        PushFriendTable(target->Id);
    }

    void FriendRemove(EventCall& call) {
        auto isInRequest = call.Flag("isInRequest");
        auto block = call.Flag("blockUser");
        auto target = OtherPlayer(call, "friendGameSparksId");
        if (!isInRequest || !block || !target) {
            return;
        }
        if (target->Id == call.Caller.Id) {
            call.Error("friendGameSparksId", "cannot remove yourself");
            return;
        }
        if (*isInRequest) {
            Store.RemoveRequest(target->Id, call.Caller.Id);
        } else {
            Store.RemoveFriendship(call.Caller.Id, target->Id);
            Store.RemoveRequest(call.Caller.Id, target->Id);
        }
        if (*block) {
            Store.Block(call.Caller.Id, target->Id);
        }
        PushFriendTable(call.Caller.Id);
        PushFriendTable(target->Id);
    }

    void RemoveFromBlackList(EventCall& call) {
        if (auto target = OtherPlayer(call, "friendGameSparksId")) {
            Store.Unblock(call.Caller.Id, target->Id);
            PushFriendTable(call.Caller.Id);
        }
    }

    void TeamMatch(EventCall& call) {
        auto members = call.TextList("partyMembers", kMaxPartyMembers);
        auto shortCode = call.Text("matchShortCode", kMaxCodeBytes);
        auto groupCode = call.OptionalText("matchGroupCode", kMaxCodeBytes);
        auto skill = call.Int("skill");
        if (!members || !shortCode || !groupCode || !skill) {
            return;
        }
        const auto* rule = Matches.FindRule(*shortCode);
        if (rule == nullptr) {
            call.Error("matchShortCode", "unknown match");
            return;
        }
        std::vector<std::string> party = {call.Caller.Id};
        for (const auto& member : *members) {
            if (member.empty() || std::find(party.begin(), party.end(), member) != party.end()) {
                continue;
            }
            if (!Store.AreFriends(call.Caller.Id, member) || !IsOnline(member)) {
                call.Error("partyMembers", "every member must be an online friend");
                return;
            }
            party.push_back(member);
        }
        if (static_cast<int>(party.size()) > rule->MaxPlayers) {
            call.Error("partyMembers", "party larger than the match");
            return;
        }
        Matches.Enter(party, *shortCode, *groupCode, Now());
    }

    void SendDataToPlayer(EventCall& call) {
        auto target = call.Text("targetId", kMaxIdBytes);
        auto extCode = call.Text("extCode", kMaxCodeBytes);
        auto data = call.Text(p::kData, Settings.MaxPlayerDataBytes);
        if (target && extCode && data) {
            DeliverPlayerData(call, *target, *extCode, *data);
        }
    }

    // Player-to-player data, stamped with the sender the session vouches for.
    void DeliverPlayerData(EventCall& call, const std::string& targetId, const std::string& extCode,
                           const std::string& dataText) {
        if (extCode.empty() || extCode == kFriendTableUpdate) {
            call.Error("extCode", "reserved or empty");
            return;
        }
        if (!JsonDepthWithin(dataText, p::kMaxJsonDepth)) {
            call.Error(p::kData, "not JSON");
            return;
        }
        auto data = nlohmann::json::parse(dataText, nullptr, false);
        if (data.is_discarded()) {
            call.Error(p::kData, "not JSON");
            return;
        }
        auto target = Store.FindById(targetId);
        if (!target) {
            call.Error("targetId", "unknown player");
        } else if (Store.IsBlocked(target->Id, call.Caller.Id)) {
            call.Error("targetId", "player does not accept your messages");
        } else if (!IsOnline(target->Id)) {
            call.Error("targetId", "player is offline");
        } else {
            PushToAccount(target->Id, {{p::kType, p::kScriptMessage},
                                       {p::kExtCode, extCode},
                                       {p::kData, std::move(data)},
                                       {p::kSenderId, call.Caller.Id},
                                       {p::kSenderDisplayName, call.Caller.DisplayName}});
        }
    }

    nlohmann::json Handle(ConnectionId id, const nlohmann::json& request) {
        if (!Connections.contains(id)) {
            return ErrorAnswer(request, "connection", "closed");
        }
        if (!request.is_object()) {
            return ErrorAnswer(request, "request", "malformed: expected an object");
        }
        auto requestId = request.find(p::kRequestId);
        if (requestId != request.end() && !requestId->is_number_integer()) {
            return ErrorAnswer(request, "request", "malformed: requestId must be an integer");
        }
        const auto type = DataObject(request).GetString(p::kType).value_or("");
        try {
            if (type == p::kRegister) {
                return Register(id, request);
            }
            if (type == p::kAuthenticate) {
                return Authenticate(id, request);
            }
            if (type == p::kMatchmaking) {
                return Matchmaking(id, request);
            }
            if (type == p::kEvent) {
                return Event(id, request);
            }
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("request failed: ") + error.what());
            return ErrorAnswer(request, "service", "internal error");
        }
        return ErrorAnswer(request, "request", "malformed: unknown type");
    }
};

GameService::GameService(ServiceSettings settings) : _impl(std::make_unique<Impl>(std::move(settings))) {}

GameService::~GameService() = default;

ConnectionId GameService::OpenConnection(PushSink sink) {
    const auto id = _impl->NextConnection++;
    _impl->Connections.emplace(id, Impl::Connection{std::move(sink), {}, false});
    return id;
}

void GameService::CloseConnection(ConnectionId connection) {
    auto it = _impl->Connections.find(connection);
    if (it == _impl->Connections.end()) {
        return;
    }
    it->second.Sink = nullptr;
    _impl->EndSession(connection);
    _impl->Connections.erase(connection);
}

nlohmann::json GameService::HandleRequest(ConnectionId connection, const nlohmann::json& request) {
    return _impl->Handle(connection, request);
}

nlohmann::json GameService::HandleRequestText(ConnectionId connection, std::string_view text) {
    if (text.size() > protocol::kMaxMessageBytes || !JsonDepthWithin(text, protocol::kMaxJsonDepth)) {
        Log(LogLevel::Warning, "service: refused a request that is too large or too deep");
        return Impl::ErrorAnswer(nullptr, "request", "malformed: too large or too deep");
    }
    auto request = nlohmann::json::parse(text, nullptr, false);
    if (request.is_discarded()) {
        Log(LogLevel::Warning, "service: refused a request that is not JSON");
        return Impl::ErrorAnswer(nullptr, "request", "malformed: not JSON");
    }
    return HandleRequest(connection, request);
}

void GameService::Update() {
    try {
        _impl->Update();
    } catch (const std::exception& error) {
        Log(LogLevel::Error, std::string("service update failed: ") + error.what());
    }
}

void GameService::SetRelayRegistry(IMatchRelayRegistry* registry) { _impl->Relay = registry; }

const ServiceSettings& GameService::Settings() const { return _impl->Settings; }

std::int64_t GameService::NowMs() const { return _impl->Now(); }

std::string DefaultDatabasePath() { return (UserDataFolder() / "backend.sqlite").string(); }

bool JsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) {
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace backend
