/*
 * Queues a one-button popup for three connection events and splits recovery between its callbacks:
 * showing it may drop connections, and the button loads another scene and reconnects. A component
 * kept across scene loads waits for four services, then subscribes its handlers to the event hub.
 * A queued popup can appear later than its event, so the scene is read when a callback or
 * coroutine acts on it. Singletons are looked up when needed and tested for null, and a missing
 * one means that step is skipped or done another way.
 */
#include "online/PingControlLogic.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "match/LoadingManager.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "online/GameSparksManager.h"
#include "online/OnlinePopups.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

namespace {

std::string ActiveScene() { return engine::Engine::Current().activeScene().name(); }

void BackendDisconnect() {
    if (GameSparksManager* hub = GameSparksManager::Instance()) hub->GS().Disconnect();
}

void BackendReconnect() {
    if (GameSparksManager* hub = GameSparksManager::Instance()) hub->GS().Reconnect();
}

void DropMatch() {
    if (NetworkManager* manager = NetworkManager::Instance()) manager->Disconnect();
}

// Falls back to the engine's own scene load, so the current scene is still left when there is no
// loading manager.
void LoadEmpty() {
    if (LoadingManager* loader = LoadingManager::Instance()) {
        loader->LoadEmpty();
    } else {
        engine::Engine::Current().LoadScene(LoadingManager::EmptyScene);
    }
}

// Loads the login scene, then asks for a reconnect.
void Reload() {
    if (LoadingManager* loader = LoadingManager::Instance()) loader->AsyncLoad(LoadingManager::SceneType::Login);
    BackendReconnect();
}

}  // namespace

void PingControlLogic::PostAwake() {
    if (engine::FindObjectOfType<PingControlLogic>(true)) return;
    engine::GameObject* object = engine::GameObject::Create("PingControlLogic");
    // ReturnToLogin runs on this component across a scene load, so the object has to outlive the
    // scene it was made in.
    engine::Object::DontDestroyOnLoad(object);
    object->AddComponent<PingControlLogic>();
}

void PingControlLogic::Start() { StartCoroutine(Run()); }

// Real time keeps the checks going while game time is stopped. A condition that turns true after
// 2.5 s is noticed at the check after 3 s.
engine::Task PingControlLogic::AsyncWaitUntil(std::function<bool()> condition) {
    while (!condition()) co_await engine::WaitForSecondsRealtime(1.0f);
}

engine::Task PingControlLogic::WaitLoadingManagers() {
    // Named first: the compiler would destroy a temporary in the await operand twice.
    std::function<bool()> hub = [] { return GameSparksManager::Instance() != nullptr; };
    std::function<bool()> manager = [] { return NetworkManager::Instance() != nullptr; };
    std::function<bool()> events = [] { return NetworkEventManager::Instance() != nullptr; };
    std::function<bool()> popups = [] { return OnlinePopups::Ready(); };
    co_await AsyncWaitUntil(hub);
    co_await AsyncWaitUntil(manager);
    co_await AsyncWaitUntil(events);
    co_await AsyncWaitUntil(popups);
}

engine::Task PingControlLogic::Run() {
    co_await WaitLoadingManagers();
    // Without an event hub nothing is subscribed and Subscribed() stays false.
    NetworkEventManager* events = NetworkEventManager::Instance();
    if (!events) co_return;
    events->OnHttpServerDisconnect.Subscribe(*this,
                                             [this](const backend::SessionTerminatedMessage&) { OnSessionClosed(); });
    events->GsNotAvaliable.Subscribe(*this, [this] { OnBackendUnavailable(); });
    events->OnRuntimeDisconnectByPing.Subscribe(*this, [this](int ping) { OnPingTooHigh(ping); });
    _subscribed = true;
}

void PingControlLogic::OnSessionClosed() {
    // The popup can outlive this component, so the button holds a Ref and tests it before starting
    // the coroutine. Loading "Empty" and reconnecting need no component and run either way.
    engine::Ref<PingControlLogic> self(this);
    OnlinePopups::Add(
        "Session closed by server.", "RECONNECT", [] { BackendDisconnect(); },
        [self] {
            LoadEmpty();
            BackendReconnect();
            // "Empty" holds nothing to go on from.
            if (self) self->StartCoroutine(self->ReturnToLogin());
        });
}

engine::Task PingControlLogic::ReturnToLogin() {
    // A missing hub counts as unreachable, so the wait goes on, with no time limit, until a hub
    // exists and reports the backend as available.
    std::function<bool()> reachable = [] {
        GameSparksManager* hub = GameSparksManager::Instance();
        return hub && hub->BackendAvailable();
    };
    co_await engine::WaitUntil(reachable);
    // Only from where the button left the player: anything that has moved on since goes its way.
    if (ActiveScene() != LoadingManager::EmptyScene) co_return;
    if (LoadingManager* loader = LoadingManager::Instance()) loader->AsyncLoad(LoadingManager::SceneType::Login);
}

void PingControlLogic::OnBackendUnavailable() {
    OnlinePopups::Add(
        "Bad network connection =(", "RECONNECT",
        [] {
            const std::string scene = ActiveScene();
            // On the login scene showing the popup changes nothing; only the button acts.
            if (scene == LoadingManager::LoginScene) return;
            if (scene == LoadingManager::BattleScene || scene == LoadingManager::MenuScene) {
                // Other scenes skip these two steps and only disconnect from the backend.
                DropMatch();
                LoadEmpty();
            }
            BackendDisconnect();
        },
        [] { Reload(); });
}

void PingControlLogic::OnPingTooHigh(int) {
    // The menu is ruled out when the event arrives, but the battle is tested when the popup shows.
    // A player who left the battle in between still sees the popup, and nothing is disconnected
    // until the button is pressed.
    if (ActiveScene() == LoadingManager::MenuScene) return;
    OnlinePopups::Add(
        "Ping is too height. Out of sync.", "RECONNECT",
        [] {
            if (ActiveScene() == LoadingManager::BattleScene && NetworkManager::Instance()) {
                BackendDisconnect();
                DropMatch();
                LoadEmpty();
            }
        },
        [] { Reload(); });
}
