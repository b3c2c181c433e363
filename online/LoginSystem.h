#pragma once
// The "Login" scene's manager: replaces the backend hub with a fresh one, makes the analytics
// wrapper once, then walks one step a frame: network check, backend availability, platform
// sign-in with registration or authentication, version gate, display name, and the loading of
// the account records, after which it loads "MainMenu". Every failure is a one-button popup.
#include <functional>
#include <memory>
#include <string>

#include "backend/platform/GameServicesSignIn.h"
#include "backend/platform/WebClient.h"
#include "backend/service/Listeners.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"

class GameSparksManager;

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

    // Only for the manual desktop login, which this build does not offer: hidden at start.
    engine::Ref<engine::GameObject> LoginBtn;
    engine::Ref<engine::GameObject> UserName;
    engine::Ref<engine::GameObject> Password;
    // Templates of the backend hub and of the analytics wrapper.
    const engine::Template* MainNetworkManager = nullptr;
    const engine::Template* FireBaseInstance = nullptr;
    // Sent in the display-name step: the platform user's name once signed in.
    std::string SetDisplayName;
    // The platform sign-in's user; from the settings store at creation (empty: the system user).
    backend::SignInSettings SignIn;

    State LoginState() const { return _loginState; }
    GameSparksManager* Hub() const;
    const std::string& ErrorMessage() const { return _errorMsg; }

    void Update() override;

protected:
    void Awake() override;
    void Start() override;

private:
    void CheckNetwork();
    void CheckGameSparks();
    void LoginPlayer();
    void CheckVersion();
    void CheckName();
    void LoadMenu();
    engine::Task LoadUserProfile();
    void ShowErrorPopup();
    void SetError(std::string message, std::string button, std::function<void()> onShow,
                  std::function<void()> onPressed);
    void SetBackendError();
    void OnSignedIn();
    std::string NetworkCheckUrl() const;
    std::string StorePageUrl() const;

    State _loginState = State::CheckNetwork;
    std::string _errorMsg;
    std::string _errorBtn;
    std::function<void()> _onErrorShow;
    std::function<void()> _onErrorPressed;

    engine::Ref<GameSparksManager> _hub;
    backend::WebClient _web;
    backend::WebRequest _networkCheck;
    std::unique_ptr<backend::GameServicesSignIn> _signIn;
    backend::Subscription _availability;
    // The availability handler acts only while the login waits for the backend.
    bool _waitingForBackend = false;
};
