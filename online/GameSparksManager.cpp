/*
 * Joins the backend client to the game: the hub's Awake makes the connection, then subscribes to
 * the client's lists and fills the hooks through which menus, units and parsers call back into it.
 * Pushed messages come in through the subscriptions, are matched to this hub's client and end in
 * the account cache, the team logic, the replication manager or the NetworkEventManager events.
 * Requests go out through GS(). A successful login starts a chain of clock requests, each
 * scheduled by the answer to the one before, while a second coroutine watches the request that is
 * still out. Both feed one averaged ping.
 */
#include "online/GameSparksManager.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "network/DebugRemotePosition.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "online/FireBaseInstance.h"
#include "online/GameSparksRequests.h"
#include "online/OnlinePopups.h"
#include "ui/hooks/OnlineHooks.h"
#include "units/hooks/UnitHooks.h"
#include "units/hooks/VisualHooks.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;
using GameSparks::NetworkFramework::Managers::RaiseIfSubscribed;

namespace {

double SystemClockMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// One fixed format, whatever the locale: the service only echoes the text back.
std::string FormatClientTime(double ms) {
    char text[64];
    // Three decimals keep the fraction of a millisecond, so the echoed text gives back nearly the
    // same value. A present-day time has 13 digits before the point, 17 characters in all, well
    // inside the buffer.
    std::snprintf(text, sizeof text, "%.3f", ms);
    return text;
}

// Takes the text only as a whole number token: "12.5" reads, while "12.5x", an empty text or a
// leading space give nothing. from_chars also accepts "inf" and "nan", which the isfinite test
// turns away before they can reach the ping arithmetic.
std::optional<double> ParseClientTime(const std::string& text) {
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Looked up afresh at each use, and null when no event hub is recorded, so callers test the
// pointer before raising anything.
NetworkEventManager* Events() { return NetworkEventManager::Instance(); }

}  // namespace

// Presents the hub's account cache to the menus through the hook interface. Reads go straight to
// the cache the hub holds now; change events are relayed through _updated, so menu listeners stay
// subscribed to one event even when the hub is given another cache.
class GameSparksManager::AccountView : public OnlineHooksData::IAccountData {
public:
    explicit AccountView(GameSparksManager& hub) : _hub(hub) { Follow(); }
    ~AccountView() override {
        // The cache is shared and can outlive this view; a subscription left behind would call
        // into a destroyed _updated.
        if (_followed) _followed->OnDataUpdated.Unsubscribe(_subscription);
    }

    OnlineHooksData::AccountSnapshot Snapshot() const override {
        OnlineHooksData::AccountSnapshot s;
        // Without an account record the name, tag and skin keep the snapshot's defaults, so
        // callers get a usable value before the first login.
        if (const auto& account = _hub.FullAccountData->AccountInfo()) {
            s.DisplayName = account->DisplayName;
            s.Tag = account->Tag;
            s.CurrentSkinIndex = account->CurrentSkinIndex;
        }
        // The snapshot derives from StatisticsInfo, so the cast assigns just that base part and
        // leaves the account fields set above untouched.
        if (const auto& stats = _hub.FullAccountData->StatisticsInfo()) static_cast<::StatisticsInfo&>(s) = *stats;
        return s;
    }
    engine::Event<>& OnDataUpdated() override {
        // A changed cache pointer is noticed only when Follow runs: at construction, here and in
        // ForceUpdate. Running it here means a new listener hears the cache currently in use.
        Follow();
        return _updated;
    }
    // Changes the stored index silently; listeners redraw only after a ForceUpdate.
    void SetCurrentSkinIndex(int skinIndex) override { _hub.FullAccountData->StoreSkinIndex(skinIndex); }
    void ForceUpdate() override {
        // Must come before the cache's ForceUpdate, or an event raised by a newly assigned cache
        // would not pass through _updated.
        Follow();
        _hub.FullAccountData->ForceUpdate();
    }

private:
    // The cache's updates become this view's; a hub given another cache is followed there.
    void Follow() {
        if (_followed == _hub.FullAccountData) return;
        // Leaves the old cache before _followed is overwritten, because _subscription is an id
        // that means something only to the event that issued it.
        if (_followed) _followed->OnDataUpdated.Unsubscribe(_subscription);
        _followed = _hub.FullAccountData;
        if (_followed)
            _subscription = _followed->OnDataUpdated.Subscribe(_hub, [this](::FullAccountData&) { _updated.Invoke(); });
    }

    GameSparksManager& _hub;
    std::shared_ptr<::FullAccountData> _followed;
    engine::SubscriptionId _subscription = 0;
    engine::Event<> _updated;
};

GameSparksManager::GameSparksManager() : ClockMs(SystemClockMs) {}

// Defined here, where AccountView is a complete type; the header only declares that class, and
// unique_ptr cannot delete an incomplete type.
GameSparksManager::~GameSparksManager() = default;

void GameSparksManager::Awake() {
    // Recorded directly: the hub this one replaces is still live until the end of the frame.
    Extentions::Patterns::SceneSingletonRecord<GameSparksManager>::Slot() = this;
    auto* connection = gameObject().GetComponent<BackendConnection>();
    if (!connection) connection = gameObject().AddComponent<BackendConnection>();
    _connection = connection;
    // Set before Connect, which receives the settings by value and would not see a later change.
    Settings.DebugLog = false;  // the hub writes its own (masked) debug lines
    connection->Connect(Settings);

    auto* manager = gameObject().GetComponent<NetworkManager>();
    if (!manager) manager = gameObject().AddComponent<NetworkManager>();
    // A new hub's manager replaces the one of the hub it replaces (still live until the end of
    // the frame), not one that something else set up.
    NetworkManager* recorded = NetworkManager::Instance();
    // Three cases let this hub's manager take the slot: nothing recorded, a recorded one already
    // being destroyed, or one whose object also carries a GameSparksManager. A live manager on any
    // other object keeps its place.
    if (!recorded || recorded->gameObject().IsDestroying() || recorded->gameObject().GetComponent<GameSparksManager>())
        Extentions::Patterns::SceneSingletonRecord<NetworkManager>::Slot() = manager;
    manager->SetIsDebug(IsDebug);

    // One event hub is enough for the process: it is created only when none is recorded and none
    // is found in the scene, and it is kept across scene loads so listeners do not lose it.
    if (!Events() && !engine::FindObjectOfType<NetworkEventManager>(true)) {
        engine::GameObject* events = engine::GameObject::Create("NetworkEventManager");
        events->AddComponent<NetworkEventManager>();
        engine::Object::DontDestroyOnLoad(events);
    }
    Subscribe();
    ProvideServices();
}

// Dropping the subscriptions stops client events from reaching this hub. Resetting the view
// detaches it from the shared cache, and the Account hook's provider then returns null rather than
// a dangling pointer.
void GameSparksManager::OnDestroy() {
    _subscriptions.clear();
    _accountView.reset();
}

// Throws std::logic_error before Awake has connected and after the connection component is gone.
// Send, FindMatch and LoginUser go through here, so they throw in the same cases.
backend::BackendClient& GameSparksManager::GS() {
    if (!_connection || !_connection->Connected()) throw std::logic_error("GSM| the backend client is gone");
    return _connection->Client();
}

const std::string& GameSparksManager::PagesAddress() const {
    // The function returns a reference, so the empty answer needs storage that outlives the call.
    static const std::string none;
    return _connection ? _connection->PagesAddress() : none;
}

// Compares addresses, not settings: two clients connected to the same backend are still told
// apart.
bool GameSparksManager::Mine(const backend::BackendClient& client) const {
    return _connection && _connection->Connected() && &_connection->Client() == &client;
}

void GameSparksManager::DebugJson(const std::string& json) const {
    if (IsDebug) engine::Log::Info(json);
}

void GameSparksManager::Subscribe() {
    // The lists are shared by every client of the process: each handler acts only on what came
    // through this hub's own client, and the subscriptions go with the hub.
    engine::Ref<GameSparksManager> self(this);
    _subscriptions.push_back(
        backend::BackendClient::AvailabilityChanged().Subscribe([self](backend::BackendClient& client, bool available) {
            if (!self || !self->Mine(client)) return;
            // Recorded before the events are raised, so a listener that asks
            // AvailabilityReported() already gets true, for an offline report as well.
            self->_availabilityReported = true;
            engine::Log::Info(std::string("GSM| Status: ") + (available ? "Is Online" : "Is Offline"));
            if (auto* events = Events()) {
                if (available)
                    RaiseIfSubscribed(events->GsAvaliable);
                else
                    RaiseIfSubscribed(events->GsNotAvaliable);
            }
        }));
    _subscriptions.push_back(backend::BackendClient::SessionTerminated().Subscribe(
        [self](backend::BackendClient& client, const backend::SessionTerminatedMessage& message) {
            if (!self || !self->Mine(client)) return;
            engine::Log::Info("GSM| Disconnect By GS Server");
            self->DebugJson(message.JsonText);
            if (auto* events = Events()) RaiseIfSubscribed(events->OnHttpServerDisconnect, message);
            engine::Log::Error("Ops, session is closed =)");
            // Listeners hear of the closed session before the client is disconnected. One of them
            // may have destroyed the hub, hence the second test of self.
            if (self) self->GS().Disconnect();
        }));
    _subscriptions.push_back(backend::BackendClient::ScriptMessageReceived().Subscribe(
        [self](backend::BackendClient& client, const backend::ScriptMessage& message) {
            if (!self || !self->Mine(client)) return;
            engine::Log::Info("GSM| Get Server Message");
            self->DebugJson(message.JsonText);
            // The first matching branch consumes the message: friend table, team request, team
            // response, then codes registered with the parser. Only what none of them claims is
            // raised as OnHttpMessageRecived. A friend-table code that carries a sender is dropped
            // here and does not fall through to the later branches.
            if (message.ExtCode == ::FriendsInfo::ExtCode) {
                // Only the service's own message (no sender) is the player's table.
                if (message.SenderId.empty()) self->OnFriendsTable(message);
            } else if (message.ExtCode == TeamCreateRequest::ExtCode) {
                self->TeamCreateLogic.OnRequestMessage(message);
            } else if (message.ExtCode == TeamCreateResponse::ExtCode) {
                self->TeamCreateLogic.OnResponseMessage(message);
            } else if (self->ScriptMessageParserUtility.Contains(message.ExtCode)) {
                self->ScriptMessageParserUtility.Parse(message);
            } else if (auto* events = Events()) {
                RaiseIfSubscribed(events->OnHttpMessageRecived, message);
            }
        }));
    _subscriptions.push_back(backend::BackendClient::MatchFound().Subscribe(
        [self](backend::BackendClient& client, const backend::MatchFoundMessage& message) {
            if (!self || !self->Mine(client)) return;
            engine::Log::Info("GSM| Match Found!");
            self->DebugJson(message.JsonText);
            // The recorded manager is used, which need not be the one on this hub's object. The
            // session info takes the player id stored at login, so a login has to come first.
            // OnMatchFound is raised after the connect call, and also when there was no manager to
            // call.
            if (auto* manager = NetworkManager::Instance()) {
                manager->ConnectToRuntimeServer(
                    GameSparks::NetworkFramework::Data::NetworkSessionInfo(message, self->GameSparksId()));
            } else {
                engine::Log::Error("GSM| Match found, but there is no replication manager to connect");
            }
            if (auto* events = Events()) RaiseIfSubscribed(events->OnMatchFound, message);
        }));
    // The two that only announce themselves.
    auto announce = [self](auto& list, const char* line, auto event) {
        // Generic over the message type, so one body serves both lists; the event is a pointer to
        // a NetworkEventManager member, resolved on the live hub at each message. The line is kept
        // as a bare pointer and must be a string literal or something equally long-lived.
        return list.Subscribe([self, line, event](backend::BackendClient& client, const auto& message) {
            if (!self || !self->Mine(client)) return;
            engine::Log::Info(line);
            self->DebugJson(message.JsonText);
            if (auto* events = Events()) RaiseIfSubscribed(events->*event, message);
        });
    };
    _subscriptions.push_back(announce(backend::BackendClient::MatchUpdated(), "GSM| Match Info Updated!",
                                      &NetworkEventManager::OnMatchInfoUpdated));
    _subscriptions.push_back(announce(backend::BackendClient::MatchNotFound(), "GSM| Match Not Found!",
                                      &NetworkEventManager::OnMatchNotFound));
}

void GameSparksManager::ProvideServices() {
    // Nothing, rather than an empty name, tells the caller that no account record is loaded.
    UnitHooks::Current().AccountDisplayName.Provide(*this, [this]() -> std::optional<std::string> {
        if (const auto& account = FullAccountData->AccountInfo()) return account->DisplayName;
        return std::nullopt;
    });
    VisualHooks::Current().AccountSkinIndex.Provide(*this, [this]() -> std::optional<int> {
        if (const auto& account = FullAccountData->AccountInfo()) return account->CurrentSkinIndex;
        return std::nullopt;
    });
    // Process-wide: it asks for whichever hub the current engine has.
    GameSparks::NetworkFramework::Extention::DebugRemotePosition::BackendPing() = []() -> std::optional<int> {
        // Captures no hub, since this function stays installed after any one hub is gone; it gives
        // nothing when there is no engine or no hub.
        if (!engine::Engine::HasCurrent()) return std::nullopt;
        GameSparksManager* hub = GameSparksManager::Instance();
        return hub ? std::optional<int>(hub->Ping()) : std::nullopt;
    };
    // The menus' seams.
    _accountView = std::make_unique<AccountView>(*this);
    OnlineHooks& online = OnlineHooks::Current();
    online.Account.Provide(*this, [this]() -> OnlineHooksData::IAccountData* { return _accountView.get(); });
    online.SkinSetRequest.Provide(*this, [this](int skinId, OnlineHooksData::SkinAnswer onAnswer) {
        GameSparksProfiles::SkinSetRequest(*this, skinId, std::move(onAnswer));
    });
    online.FindMatch.Provide(*this, [this](const std::string& code, bool isCancel) { FindMatch(code, isCancel); });
    online.SendEventRequest.Provide(*this, [this](const backend::EventRequest& request, AnswerCallback onAnswer) {
        // This hook logs an answer's errors before passing it on. The parser's SendEventRequest
        // hook below passes the answer through without logging.
        Send(request, [onAnswer](const backend::Answer& answer) {
            if (answer.HasErrors()) engine::Log::Error(answer.Errors().JsonText());
            if (onAnswer) onAnswer(answer);
        });
    });
    online.StoreStatistics.Provide(*this, [this](const backend::DataObject& statistics) {
        try {
            // The conversion finishes before the setter runs, so statistics that fail to read
            // leave the stored record as it was. The result replaces the whole record: a key
            // missing from the object falls back to its default, not to the value stored earlier.
            FullAccountData->SetStatisticsInfo(statistics.Json().get<StatisticsInfo>());
        } catch (const nlohmann::json::exception& e) {
            engine::Log::Error(std::string("GSM| Statistics that do not read are not stored: ") + e.what());
        }
    });
    online.FriendAddByName.Provide(
        *this, [this](const std::string& fullName) { GameSparksFriends::FriendAddByName(*this, fullName); });
    online.FriendAdd.Provide(*this, [this](const std::string& id, bool isInRequest) {
        GameSparksFriends::FriendAdd(*this, id, isInRequest, {});
    });
    online.FriendRemove.Provide(*this, [this](const std::string& id, bool isInRequest, bool blockUser) {
        GameSparksFriends::FriendRemove(*this, id, isInRequest, blockUser, {});
    });
    online.RemoveFromBlackList.Provide(
        *this, [this](const std::string& id) { GameSparksFriends::RemoveFromBlackList(*this, id, {}); });
    online.AccountInfoGetRequest.Provide(*this, [this](const std::string& id, OnlineHooksData::AccountAnswer onGet) {
        GameSparksProfiles::AccountInfoGetRequest(*this, id, std::move(onGet));
    });
    online.LoadProfiles.Provide(*this,
                                [this](const std::vector<std::string>& ids, OnlineHooksData::AccountsAnswer onGet) {
                                    GameSparksProfiles::LoadProfiles(*this, ids, std::move(onGet));
                                });
    online.CachedFriendsTable.Provide(*this, [this] { return FullAccountData->FriendsInfo(); });
    online.StoreFriendsTable.Provide(*this,
                                     [this](const ::FriendsInfo& table) { FullAccountData->SetFriendsInfo(table); });
    online.CreateTeamRequest.Provide(*this,
                                     [this](const AccountInfo& target) { TeamCreateLogic.CreateRequest(target); });
    online.EventShareShow.Provide(*this, [] {
        if (::FireBaseInstance* analytics = ::FireBaseInstance::Instance()) analytics->EventShareShow();
    });
    online.StartOnHub.Provide(*this, [this](engine::Task task) { return StartCoroutine(std::move(task)); });
    GameSparks::NetworkFramework::Parser::ScriptMessageParserCore::ScriptMessageHooks::Current()
        .SendEventRequest.Provide(*this, [this](const backend::EventRequest& request, AnswerCallback onAnswer) {
            Send(request, std::move(onAnswer));
        });
}

void GameSparksManager::OnFriendsTable(const backend::ScriptMessage& message) {
    ::FriendsInfo table;
    // Read into a local first, so a malformed table neither changes the cache nor raises an event.
    try {
        table = message.Data.get<::FriendsInfo>();
    } catch (const nlohmann::json::exception& e) {
        engine::Log::Error(std::string("GSM| a friend table that does not read: ") + e.what());
        return;
    }
    // The setter raises the cache's own OnDataUpdated, so cache listeners run before
    // OnGetFriendsTableUpdate. The table is stored even when another hub has taken over the slot;
    // only the event is withheld then.
    FullAccountData->SetFriendsInfo(table);
    // Only the hub the menus talk to speaks for the player.
    if (Instance() != this) return;
    if (auto* events = Events()) RaiseIfSubscribed(events->OnGetFriendsTableUpdate, table);
}

void GameSparksManager::Send(const backend::EventRequest& request, AnswerCallback onAnswer) {
    GS().Send(request, std::move(onAnswer));
}

// Wraps both callbacks so that the caller hears the answer first and the hub acts second. During
// the caller's callback GameSparksId() therefore still holds its earlier value. The callback may
// destroy the hub, so self is tested after it; an answer that was not received or has errors
// changes nothing in the hub.
void GameSparksManager::LoginUser(const std::string& userName, const std::string& password, AuthCallback reg,
                                  AuthCallback auth) {
    engine::Ref<GameSparksManager> self(this);
    auto regCallback = [self, reg](const backend::AuthAnswer& answer) {
        if (reg) reg(answer);
        if (self && answer.Received() && !answer.HasErrors()) self->OnRegister(answer);
    };
    auto authCallback = [self, auth](const backend::AuthAnswer& answer) {
        if (auth) auth(answer);
        if (self && answer.Received() && !answer.HasErrors()) self->OnAuthenticated(answer);
    };
    RegistrationSystem::AuthenticateUser(GS(), userName, password, regCallback, authCallback);
}

void GameSparksManager::OnRegister(const backend::AuthAnswer& answer) {
    // The id and name are stored before OnRegistered is raised, so listeners of that event can
    // read them from the hub.
    OnRegOrAuth(answer.UserId(), answer.DisplayName());
    DebugJson(answer.JsonText());
    if (auto* events = Events()) RaiseIfSubscribed(events->OnRegistered, answer);
}

void GameSparksManager::OnAuthenticated(const backend::AuthAnswer& answer) {
    OnRegOrAuth(answer.UserId(), answer.DisplayName());
    DebugJson(answer.JsonText());
    if (auto* events = Events()) RaiseIfSubscribed(events->OnAuthenticated, answer);
}

void GameSparksManager::OnRegOrAuth(const std::string& gsId, const std::string& userName) {
    // Stops the clock cycle held in the handle before starting a new one; overwriting the handle
    // first would leave the old coroutine beyond reach.
    if (_syncClockLoop) StopCoroutine(_syncClockLoop);
    _syncClockLoop = StartCoroutine(SyncClock());
    _gameSparksId = gsId;
    _gameSparksDisplayName = userName;
}

void GameSparksManager::FindMatch(const std::string& battleShortCode, bool isCancel) {
    engine::Log::Info(isCancel ? "GSM| Cancel Matchmaking!" : "GSM| Attempting Matchmaking...");
    backend::MatchmakingRequest request;
    request.MatchShortCode = battleShortCode;
    request.Skill = PlayerSkill;
    // The flag and the event change before the request leaves, so the menu reacts at once and the
    // answer handler can compare against the player's latest choice.
    _isSearchingBattle = !isCancel;
    if (isCancel) {
        request.Action = "cancel";
        if (auto* events = Events()) RaiseIfSubscribed(events->OnCancelSearchMatch);
    } else {
        if (auto* events = Events()) RaiseIfSubscribed(events->OnStartSearchMatch);
    }
    engine::Ref<GameSparksManager> self(this);
    GS().FindMatch(request, [self, isCancel](const backend::Answer& answer) {
        if (!self) return;
        // The flag decides whether a refusal still matters. If the player searched and then
        // cancelled, the flag is already false when the search's error arrives, so it is logged
        // without a second OnCancelSearchMatch or a popup. A refused cancel is only logged too.
        if (answer.HasErrors()) {
            engine::Log::Error("GSM| MatchMaking Error \n" + answer.Errors().JsonText());
            // A refused search is no search: the menu leaves its searching state.
            if (!isCancel && self->_isSearchingBattle) {
                self->_isSearchingBattle = false;
                if (auto* events = Events()) RaiseIfSubscribed(events->OnCancelSearchMatch);
                OnlinePopups::Add("Match search failed. Please, try again.", "OK", nullptr, nullptr);
            }
            return;
        }
        self->DebugJson(answer.JsonText());
    });
}

void GameSparksManager::SendDataText(const std::string& targetId, const std::string& extCode, std::string data,
                                     AnswerCallback onGet) {
    // The payload travels as JSON text inside a string field, already serialized by
    // SendDataToPlayer. Errors are logged, and the caller's callback still gets the answer.
    backend::EventRequest request = CreateRequest("SendDataToPlayer");
    request.SetString("targetId", targetId).SetString("extCode", extCode).SetString("data", std::move(data));
    Send(request, [onGet](const backend::Answer& answer) {
        if (answer.HasErrors()) engine::Log::Info(answer.Errors().JsonText());
        if (onGet) onGet(answer);
    });
}

// One cycle, not a loop: wait, send, end. OnServerTime starts the next, so a cycle's request is
// answered before its successor is scheduled.
engine::Task GameSparksManager::SyncClock() {
    co_await engine::WaitForSecondsRealtime(PingUpdateRate);
    // The watch may start before _timeRequestSentMs is set below, because PingControl waits before
    // its first reading.
    if (!IsRunning(_pingControlLoop)) _pingControlLoop = StartCoroutine(PingControl());
    const double clientTime = ClockMs();
    _timeRequestSentMs = clientTime;
    backend::EventRequest request = CreateRequest("ServerTimeRequest");
    request.SetString("client_time", FormatClientTime(clientTime));
    engine::Ref<GameSparksManager> self(this);
    Send(request, [self](const backend::Answer& answer) {
        if (self) self->OnServerTime(answer);
    });
}

void GameSparksManager::OnServerTime(const backend::Answer& answer) {
    // A failed answer is logged but not a reason to return: the ping is still sampled and the next
    // cycle still started, otherwise one error would end the clock chain.
    if (answer.HasErrors()) engine::Log::Error(answer.Errors().JsonText());
    // The answer is in, so the watch must stop adding samples for this request. The cleared handle
    // lets the next SyncClock start a fresh one.
    if (_pingControlLoop) StopCoroutine(_pingControlLoop);
    _pingControlLoop = {};
    const std::optional<std::int64_t> serverTime = answer.ScriptData().GetLong("server_time");
    std::optional<double> clientTime;
    if (auto text = answer.ScriptData().GetString("client_time")) clientTime = ParseClientTime(*text);
    if (!clientTime) {
        // Without the echo the round trip is measured from when the request left.
        clientTime = _timeRequestSentMs;
    }
    const double now = ClockMs();
    // Half the round trip, cut to whole milliseconds: sent at 1000.0 and answered at 1081.0 gives
    // 40.5, so 40.
    const int sample = static_cast<int>((now - *clientTime) * 0.5);
    _ping = CalcPing(sample);
    // An answer without the server's time keeps the last good clock: a clock at 1970 would date
    // every invitation made meanwhile as long dead.
    if (serverTime && *serverTime > 0) {
        // Adds the averaged ping, not this one sample, so a single slow answer shifts the clock
        // less. The value is set only here and does not advance between answers.
        _serverClockMillisecond = *serverTime + _ping;
        _serverClock = std::chrono::system_clock::time_point(std::chrono::milliseconds(_serverClockMillisecond));
    }
    // The next cycle is the running clock loop, so a new login's stop reaches it.
    _syncClockLoop = StartCoroutine(SyncClock());
}

// Runs while a time request is out, adding a sample every PingUpdateRate seconds until
// OnServerTime stops it. An answer that arrives within the first wait leaves no trace here.
engine::Task GameSparksManager::PingControl() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(PingUpdateRate);
        // Half the time the request has been out so far: a silent link keeps raising the estimate.
        const double outstanding = ClockMs() - _timeRequestSentMs;
        const int floor = static_cast<int>(PingUpdateRate * 1000.0f);
        // At the default rate the floor is 100 ms: a request out for 100 ms counts as 100 rather
        // than 50, one out for 600 ms counts as 300.
        const int sample = std::max(floor, static_cast<int>(outstanding * 0.5));
        _ping = CalcPing(sample);
        // Tests the average, so one late answer is not enough. With an empty history, default
        // settings and exact 100 ms steps, the 39th sample brings the average to 1001 and raises
        // the event. It is raised again on each later pass while the average stays at or above the
        // limit.
        if (_ping >= PingMaxValue) {
            if (auto* events = Events()) RaiseIfSubscribed(events->OnRuntimeDisconnectByPing, _ping);
        }
    }
}

int GameSparksManager::CalcPing(int current) {
    _pings.push_back(current);
    const float limit = static_cast<float>(static_cast<int>(_pingStorageByTime)) / PingUpdateRate;
    if (static_cast<float>(_pings.size()) > limit) _pings.erase(_pings.begin());
    long long sum = 0;
    for (int p : _pings) sum += p;
    // Integer division drops the fraction; samples 40, 40 and 101 sum to 181 and give 60.
    return static_cast<int>(sum / static_cast<long long>(_pings.size()));
}

std::string RegistrationSystem::RegistrationDisplayName(const std::string& userName) {
    constexpr std::size_t kMaxChars = 32;
    std::string name;
    for (char c : userName) {
        // Spaces, control characters and "#" are dropped, not replaced: "Ann #7" becomes "Ann7".
        // Bytes of non-ASCII characters fail one of the two range tests whether char is signed or
        // unsigned. A name with nothing left becomes "Player".
        if (c > ' ' && c < 0x7F && c != '#') name += c;
        if (name.size() == kMaxChars) break;
    }
    return name.empty() ? std::string("Player") : name;
}

void RegistrationSystem::AuthenticateUser(backend::BackendClient& client, const std::string& userName,
                                          const std::string& password, AuthCallback regCallback,
                                          AuthCallback authCallback) {
    // The answer handler uses this pointer for the second request, so the client must still exist
    // when the registration is answered. Name and password are captured by value for the same
    // later use.
    backend::BackendClient* sender = &client;
    client.Register(RegistrationDisplayName(userName), userName, password,
                    [sender, userName, password, regCallback, authCallback](const backend::AuthAnswer& answer) {
                        // Tested before the errors, so a registration that got no answer ends here
                        // and is not followed by an authentication.
                        if (!answer.Received()) {
                            engine::Log::Info("GSM| GameSparks non initialized.");
                            if (regCallback) regCallback(answer);
                            return;
                        }
                        if (!answer.HasErrors()) {
                            engine::Log::Info("GSM| Registration Successful...");
                            if (regCallback) regCallback(answer);
                            return;
                        }
                        // Errors on a new player mean the registration itself failed, so the
                        // registration callback hears them. A false or absent flag is taken as an
                        // existing account and leads to Authenticate, whose outcome goes to the
                        // other callback; a caller waiting for the end of a login has to listen to
                        // both.
                        if (answer.NewPlayer().value_or(false)) {
                            engine::Log::Warning("GSM| Error Authenticating User \n" + answer.Errors().JsonText());
                            if (regCallback) regCallback(answer);
                            return;
                        }
                        sender->Authenticate(userName, password, [authCallback](const backend::AuthAnswer& auth) {
                            if (auth.HasErrors()) {
                                engine::Log::Warning("GSM| Error Authenticating User \n" + auth.Errors().JsonText());
                            } else {
                                engine::Log::Info("Authentication Successful...");
                            }
                            if (authCallback) authCallback(auth);
                        });
                    });
}
