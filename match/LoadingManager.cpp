/*
 * Loads scenes behind a loading screen. AsyncLoad turns the scene kind into a name, starts the
 * engine's load and hands it to ProcessLoading, a coroutine that updates the label each frame and
 * decides when the new scene may activate. A pause or resume in the battle scene disconnects and
 * takes the same path to the menu.
 */
#include "match/LoadingManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "network/NetworkManager.h"

using GameSparks::NetworkFramework::Managers::NetworkManager;

std::string LoadingManager::SceneName(SceneType type) {
    switch (type) {
        case SceneType::Login: return LoginScene;
        case SceneType::Menu: return MenuScene;
        case SceneType::Battle: return BattleScene;
    }
    throw ArgumentOutOfRangeException("type", static_cast<int>(type));
}

std::string LoadingManager::LoadingLine(float percent) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(percent));
    // "F0" never shows a negative zero.
    std::string number = buffer;
    if (number == "-0") number = "0";
    return "Loading... " + number + "%";
}

void LoadingManager::Awake() {
    Singleton::Awake();
    // The screen is hidden by a task that must outlive the scene it was started in.
    engine::Object::DontDestroyOnLoad(this);
}

void LoadingManager::AsyncLoad(SceneType type) {
    const std::string name = SceneName(type);
    std::shared_ptr<engine::AsyncOperation> load = engine::Engine::Current().LoadSceneAsync(name);
    if (!load) return;
    StartCoroutine(ProcessLoading(load));
    if (type == SceneType::Menu) _menuLoad = load;
}

void LoadingManager::LoadEmpty() { engine::Engine::Current().LoadScene(EmptyScene); }

engine::Task LoadingManager::ProcessLoading(std::shared_ptr<engine::AsyncOperation> load) {
    SetText(LoadingLine(0.0f));
    SetScreenActive(true);
    load->SetAllowSceneActivation(false);
    while (!load->isDone()) {
        SetText(LoadingLine(load->progress() * 100.0f));
        // Activation is held back until this point, so 0.9 counts as loaded: progress 0.45 shows
        // "Loading... 45%", while 0.9 goes straight to 100%. The loop continues because the load
        // is done only after activation.
        if (load->progress() >= 0.9f) {
            SetText(LoadingLine(100.0f));
            load->SetAllowSceneActivation(true);
        }
        co_await engine::NextFrame();
    }
    // Keeps the screen up for one more second over the newly activated scene.
    co_await engine::WaitForSeconds(1.0f);
    SetScreenActive(false);
}

void LoadingManager::SetText(const std::string& text) {
    if (engine::ui::Text* label = LoadingText.Get()) label->SetText(text);
}

void LoadingManager::SetScreenActive(bool active) {
    if (engine::GameObject* bg = LoadingBg.Get()) bg->SetActive(active);
    if (engine::GameObject* circle = LoadingCircle.Get()) circle->SetActive(active);
}

void LoadingManager::OnApplicationPause(bool) {
    if (engine::Engine::Current().activeScene().name() != BattleScene) return;
    // Pausing and then resuming before the menu is up would start a second load.
    if (_menuLoad && !_menuLoad->isDone()) return;
    // Cleared here because AsyncLoad leaves the field untouched when the engine returns no load,
    // and a finished one would stay behind.
    _menuLoad.reset();
    if (NetworkManager* manager = NetworkManager::Instance()) manager->Disconnect();
    AsyncLoad(SceneType::Menu);
}
