/*
 * Carries a request from text or JSON to its answer: the text is checked for size and depth,
 * parsed, and sent by its type to a handler that other files of the service implement.
 * Connections, keyed by id, are the shared state: sessions, online status and pushes are all
 * looked up there. HandleRequest returns the answer to its caller, while SubmitRequestText pushes
 * it to the connection's sink, perhaps only during a later Update(). The owner therefore has to
 * keep calling Update(), which also moves matchmaking along.
 */
#include "backend/service/GameService.h"

#include <chrono>
#include <optional>

#include "backend/service/GameServiceImpl.h"
#include "backend/service/Log.h"
#include "backend/service/Paths.h"
#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

// The system clock can be set back while the program runs, so code that subtracts two readings
// must cope with a negative result, as TakePlayerDataAllowance does.
std::int64_t SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

namespace detail {

nlohmann::json FriendsJson(const FriendTable& table) {
    return {{"friends", table.Friends},
            {"outRequest", table.OutRequests},
            {"inRequest", table.InRequests},
            {"blackList", table.BlackList}};
}

}  // namespace detail

using detail::FriendsJson;
using detail::kFriendTableUpdate;

// Store and Matches read the Settings member, not the parameter, which has been moved from by
// then. Settings must therefore stay declared before them.
GameService::Impl::Impl(ServiceSettings settings)
    : Settings(std::move(settings)), Store(Settings.DatabasePath), Matches(Settings.MatchRules) {
    // Done before the worker threads exist, so none of them can start hashing ahead of it.
    EnsureSodium();
    if (Settings.PasswordThreads > 0) {
        Workers = std::make_unique<PasswordWorkers>(Settings.PasswordThreads);
    }
}

std::int64_t GameService::Impl::Now() const { return Settings.ClockMs ? Settings.ClockMs() : SystemNowMs(); }

nlohmann::json GameService::Impl::AnswerFor(const nlohmann::json& request) {
    nlohmann::json answer = {{p::kType, p::kAnswer}, {p::kScriptData, nlohmann::json::object()}};
    if (request.is_object()) {
        auto id = request.find(p::kRequestId);
        // Only an integer id is echoed. Any other request, null included, gets an answer without
        // one.
        if (id != request.end() && id->is_number_integer()) {
            answer[p::kRequestId] = *id;
        }
    }
    return answer;
}

nlohmann::json GameService::Impl::ErrorAnswer(const nlohmann::json& request, const std::string& key,
                                              const std::string& text) {
    auto answer = AnswerFor(request);
    // The nested braces build an object with one member: key "service" and text "busy" give
    // {"service": "busy"}.
    answer[p::kErrors] = {{key, text}};
    return answer;
}

// An unknown id or an empty sink drops the message silently. CloseConnection relies on this when
// it clears the sink first.
void GameService::Impl::Push(ConnectionId id, const nlohmann::json& message) {
    auto it = Connections.find(id);
    if (it == Connections.end() || !it->second.Sink) {
        return;
    }
    // Copy: a sink may close connections while it runs.
    auto sink = it->second.Sink;
    // A sink that throws is logged and goes no further, so one bad connection does not stop a push
    // to the account's others.
    try {
        sink(message);
    } catch (const std::exception& error) {
        Log(LogLevel::Error, std::string("push failed: ") + error.what());
    }
}

std::vector<ConnectionId> GameService::Impl::ConnectionsOf(const std::string& accountId) const {
    std::vector<ConnectionId> ids;
    for (const auto& [id, connection] : Connections) {
        // Signed-out connections hold an empty AccountId, so without the first test an empty id
        // would match all of them.
        if (!accountId.empty() && connection.AccountId == accountId) {
            ids.push_back(id);
        }
    }
    return ids;
}

void GameService::Impl::PushToAccount(const std::string& accountId, const nlohmann::json& message) {
    // The loop runs over a list of ids, not over Connections itself, so a sink that closes a
    // connection cannot invalidate it. Push looks each id up again and skips those that are gone.
    for (auto id : ConnectionsOf(accountId)) {
        Push(id, message);
    }
}

bool GameService::Impl::IsOnline(const std::string& accountId) const { return !ConnectionsOf(accountId).empty(); }

nlohmann::json GameService::Impl::AccountJson(const AccountRecord& account, bool own) const {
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

void GameService::Impl::PushFriendTable(const std::string& accountId) {
    // Leaves early for an offline account, which saves reading its table from the store.
    if (accountId.empty() || !IsOnline(accountId)) {
        return;
    }
    // The sender fields are empty because the service itself speaks here; DeliverPlayerData fills
    // them with the calling player.
    PushToAccount(accountId, {{p::kType, p::kScriptMessage},
                              {p::kExtCode, kFriendTableUpdate},
                              {p::kData, FriendsJson(Store.Friends(accountId))},
                              {p::kSenderId, ""},
                              {p::kSenderDisplayName, ""}});
}

std::optional<nlohmann::json> GameService::Impl::Handle(ConnectionId id, const nlohmann::json& request, bool mayDefer) {
    if (!Connections.contains(id)) {
        return ErrorAnswer(request, "connection", "closed");
    }
    if (!request.is_object()) {
        return ErrorAnswer(request, "request", "malformed: expected an object");
    }
    auto requestId = request.find(p::kRequestId);
    // A missing id is accepted, but one of another type is refused, since the answer could not
    // carry it back.
    if (requestId != request.end() && !requestId->is_number_integer()) {
        return ErrorAnswer(request, "request", "malformed: requestId must be an integer");
    }
    // A missing type reads as empty, matches no branch and ends as "unknown type" below.
    const auto type = DataObject(request).GetString(p::kType).value_or("");
    try {
        if (type == p::kRegister) {
            return Register(id, request, mayDefer);
        }
        if (type == p::kAuthenticate) {
            return Authenticate(id, request, mayDefer);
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

GameService::GameService(ServiceSettings settings) : _impl(std::make_unique<Impl>(std::move(settings))) {}

GameService::~GameService() = default;

ConnectionId GameService::OpenConnection(PushSink sink, OutputRoom room) {
    // Ids count up from 1 and are not reused, so a late lookup with a closed id finds nothing
    // instead of a newer connection.
    const auto id = _impl->NextConnection++;
    // The values follow the field order of Connection, so a field added or moved there must be
    // matched here.
    _impl->Connections.emplace(id, Impl::Connection{std::move(sink), std::move(room), {}, false, 0, 0});
    return id;
}

void GameService::CloseConnection(ConnectionId connection) {
    auto it = _impl->Connections.find(connection);
    if (it == _impl->Connections.end()) {
        return;
    }
    // Cleared before the session ends, so that nothing EndSession pushes can reach a connection
    // that is closing.
    it->second.Sink = nullptr;
    if (_impl->Workers) {
        // Its passwords need not be checked any more.
        _impl->QueuedPasswordJobs -= static_cast<int>(_impl->Workers->Cancel(connection));
    }
    // Runs while the connection is still in the map, because it is given only the id; the erase
    // has to come after it.
    _impl->EndSession(connection);
    _impl->Connections.erase(connection);
}

nlohmann::json GameService::HandleRequest(ConnectionId connection, const nlohmann::json& request) {
    // Dereferencing is valid because Handle leaves its result empty only when mayDefer is true.
    return *_impl->Handle(connection, request, false);
}

namespace {

// The request in `text`; nothing, and the answer that refuses it in `refusal`, when it is not one.
std::optional<nlohmann::json> ParseRequest(std::string_view text, nlohmann::json& refusal) {
    // The cheapest test comes first: it bounds the text that the depth scan and the parser then
    // have to walk.
    if (text.size() > protocol::kMaxMessageBytes) {
        LogRepeated(LogLevel::Warning, "oversized request", "service: refused a request of " + std::to_string(text.size()) + " bytes");
        refusal = GameService::RefusalAnswer("malformed: larger than " + std::to_string(protocol::kMaxMessageBytes) +
                                             " bytes");
        return std::nullopt;
    }
    if (!JsonDepthWithin(text, protocol::kMaxJsonDepth)) {
        LogRepeated(LogLevel::Warning, "deep request", "service: refused a request that is too deep");
        refusal =
            GameService::RefusalAnswer("malformed: nested deeper than " + std::to_string(protocol::kMaxJsonDepth));
        return std::nullopt;
    }
    // With the last argument false the parser does not throw; bad text comes back as a discarded
    // value.
    auto request = nlohmann::json::parse(text, nullptr, false);
    if (request.is_discarded()) {
        LogRepeated(LogLevel::Warning, "not JSON", "service: refused a request that is not JSON");
        refusal = GameService::RefusalAnswer("malformed: not JSON");
        return std::nullopt;
    }
    return request;
}

}  // namespace

nlohmann::json GameService::RefusalAnswer(const std::string& text) {
    // The null request is not an object, so the answer has no request id.
    return Impl::ErrorAnswer(nullptr, "request", text);
}

nlohmann::json GameService::BusyAnswer(std::string_view text) {
    nlohmann::json request;
    // The text is parsed only to recover its request id, under the same limits as ParseRequest.
    // Text that fails them, or is not JSON, is answered without an id.
    if (text.size() <= protocol::kMaxMessageBytes && JsonDepthWithin(text, protocol::kMaxJsonDepth)) {
        request = nlohmann::json::parse(text, nullptr, false);
    }
    return Impl::ErrorAnswer(request.is_discarded() ? nlohmann::json() : request, "service", "busy");
}

void GameService::BeginWrites() { _impl->Store.BeginBatch(); }

bool GameService::CommitWrites() { return _impl->Store.CommitBatch(); }

nlohmann::json GameService::HandleRequestText(ConnectionId connection, std::string_view text) {
    nlohmann::json refusal;
    auto request = ParseRequest(text, refusal);
    return request ? HandleRequest(connection, *request) : refusal;
}

void GameService::SubmitRequestText(ConnectionId connection, std::string_view text) {
    nlohmann::json refusal;
    auto request = ParseRequest(text, refusal);
    if (!request) {
        _impl->Push(connection, refusal);
    } else if (auto answer = _impl->Handle(connection, *request, true)) {
        _impl->Push(connection, *answer);
    }
}

bool GameService::SignedIn(ConnectionId connection) const {
    auto it = _impl->Connections.find(connection);
    return it != _impl->Connections.end() && !it->second.AccountId.empty();
}

bool GameService::SigningIn(ConnectionId connection) const {
    auto it = _impl->Connections.find(connection);
    return it != _impl->Connections.end() && it->second.PasswordJobs > 0;
}

void GameService::Update() {
    try {
        if (_impl->Workers) {
            // Finished sign-ins are delivered before matchmaking advances. If this throws, the
            // step below waits for the next call.
            _impl->Workers->RunFinished();
        }
        _impl->Update();
    } catch (const std::exception& error) {
        Log(LogLevel::Error, std::string("service update failed: ") + error.what());
    }
}

void GameService::SetRelayRegistry(IMatchRelayRegistry* registry) { _impl->Relay = registry; }

const ServiceSettings& GameService::Settings() const { return _impl->Settings; }

std::int64_t GameService::NowMs() const { return _impl->Now(); }

std::string DefaultDatabasePath() { return (UserDataFolder() / "backend.sqlite").string(); }

// Scans the characters once without recursion and counts open brackets outside strings. For
// {"a":["[["]} the depth reaches 2, as the brackets in the string do not count: a limit of 2
// passes and a limit of 1 fails at the first square bracket. It does not check that the text is
// valid JSON; that is left to the parser.
bool JsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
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
