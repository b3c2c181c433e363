#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/service/Crypto.h"
#include "backend/service/MatchRelayRegistry.h"
#include "backend/service/Matchmaker.h"

namespace backend {

struct ServiceSettings {
    // ":memory:" or a database file (see DefaultDatabasePath()).
    std::string DatabasePath = ":memory:";
    PasswordHashCost HashCost = PasswordHashCost::Interactive;
    // Threads that hash passwords for SubmitRequestText; 0 hashes on the caller's thread.
    int PasswordThreads = 0;
    // Registrations and sign-ins one connection may have waiting for those threads; more are
    // answered "busy" at once.
    int PasswordJobsPerConnection = 2;
    // Connections one account may be signed in on at once; a sign-in past it ends the session
    // that started first.
    int MaxSessionsPerAccount = 4;
    // Client versions the version gate lets in: the game's own by default.
    std::vector<std::string> ApplicationVersions = {"1.0.0"};
    std::vector<MatchRule> MatchRules = {MatchRule{}};
    // Units in a match (players and the bots that fill it): bounds what a result may claim.
    int OnlineMatchUnits = 20;
    int OfflineMatchUnits = 21;
    int MaxPickUpsPerMatch = 1000;
    int SkinCount = 16;
    double MatchLifetimeSeconds = 3600.0;
    // Online matches held at once; a match formed past it is not found (its players play offline).
    std::size_t MaxLiveMatches = 1024;
    std::size_t MaxPlayerDataBytes = 16 * 1024;
    // Player-to-player data one account may send: this many bytes a second on average, in
    // bursts of up to PlayerDataBurstBytes; past it the sender is answered "busy".
    std::size_t PlayerDataBytesPerSecond = 32 * 1024;
    std::size_t PlayerDataBurstBytes = 64 * 1024;
    // Milliseconds since 1970-01-01 UTC; empty means the system clock. Tests step their own.
    std::function<std::int64_t()> ClockMs;
};

using ConnectionId = std::uint64_t;
// Receives the messages the service pushes to one connection, on the service's thread.
using PushSink = std::function<void(const nlohmann::json& message)>;
// Bytes a connection's output can still take before its bound; empty means no bound.
using OutputRoom = std::function<std::size_t()>;

// The game backend: accounts, sessions, event requests, matchmaking and pushed messages.
// Single-threaded: every call comes from the thread that owns it (the game's main thread in
// process, the server loop over loopback). Requests and answers are the JSON of Protocol.h.
class GameService {
public:
    // Throws DatabaseError when the database cannot be opened.
    explicit GameService(ServiceSettings settings = {});
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    // `room`, when given, lets the service refuse what a connection could not take rather than
    // have it dropped for it.
    ConnectionId OpenConnection(PushSink sink, OutputRoom room = {});
    // Ends its session (leaving any search); nothing more is pushed to it.
    void CloseConnection(ConnectionId connection);

    // Every request gets an answer; malformed ones an answer with errors.
    nlohmann::json HandleRequest(ConnectionId connection, const nlohmann::json& request);
    nlohmann::json HandleRequestText(ConnectionId connection, std::string_view text);
    // The same, but the answer goes to the connection's sink: at once, or from a later Update()
    // once the password threads are done with a registration or sign-in.
    void SubmitRequestText(ConnectionId connection, std::string_view text);
    // The answer (without a request id) that refuses a request unread.
    static nlohmann::json RefusalAnswer(const std::string& text);
    // The answer that the service is too busy for the request now (with its request id when
    // it has one).
    static nlohmann::json BusyAnswer(std::string_view text);

    // The writes of what is handled from here to CommitWrites() reach the disk in one commit,
    // so that many small writes cost one. A caller sends the answers only after the commit.
    void BeginWrites();
    // False when those writes did not reach the disk (and are not there).
    bool CommitWrites();

    bool SignedIn(ConnectionId connection) const;
    // A registration or sign-in of the connection waits for the password threads.
    bool SigningIn(ConnectionId connection) const;

    // Delivers finished registrations and sign-ins; advances matchmaking and match expiry to the
    // clock's now.
    void Update();

    // Not owned; must outlive the service or be reset to null first.
    void SetRelayRegistry(IMatchRelayRegistry* registry);

    const ServiceSettings& Settings() const;
    std::int64_t NowMs() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// The account database in the user's data folder.
std::string DefaultDatabasePath();

// False when the JSON text nests deeper than `maxDepth` (checked before parsing outside input).
bool JsonDepthWithin(std::string_view text, int maxDepth);

}  // namespace backend
