#pragma once
// The "Login" scene's manager: replaces the backend hub with a fresh one, makes the analytics
// wrapper once, then walks one step a frame: network check, backend availability, platform
// sign-in with registration or authentication, version gate, display name, and the loading of
// the account records, after which it loads "MainMenu". Every failure is a one-button popup.
// The platform decides the sign-in: the game services, Game Center (or a guest), or on the
// desktop the system user or the login form. `WindowsLoginManager` is its twin.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/platform/GameServicesSignIn.h"
#include "backend/platform/SignInPath.h"
#include "backend/platform/WebClient.h"
#include "backend/service/Listeners.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class GameSparksManager;

// A sign-in path with, on the desktop, its route (the system user or the form).
struct SignInChoice {
    backend::SignInPath Path = backend::SignInPath::Desktop;
    bool AutoLogin = true;
};

// "games-services", "game-center", "desktop", "desktop-form"; nothing for any other text.
std::optional<SignInChoice> ParseSignInChoice(std::string_view text);

class LoginSystem : public engine::Component {
public:
    enum class State : int {
        CheckNetwork = 0,
        CheckGameSparks = 1,
        LoginPlayer = 2,
        CheckVersion = 3,
        CheckName = 4,
        LoadMenu = 5,
        Await = 6,
        Error = 7
    };

    // The desktop login form: hidden until the desktop path asks for a name and password.
    engine::Ref<engine::ui::Button> LoginBtn;
    engine::Ref<engine::ui::InputField> UserName;
    engine::Ref<engine::ui::InputField> Password;
    // What went wrong with the form's last try; its parent is shown with the form.
    engine::Ref<engine::ui::Text> DebugText;
    // Templates of the backend hub and of the analytics wrapper.
    const engine::Template* MainNetworkManager = nullptr;
    const engine::Template* FireBaseInstance = nullptr;
    // Desktop: sign in as the system user (else with the form).
    bool UseAutoLogin = true;
    // Sent in the display-name step: the platform user's name once signed in.
    std::string SetDisplayName;
    // The platform's local user; from the settings store at creation (empty: the system user).
    backend::SignInSettings SignIn;
    // The sign-in the platform takes; the settings store may choose another at creation.
    backend::SignInPath Path = backend::NativeSignInPath();

    State LoginState() const { return _loginState; }
    GameSparksManager* Hub() const;
    const std::string& ErrorMessage() const { return _errorMsg; }

    void Update() override;

protected:
    void Awake() override;
    void Start() override;

    // The network check's page: reachable or not, the state moves on or fails.
    virtual void CheckNetwork();
    // The version gate's refusal (its popup's button).
    virtual void RefuseVersion();
    void NetworkReachable(bool reachable);
    std::string NetworkCheckUrl() const;
    std::string StorePageUrl() const;
    void SetError(std::string message, std::string button, std::function<void()> onShow,
                  std::function<void()> onPressed);

    backend::WebClient _web;

private:
    // How a failed registration or authentication is shown.
    enum class Failures { Popups, Form };

    void CheckGameSparks();
    void LoginPlayer();
    void CheckVersion();
    void CheckName();
    void LoadMenu();
    engine::Task LoadUserProfile();
    void ShowErrorPopup();
    void SetBackendError();
    void GameServicesLogin();
    void OnSignedIn();
    void GameCenterLogin();
    void GameCenterSignIn();
    void GuestLogin();
    void DesktopLogin();
    void ShowLoginForm();
    void OnLoginPressed();
    void ShowFormFailure(const std::string& text);
    // Registration, else authentication, as `userName` with `password`.
    void SignInToBackend(const std::string& userName, const std::string& password, Failures failures);
    // The login of a visible name: its hash as the user name, this installation's secret as the
    // password (never anything a name gives away).
    void SignInAsName(const std::string& name, Failures failures);
    std::string StatusUrl() const;

    State _loginState = State::CheckNetwork;
    std::string _errorMsg;
    std::string _errorBtn;
    std::function<void()> _onErrorShow;
    std::function<void()> _onErrorPressed;

    engine::Ref<GameSparksManager> _hub;
    backend::WebRequest _networkCheck;
    backend::WebRequest _statusCheck;
    std::unique_ptr<backend::GameServicesSignIn> _signIn;
    backend::Subscription _availability;
    // The availability handler acts only while the login waits for the backend.
    bool _waitingForBackend = false;
    // The form's try that the backend has not answered yet.
    bool _formPending = false;
};

// The twin: the network check is a frame-stepped fetch that counts as reachable when it ends
// without an error, and the version gate's button quits.
class WindowsLoginManager : public LoginSystem {
protected:
    void CheckNetwork() override;
    void RefuseVersion() override;

private:
    engine::Task CheckInternetConnection();
};
