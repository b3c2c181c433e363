/*
 * Runs the login as a state machine. Update carries out the step named by _loginState, having set
 * Await first, and the step or a later callback of it names the next one. Failures go through
 * SetError, which stores the popup's texts and actions and selects Error, so the popup itself is
 * made from Update's switch. Callbacks that touch the component hold a Ref to it and test it
 * first, since an answer can come after the login scene is gone. The last step starts a coroutine
 * that waits for the account and statistics records and then loads the menu.
 */
#include "online/LoginSystem.h"

#include <algorithm>
#include <filesystem>

#include "backend/platform/Credentials.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "match/LoadingManager.h"
#include "online/FireBaseInstance.h"
#include "online/GameSparksManager.h"
#include "online/GameSparksRequests.h"
#include "online/OnlinePopups.h"

namespace {

// The popup button's way back for the failures that can be retried. The hub comes in as a Ref and
// is tested on the press, so a hub destroyed in the meantime only skips the reconnect; the login
// scene is loaded either way.
void ReconnectThenLoadLogin(engine::Ref<GameSparksManager> hub) {
    if (hub) hub->GS().Reconnect();
    if (LoadingManager* loader = LoadingManager::Instance()) loader->AsyncLoad(LoadingManager::SceneType::Login);
}

}  // namespace

GameSparksManager* LoginSystem::Hub() const { return _hub.Get(); }

void LoginSystem::Awake() {
    // Taken before the new hub is made, so that the Destroy below reaches the previous hub,
    // whatever Instance() answers by then.
    engine::Ref<GameSparksManager> old = GameSparksManager::Instance();
    // The new hub first: it takes over the backend in this process before the old one lets go.
    if (MainNetworkManager) {
        engine::GameObject* hubObject = engine::Instantiate(*MainNetworkManager);
        _hub = hubObject ? hubObject->GetComponent<GameSparksManager>() : nullptr;
    }
    if (old) engine::Object::Destroy(&old->gameObject());
    // Only logged, and the steps still start: the network check can run on an address from the
    // settings, and CheckGameSparks then ends in the backend popup because _hub is empty.
    if (!_hub) engine::Log::Error("Login: the backend hub's template makes no hub");
    // With "::" this is the class, without it the template member of the same name. An existing
    // analytics object is kept when the login scene is loaded again.
    if (!::FireBaseInstance::Instance() && FireBaseInstance) engine::Instantiate(*FireBaseInstance);
    SignIn.UserId = engine::Settings::GetString(OnlineSettings::SignInUserId);
    SignIn.UserName = engine::Settings::GetString(OnlineSettings::SignInUserName);
    _loginState = State::CheckNetwork;
}

void LoginSystem::Start() {
    for (const auto& object : {LoginBtn, UserName, Password})
        if (object) object->SetActive(false);
}

// The polls come before the switch, so a state set by a callback during a poll is acted on in the
// same frame.
void LoginSystem::Update() {
    _web.Poll();
    if (_signIn) _signIn->Poll();
    switch (_loginState) {
        case State::CheckNetwork:
            // Await is set before the step is called, here and in the other cases, because a step
            // may choose the next state before it returns. CheckNetwork with an unusable address
            // selects Error at once; setting Await afterwards would wipe that out and the login
            // would stand still.
            _loginState = State::Await;
            CheckNetwork();
            break;
        case State::CheckGameSparks:
            _loginState = State::Await;
            CheckGameSparks();
            break;
        case State::LoginPlayer:
            _loginState = State::Await;
            LoginPlayer();
            break;
        case State::CheckVersion:
            _loginState = State::Await;
            CheckVersion();
            break;
        case State::CheckName:
            _loginState = State::Await;
            CheckName();
            break;
        case State::LoadMenu:
            _loginState = State::Await;
            LoadMenu();
            break;
        case State::Error:
            _loginState = State::Await;
            ShowErrorPopup();
            break;
        case State::Await: break;
    }
}

// The settings store wins and the hub's pages address is the fallback. With neither, the result is
// empty and CheckNetwork has to judge it.
std::string LoginSystem::NetworkCheckUrl() const {
    std::string url = engine::Settings::GetString(OnlineSettings::NetworkCheckUrl);
    if (url.empty() && _hub) url = _hub->PagesAddress() + "/";
    return url;
}

std::string LoginSystem::StorePageUrl() const {
    std::string url = engine::Settings::GetString(OnlineSettings::StorePageUrl);
    if (url.empty() && _hub) url = _hub->PagesAddress() + "/store";
    return url;
}

// There is one pending error at a time: a second call before Update shows the first replaces its
// texts and actions. The state is set last, once the fields it relies on are filled.
void LoginSystem::SetError(std::string message, std::string button, std::function<void()> onShow,
                           std::function<void()> onPressed) {
    _errorMsg = std::move(message);
    _errorBtn = std::move(button);
    _onErrorShow = std::move(onShow);
    _onErrorPressed = std::move(onPressed);
    _loginState = State::Error;
}

// The fields are copied into the popup, not moved, so ErrorMessage() still gives the last error
// afterwards.
void LoginSystem::ShowErrorPopup() { OnlinePopups::Add(_errorMsg, _errorBtn, _onErrorShow, _onErrorPressed); }

void LoginSystem::SetBackendError() {
    // A copy for the lambda: the button may be pressed when this component no longer exists, so
    // the action must not reach through it.
    engine::Ref<GameSparksManager> hub = _hub;
    SetError("Game server is offline or bad network connection.", "RECONNECT", nullptr,
             [hub] { ReconnectThenLoadLogin(hub); });
}

void LoginSystem::CheckNetwork() {
    engine::Ref<LoginSystem> self(this);
    engine::Ref<GameSparksManager> hub = _hub;
    // Shared by both ways to fail, an address that is no web address and a request without a
    // usable answer.
    auto failed = [self, hub] {
        if (self)
            self->SetError("Bad network connection.", "RECONNECT", nullptr, [hub] { ReconnectThenLoadLogin(hub); });
    };
    const std::string url = NetworkCheckUrl();
    // Without a usable address no request is sent and the popup is chosen straight away.
    if (!backend::IsWebAddress(url)) {
        failed();
        return;
    }
    // Asynchronous and bounded in time: a bad network shows its popup instead of holding the frame.
    _networkCheck = _web.Get(url, [self, failed](const backend::WebResponse& response) {
        if (!self) return;
        std::string result;
        // The text is only tested for being empty, so its first 80 characters are enough. A 200
        // answer with an empty body leaves result empty and counts as a failed check.
        if (response.Completed && response.Status >= 200 && response.Status < 299) result = response.Body.substr(0, 80);
        if (result.empty()) {
            failed();
        } else {
            self->_loginState = State::CheckGameSparks;
        }
    });
}

void LoginSystem::CheckGameSparks() {
    if (!_hub) {
        SetBackendError();
        return;
    }
    // A backend that is available already may send no further change, so the login moves on here
    // instead of subscribing.
    if (_hub->GS().IsAvailable()) {
        _loginState = State::LoginPlayer;
        return;
    }
    if (_hub->AvailabilityReported()) {
        // It said so before this step: nothing more will come until a reconnect.
        SetBackendError();
        return;
    }
    // Arms the handler for one report. It has to be set even when the subscription exists already,
    // as the handler ignores reports while it is false.
    _waitingForBackend = true;
    // An active subscription is kept; only the flag above needed setting again.
    if (_availability.Active()) return;
    engine::Ref<LoginSystem> self(this);
    // Kept only to compare addresses in the handler and never dereferenced there.
    // AvailabilityChanged is shared by the clients, so a report from another one, such as that of
    // the hub being replaced, must not move this login on.
    backend::BackendClient* client = &_hub->GS();
    _availability = backend::BackendClient::AvailabilityChanged().Subscribe(
        [self, client](backend::BackendClient& from, bool available) {
            if (!self || &from != client || !self->_waitingForBackend) return;
            engine::Log::Info(std::string("GSM Status: ") + (available ? "True" : "False"));
            // Cleared before the next state is chosen, so later changes of availability cannot
            // throw a login that has gone further back to LoginPlayer.
            self->_waitingForBackend = false;
            if (available) {
                self->_loginState = State::LoginPlayer;
            } else {
                self->SetBackendError();
            }
        });
}

void LoginSystem::LoginPlayer() {
    // Held in a member because Update has to poll it until the answer comes and OnSignedIn reads
    // the user from it.
    _signIn = std::make_unique<backend::GameServicesSignIn>(SignIn);
    engine::Ref<GameSparksManager> hub = _hub;
    if (_signIn->CheckAvailability() != 0) {
        // Prepared only: the sign-in still runs, and its outcome sets the state again.
        SetError("Cannot login, google play games not available.", "RECONNECT", nullptr,
                 [hub] { ReconnectThenLoadLogin(hub); });
    }
    _signIn->SetDebugLog(true);
    _signIn->Activate();
    engine::Ref<LoginSystem> self(this);
    _signIn->Authenticate([self, hub](bool success) {
        if (!self) return;
        if (!success) {
            // Unlike the other errors here, this one also acts when its popup is shown: it loads
            // the empty scene first, and the button then leads back to the login. The actions
            // therefore use nothing of the component.
            self->SetError(
                "Cannot login, google play games authentication failed.", "RECONNECT",
                [] {
                    if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadEmpty();
                },
                [hub] { ReconnectThenLoadLogin(hub); });
            return;
        }
        self->OnSignedIn();
    });
}

void LoginSystem::OnSignedIn() {
    const backend::LocalUser& user = _signIn->User();
    // Kept for CheckName, which sends it to the backend after the version check.
    SetDisplayName = user.Name;
    // The platform id is public; the password is this installation's own secret.
    const auto secretFile = std::filesystem::path(engine::Application::persistentDataPath()) / "install-secret";
    std::optional<backend::PlatformCredentials> credentials = backend::MakePlatformCredentials(user, secretFile);
    engine::Ref<GameSparksManager> hub = _hub;
    // Registration and authentication need both the credentials and the hub, so the lack of either
    // ends the login here with a popup.
    if (!credentials || !_hub) {
        engine::Log::Error("Login: no credentials for this installation");
        SetError("Cannot login, google play games authentication failed.", "RECONNECT", nullptr,
                 [hub] { ReconnectThenLoadLogin(hub); });
        return;
    }
    engine::Ref<LoginSystem> self(this);
    // One handler for both kinds of answer; the flag only selects the log line and the popup text.
    // No answer at all is tested first and offers a reconnect, while an answer that carries errors
    // is final and offers only to quit.
    auto answered = [self](const backend::AuthAnswer& answer, bool registration) {
        if (!self) return;
        if (!answer.Received()) {
            self->SetBackendError();
        } else if (answer.HasErrors()) {
            if (registration) {
                engine::Log::Error("GSM| Register failed.");
                self->SetError("Registration Failed. Please, contact with support.", "Quit", nullptr,
                               [] { engine::Application::Quit(); });
            } else {
                engine::Log::Error("GSM| Authentication failed.");
                self->SetError("Authentication Failed. Please, contact with support.", "Quit", nullptr,
                               [] { engine::Application::Quit(); });
            }
        } else {
            self->_loginState = State::CheckVersion;
        }
    };
    // The first callback gets the answer to a registration, the second the answer to an
    // authentication.
    _hub->LoginUser(
        credentials->UserName, credentials->Password,
        [answered](const backend::AuthAnswer& answer) { answered(answer, true); },
        [answered](const backend::AuthAnswer& answer) { answered(answer, false); });
}

void LoginSystem::CheckVersion() {
    engine::Ref<LoginSystem> self(this);
    // Read now and captured as text, so the popup's button can open the page without the component
    // or the hub.
    const std::string store = StorePageUrl();
    _hub->Send(GameSparksManager::CreateRequest("ApplicationVersionRequest"),
               [self, store](const backend::Answer& answer) {
                   if (!self) return;
                   const auto versions = answer.ScriptData().GetStringList("version");
                   const std::string own = engine::Application::version();
                   // The backend lists the versions it accepts and the own one must equal an entry
                   // exactly. With the list "1.0", "1.1" a build "1.1" passes and a build "1.2" is
                   // told to update. An answer that arrives without a list also ends in the update
                   // popup, which is why a missing answer is told apart below.
                   if (versions && std::find(versions->begin(), versions->end(), own) != versions->end()) {
                       self->_loginState = State::CheckName;
                   } else if (!answer.Received()) {
                       self->SetBackendError();
                   } else {
                       self->SetError("New update available. Please update your game.", "Update", nullptr,
                                      [store] { engine::Application::OpenURL(store); });
                   }
               });
}

void LoginSystem::CheckName() {
    engine::Ref<LoginSystem> self(this);
    // The answer is not looked at: a display name the backend refuses does not keep the player out
    // of the menu.
    GameSparksProfiles::DisplayNameSetRequest(*_hub, SetDisplayName, [self](const backend::Answer&) {
        if (self) self->_loginState = State::LoadMenu;
    });
}

void LoginSystem::LoadMenu() {
    // Sent without waiting; its answer has no influence on the login.
    _hub->Send(GameSparksManager::CreateRequest("UniqueConnectionRequest"), [](const backend::Answer&) {});
    if (::FireBaseInstance* analytics = ::FireBaseInstance::Instance()) analytics->EventLogin();
    StartCoroutine(LoadUserProfile());
}

engine::Task LoginSystem::LoadUserProfile() {
    // The callbacks share ownership of the data, so a late answer still has a valid object to
    // write to when the hub has been replaced.
    std::shared_ptr<FullAccountData> data = _hub->FullAccountData;
    // Emptied first because the wait below tests only whether the records are there; those of an
    // earlier login would end it at once with old data.
    data->SetAccountInfo(std::nullopt);
    data->SetStatisticsInfo(std::nullopt);
    data->SetFriendsInfo(std::nullopt);
    engine::Ref<LoginSystem> self(this);
    // A record the backend cannot give is a backend failure, not a wait without end.
    auto missing = [self] {
        // Acts only while the state is Await, so when both records are missing together the second
        // one does not set the error again.
        if (self && self->_loginState == State::Await) self->SetBackendError();
    };
    GameSparksProfiles::AccountInfoGetRequest(*_hub, _hub->GameSparksId(),
                                              [data, missing](const std::optional<AccountInfo>& account) {
                                                  if (account)
                                                      data->SetAccountInfo(account);
                                                  else
                                                      missing();
                                              });
    GameSparksProfiles::StatisticsInfoGetRequest(*_hub, _hub->GameSparksId(),
                                                 [data, missing](const std::optional<StatisticsInfo>& statistics) {
                                                     if (statistics)
                                                         data->SetStatisticsInfo(statistics);
                                                     else
                                                         missing();
                                                 });
    // The friend screens follow the table; the menu does not wait for it. Later tables the
    // backend pushes.
    GameSparksFriends::FriendsInfoGetRequest(*_hub, _hub->GameSparksId(),
                                             [data](const std::optional<FriendsInfo>& table) {
                                                 if (table) data->SetFriendsInfo(table);
                                             });
    std::function<bool()> loaded = [data] { return data->AccountInfo() && data->StatisticsInfo(); };
    std::function<bool()> failed = [self] { return !self || self->_loginState != State::Await; };
    std::function<bool()> done = [loaded, failed] { return loaded() || failed(); };
    co_await engine::WaitUntil(done);
    // The wait ends on failure too, so the records are tested again; without both of them the menu
    // is not loaded and the error popup takes over.
    if (!loaded()) co_return;
    engine::Log::Info("Login: records loaded, loading " + std::string(LoadingManager::MenuScene));
    if (LoadingManager* loader = LoadingManager::Instance()) {
        loader->AsyncLoad(LoadingManager::SceneType::Menu);
    } else {
        engine::Log::Error("Login: no scene loader");
    }
}
