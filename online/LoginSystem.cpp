#include "online/LoginSystem.h"

#include <algorithm>
#include <filesystem>

#include "backend/platform/Credentials.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/math/Random.h"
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

std::optional<std::string> InstallSecret() {
    return backend::LoadOrCreateInstallSecret(std::filesystem::path(engine::Application::persistentDataPath()) /
                                              "install-secret");
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

}  // namespace

std::optional<SignInChoice> ParseSignInChoice(std::string_view text) {
    if (text == "desktop-form") return SignInChoice{backend::SignInPath::Desktop, false};
    if (auto path = backend::ParseSignInPath(text)) return SignInChoice{*path, true};
    return std::nullopt;
}

GameSparksManager* LoginSystem::Hub() const { return _hub.Get(); }

void LoginSystem::Awake() {
    engine::Ref<GameSparksManager> old = GameSparksManager::Instance();
    // The new hub first: it takes over the backend in this process before the old one lets go.
    if (MainNetworkManager) {
        engine::GameObject* hubObject = engine::Instantiate(*MainNetworkManager);
        _hub = hubObject ? hubObject->GetComponent<GameSparksManager>() : nullptr;
    }
    if (old) engine::Object::Destroy(&old->gameObject());
    if (!_hub) engine::Log::Error("Login: the backend hub's template makes no hub");
    if (!::FireBaseInstance::Instance() && FireBaseInstance) engine::Instantiate(*FireBaseInstance);
    SignIn.UserId = engine::Settings::GetString(OnlineSettings::SignInUserId);
    SignIn.UserName = engine::Settings::GetString(OnlineSettings::SignInUserName);
    const std::string chosen = engine::Settings::GetString(OnlineSettings::SignInPath);
    if (std::optional<SignInChoice> choice = ParseSignInChoice(chosen)) {
        Path = choice->Path;
        if (Path == backend::SignInPath::Desktop) UseAutoLogin = choice->AutoLogin;
    } else if (!chosen.empty()) {
        engine::Log::Error("Login: no sign-in path \"" + chosen + "\"; the platform's is taken");
    }
    _loginState = State::CheckNetwork;
}

void LoginSystem::Start() {
    if (LoginBtn) SetShown(&LoginBtn->gameObject(), false);
    if (UserName) SetShown(&UserName->gameObject(), false);
    if (Password) SetShown(&Password->gameObject(), false);
    if (LoginBtn) LoginBtn->onClick.AddListener(*this, [this] { OnLoginPressed(); });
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

void LoginSystem::NetworkReachable(bool reachable) {
    if (reachable) {
        _loginState = State::CheckGameSparks;
        return;
    }
    engine::Ref<GameSparksManager> hub = _hub;
    SetError("Bad network connection.", "RECONNECT", nullptr, [hub] { ReconnectThenLoadLogin(hub); });
}

void LoginSystem::CheckNetwork() {
    const std::string url = NetworkCheckUrl();
    if (!backend::IsWebAddress(url)) {
        NetworkReachable(false);
        return;
    }
    engine::Ref<LoginSystem> self(this);
    // Asynchronous and bounded in time: a bad network shows its popup instead of holding the frame.
    _networkCheck = _web.Get(url, [self](const backend::WebResponse& response) {
        if (!self) return;
        std::string result;
        if (response.Completed && response.Status >= 200 && response.Status < 299) result = response.Body.substr(0, 80);
        self->NetworkReachable(!result.empty());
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
    switch (Path) {
        case backend::SignInPath::GameServices: GameServicesLogin(); break;
        case backend::SignInPath::GameCenter: GameCenterLogin(); break;
        case backend::SignInPath::Desktop: DesktopLogin(); break;
    }
}

void LoginSystem::GameServicesLogin() {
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
    SetDisplayName = user.Name;
    // The platform id is public; the password is this installation's own secret.
    std::optional<std::string> secret = InstallSecret();
    if (!secret || user.Id.empty()) {
        engine::Log::Error("Login: no credentials for this installation");
        SetError("Registration Failed. Please, contact with support.", "Quit", nullptr,
                 [] { engine::Application::Quit(); });
        return;
    }
    SignInToBackend(user.Id, *secret, Failures::Popups);
}

void LoginSystem::SignInAsName(const std::string& name, Failures failures) {
    std::optional<std::string> secret = InstallSecret();
    if (!secret) {
        engine::Log::Error("Login: no credentials for this installation");
        if (failures == Failures::Form) {
            ShowFormFailure("This installation cannot keep its sign-in. Please, sign in with a name and password.");
        } else {
            SetError("Registration Failed. Please, contact with support.", "Quit", nullptr,
                     [] { engine::Application::Quit(); });
        }
        return;
    }
    SignInToBackend(std::to_string(backend::StableHash(name)), *secret, failures);
}

void LoginSystem::SignInToBackend(const std::string& userName, const std::string& password, Failures failures) {
    if (!_hub) {
        SetBackendError();
        return;
    }
    engine::Ref<LoginSystem> self(this);
    auto answered = [self, failures](const backend::AuthAnswer& answer, bool registration) {
        if (!self) return;
        self->_formPending = false;
        if (!answer.Received()) {
            self->SetBackendError();
        } else if (answer.HasErrors()) {
            engine::Log::Error(registration ? "GSM| Register failed." : "GSM| Authentication failed.");
            if (failures == Failures::Form) {
                // The player sees why and tries again.
                self->ShowFormFailure(registration
                                          ? "Registration failed. Please, try another user name."
                                          : "Authentication failed. Please, check the user name and password.");
            } else if (registration) {
                self->SetError("Registration Failed. Please, contact with support.", "Quit", nullptr,
                               [] { engine::Application::Quit(); });
            } else {
                self->SetError("Authentication Failed. Please, contact with support.", "Quit", nullptr,
                               [] { engine::Application::Quit(); });
            }
        } else {
            self->_loginState = State::CheckVersion;
        }
    };
    _hub->LoginUser(
        userName, password, [answered](const backend::AuthAnswer& answer) { answered(answer, true); },
        [answered](const backend::AuthAnswer& answer) { answered(answer, false); });
}

std::string LoginSystem::StatusUrl() const {
    std::string url = engine::Settings::GetString(OnlineSettings::StatusUrl);
    if (url.empty() && _hub) url = _hub->PagesAddress() + "/status";
    return url;
}

void LoginSystem::GameCenterLogin() {
    const std::string url = StatusUrl();
    if (!backend::IsWebAddress(url)) {
        GameCenterSignIn();
        return;
    }
    engine::Ref<LoginSystem> self(this);
    _statusCheck = _web.Get(url, [self](const backend::WebResponse& response) {
        if (!self) return;
        const bool ok = response.Completed && response.Status >= 200 && response.Status < 300;
        if (ok && response.Body == "random") {
            self->GuestLogin();
        } else {
            self->GameCenterSignIn();
        }
    });
}

void LoginSystem::GuestLogin() {
    // Kept, so the next start is the same guest with the same progress.
    std::string name = engine::Settings::GetString(OnlineSettings::GuestName);
    if (name.empty()) {
        name = "Player_" + std::to_string(engine::Random::Range(0, 1000000000));
        engine::Settings::SetString(OnlineSettings::GuestName, name);
    }
    SetDisplayName = name;
    SignInAsName(name, Failures::Popups);
}

void LoginSystem::GameCenterSignIn() {
    _signIn = std::make_unique<backend::GameServicesSignIn>(SignIn);
    _signIn->Activate();
    engine::Ref<LoginSystem> self(this);
    _signIn->Authenticate([self](bool success) {
        if (!self) return;
        if (!success) {
            self->SetError("Cannot login, please enable game center in phone settings.", "Quit", nullptr,
                           [] { engine::Application::Quit(); });
            return;
        }
        self->OnSignedIn();
    });
}

void LoginSystem::DesktopLogin() {
    if (UseAutoLogin) {
        const std::string name = !SignIn.UserName.empty() ? SignIn.UserName : backend::SystemUserName();
        if (!name.empty()) {
            SetDisplayName = name;
            SignInAsName(name, Failures::Form);
            return;
        }
        engine::Log::Warning("Login: no system user name to sign in as; the form asks for one");
    }
    ShowLoginForm();
}

void LoginSystem::ShowLoginForm() {
    if (LoginBtn) SetShown(&LoginBtn->gameObject(), true);
    if (UserName) SetShown(&UserName->gameObject(), true);
    if (Password) SetShown(&Password->gameObject(), true);
    if (DebugText) {
        engine::Transform* parent = DebugText->transform().parent();
        SetShown(parent ? &parent->gameObject() : &DebugText->gameObject(), true);
    }
    if (LoadingManager* loader = LoadingManager::Instance(); loader && loader->LoadingBg)
        SetShown(loader->LoadingBg.Get(), false);
    if (LoginBtn) LoginBtn->SetInteractable(!_formPending);
}

void LoginSystem::ShowFormFailure(const std::string& text) {
    _formPending = false;
    ShowLoginForm();
    if (DebugText) DebugText->SetText(text);
}

void LoginSystem::OnLoginPressed() {
    if (_formPending || !LoginBtn || !LoginBtn->gameObject().activeInHierarchy()) return;
    const std::string name = UserName ? UserName->text() : std::string();
    const std::string password = Password ? Password->text() : std::string();
    if (name.empty() || password.empty()) {
        engine::Log::Error("Username or Password cannot be empty.");
        if (DebugText) DebugText->SetText("Username or Password cannot be empty.");
        return;
    }
    SetDisplayName = name;
    _formPending = true;
    LoginBtn->SetInteractable(false);
    if (DebugText) DebugText->SetText("");
    // A typed password is the player's own credential: sent as typed, never shown or logged.
    SignInToBackend(name, password, Failures::Form);
}

void LoginSystem::CheckVersion() {
    engine::Ref<LoginSystem> self(this);
    _hub->Send(GameSparksManager::CreateRequest("ApplicationVersionRequest"), [self](const backend::Answer& answer) {
        if (!self) return;
        const auto versions = answer.ScriptData().GetStringList("version");
        const std::string own = engine::Application::version();
        if (!answer.Received() || answer.HasErrors()) {
            // A failed request is no refusal of this version.
            if (answer.HasErrors()) engine::Log::Error(answer.Errors().JsonText());
            self->SetBackendError();
        } else if (versions && std::find(versions->begin(), versions->end(), own) != versions->end()) {
            self->_loginState = State::CheckName;
        } else {
            self->RefuseVersion();
        }
    });
}

void LoginSystem::RefuseVersion() {
    const std::string store = StorePageUrl();
    SetError("New update available. Please update your game.", "Update", nullptr,
             [store] { engine::Application::OpenURL(store); });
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

void WindowsLoginManager::CheckNetwork() { StartCoroutine(CheckInternetConnection()); }

engine::Task WindowsLoginManager::CheckInternetConnection() {
    const std::string url = NetworkCheckUrl();
    if (!backend::IsWebAddress(url)) {
        NetworkReachable(false);
        co_return;
    }
    auto outcome = std::make_shared<std::optional<bool>>();
    // Any answer is a network that works; only a fetch that fails is none.
    backend::WebRequest fetch =
        _web.Get(url, [outcome](const backend::WebResponse& response) { *outcome = response.Completed; });
    std::function<bool()> done = [outcome] { return outcome->has_value(); };
    co_await engine::WaitUntil(done);
    NetworkReachable(**outcome);
}

void WindowsLoginManager::RefuseVersion() {
    SetError("New update available. Please update your game.", "Quit", nullptr, [] { engine::Application::Quit(); });
}
