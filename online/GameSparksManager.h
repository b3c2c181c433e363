#pragma once
// The client's one contact with the game backend: the backend client and the replication
// manager on its object, registration falling back to authentication, the match search, the
// event requests every wrapper builds on, player-to-player data, the server clock with its ping
// estimate, the account cache and the team invitations. Its lines in the log begin "GSM| ".
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/service/BackendClient.h"
#include "backend/service/Listeners.h"
#include "engine/core/Task.h"
#include "foundation/Singleton.h"
#include "network/ScriptMessageParser.h"
#include "online/AccountRecords.h"
#include "online/BackendConnection.h"
#include "online/TeamCreateLogic.h"

class GameSparksManager : public Utilities::Patterns::Singleton<GameSparksManager> {
public:
    using AuthCallback = std::function<void(const backend::AuthAnswer&)>;
    using AnswerCallback = std::function<void(const backend::Answer&)>;

    static constexpr int PlayerSkill = 0;

    GameSparksManager();
    ~GameSparksManager() override;

    // Handed to the backend client at creation.
    backend::BackendClientSettings Settings;
    int PingMaxValue = 1000;
    float PingUpdateRate = 0.1f;
    bool IsDebug = true;
    // Milliseconds since 1970-01-01 UTC, with a fraction; the system clock unless a test sets it.
    std::function<double()> ClockMs;

    int Ping() const { return _ping; }
    const std::vector<int>& Pings() const { return _pings; }
    const std::string& GameSparksId() const { return _gameSparksId; }
    const std::string& GameSparksDisplayName() const { return _gameSparksDisplayName; }
    bool IsSearchingBattle() const { return _isSearchingBattle; }
    std::chrono::system_clock::time_point ServerClock() const { return _serverClock; }
    std::int64_t ServerClockMillisecond() const { return _serverClockMillisecond; }
    engine::TaskHandle SyncClockLoop() const { return _syncClockLoop; }
    engine::TaskHandle PingControlLoop() const { return _pingControlLoop; }

    GameSparks::NetworkFramework::Parser::ScriptMessageParserCore::ScriptMessageParserUtility
        ScriptMessageParserUtility;
    std::shared_ptr<::FullAccountData> FullAccountData = ::FullAccountData::Asset();
    ::TeamCreateLogic TeamCreateLogic{*this};

    // The backend client (made at creation).
    backend::BackendClient& GS();
    // Whether the backend client has said whether it is available (a first connection that
    // failed leaves it unavailable with nothing more to come).
    bool AvailabilityReported() const { return _availabilityReported; }
    // Whether the backend client is there and reports the backend available.
    bool BackendAvailable() const {
        return _connection && _connection->Connected() && _connection->Client().IsAvailable();
    }
    // Whether the client talks to the backend in this process (not to a server).
    bool BackendInProcess() const { return _connection && _connection->InProcess(); }
    // The backend's HTTP pages ("http://host:port").
    const std::string& PagesAddress() const;

    // Registration, falling back to authentication for an existing account. The callbacks hear
    // every answer, failed ones too (with errors, or not received); the hub itself acts on the
    // successful ones after the caller's callback.
    void LoginUser(const std::string& userName, const std::string& password, AuthCallback reg, AuthCallback auth);
    void FindMatch(const std::string& battleShortCode, bool isCancel);
    static backend::EventRequest CreateRequest(const std::string& eventKey) { return backend::EventRequest(eventKey); }
    // Sends an event request through the backend client (an answer that never comes is answered
    // as not received).
    void Send(const backend::EventRequest& request, AnswerCallback onAnswer);
    template <class T>
    void SendDataToPlayer(const std::string& targetId, const std::string& extCode, const T& msg,
                          AnswerCallback onGet = {}) {
        SendDataText(targetId, extCode, nlohmann::json(msg).dump(), std::move(onGet));
    }

    engine::Task SyncClock();
    engine::Task PingControl();
    int CalcPing(int current);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SendDataText(const std::string& targetId, const std::string& extCode, std::string data, AnswerCallback onGet);
    void OnRegister(const backend::AuthAnswer& answer);
    void OnAuthenticated(const backend::AuthAnswer& answer);
    void OnRegOrAuth(const std::string& gsId, const std::string& userName);
    void OnServerTime(const backend::Answer& answer);
    // The friend table the service pushed: into the cache, then to the event hub.
    void OnFriendsTable(const backend::ScriptMessage& message);
    void Subscribe();
    void ProvideServices();
    bool Mine(const backend::BackendClient& client) const;
    void DebugJson(const std::string& json) const;

    float _pingStorageByTime = 5.0f;
    int _ping = 0;
    std::vector<int> _pings;
    std::string _gameSparksId;
    std::string _gameSparksDisplayName;
    bool _isSearchingBattle = false;
    bool _availabilityReported = false;
    std::chrono::system_clock::time_point _serverClock{};
    std::int64_t _serverClockMillisecond = 0;
    engine::TaskHandle _syncClockLoop;
    engine::TaskHandle _pingControlLoop;
    // When the outstanding time request left (ClockMs), for the ping watch.
    double _timeRequestSentMs = 0.0;
    engine::Ref<BackendConnection> _connection;
    // The account cache as the menus read it.
    class AccountView;
    std::unique_ptr<AccountView> _accountView;
    std::vector<backend::Subscription> _subscriptions;
};

// The register-then-authenticate sequence.
class RegistrationSystem {
public:
    using AuthCallback = GameSparksManager::AuthCallback;
    // Registers `userName` (with RegistrationDisplayName of it); when the account exists, sends
    // an authentication with the same name and password. Every outcome reaches one callback.
    static void AuthenticateUser(backend::BackendClient& client, const std::string& userName,
                                 const std::string& password, AuthCallback regCallback, AuthCallback authCallback);
    // A display name the service takes (1 to 32 printable ASCII characters, no "#") made from a
    // user name, which may be a long platform id; the display-name step names the player later.
    static std::string RegistrationDisplayName(const std::string& userName);
};
