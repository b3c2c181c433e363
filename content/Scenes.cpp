#include <string>

#include "bots/BotPlayer.h"
#include "content/CameraRig.h"
#include "content/DressingContent.h"
#include "content/EndScreensContent.h"
#include "content/HudContent.h"
#include "content/Island.h"
#include "content/LandingContent.h"
#include "content/LoadingScreen.h"
#include "content/LoginContent.h"
#include "content/MatchAudio.h"
#include "content/MatchContent.h"
#include "content/MatchPanels.h"
#include "content/MenuContent.h"
#include "content/MenuDressing.h"
#include "content/PlayerControls.h"
#include "content/SocialContent.h"
#include "content/Scenes.h"
#include "content/VisualContent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/GameControllers.h"
#include "foundation/PoolManager.h"
#include "match/EndGameManager.h"
#include "match/GameSessionManager.h"
#include "match/Level.h"
#include "match/LoadingManager.h"
#include "match/NetworkEventManagerEvents.h"
#include "match/RTPacketParsers.h"
#include "match/SpawnManager.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "units/input/InputController.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace content {

namespace {

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

engine::GameObject* MakeChild(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

TextLabel* MakeText(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* object = MakeChild(parent, name);
    object->AddComponent<engine::ui::RectTransform>();
    return object->AddComponent<TextLabel>();
}

// The loader lives from the first scene on; a scene that finds none makes it.
void EnsureLoadingManager() {
    if (LoadingManager::Instance() || engine::FindObjectOfType<LoadingManager>(true)) return;
    engine::GameObject* root = engine::GameObject::Create("LoadingManager");
    engine::GameObject* bg = MakeChild(*root, "LoadingBg");
    bg->SetActive(false);
    engine::GameObject* circle = MakeChild(*root, "LoadingCircle");
    circle->SetActive(false);
    auto* loader = root->AddComponent<LoadingManager>();
    loader->LoadingBg = bg;
    loader->LoadingCircle = circle;
    loader->LoadingText = MakeText(*root, "LoadingText");
    DrawLoadingScreen(*loader);
}

// The backend hub brings the replication manager and the framework's event hub from the login
// scene on. A match started without it plays offline on stand-ins that live with the scene: a
// manager without a relay session, as the hub's is when no match was found.
void EnsureOfflineNetwork() {
    if (NetworkManager::Instance()) return;
    engine::GameObject* object = engine::GameObject::Create("OfflineNetwork");
    if (!NetworkEventManager::Instance()) object->AddComponent<NetworkEventManager>();
    object->AddComponent<NetworkManager>();
}

// The hand-over and the session drop, once, beside the framework's event hub.
void EnsureNetworkEvents() {
    if (!NetworkEventManager::Instance() || engine::FindObjectOfType<NetworkEventManagerEvents>(true)) return;
    engine::GameObject::Create("NetworkEventManagerEvents")->AddComponent<NetworkEventManagerEvents>();
}

// The match's managers, its hub and its canvas: what every area of the match scene hangs on.
MatchScene BuildMatchCore() {
    EnsureLoadingManager();
    EnsureOfflineNetwork();
    EnsureNetworkEvents();
    // The match's relay operations, on the manager it plays on.
    RTPacketParsers::PostAwake();
    const Tuning& tuning = CurrentTuning();
    MatchScene scene;

    engine::GameObject* hubObject = engine::GameObject::Create("GameControllers");
    scene.Hub = hubObject->AddComponent<GameControllers>();
    scene.Hub->UnitsController = hubObject->AddComponent<UnitsController>();
    scene.Hub->PoolManager = engine::GameObject::Create("PoolManager")->AddComponent<Extentions::Pool::PoolManager>();

    engine::GameObject* levelObject = engine::GameObject::Create("Level");
    auto* level = levelObject->AddComponent<Level>();
    level->LevelHeight = MakeChild(*levelObject, "LevelHeight");
    scene.Hub->Level = level;

    BuildCameraRig(*scene.Hub);
    BuildMatchAudio(*scene.Hub);

    scene.Canvas = engine::GameObject::Create("Canvas");
    scene.Canvas->AddComponent<engine::ui::RectTransform>();

    scene.Hub->SpawnManager = engine::GameObject::Create("SpawnManager")->AddComponent<SpawnManager>();
    // The bots fill the match once it has started.
    engine::GameObject::Create("BotPlayer")->AddComponent<BotPlayer>()->TurnOn = tuning.BotsTurnOn;

    scene.Session = engine::GameObject::Create("GameSessionManager")->AddComponent<GameSessionManager>();
    scene.Hub->GameSessionManager = scene.Session;

    scene.Input = engine::GameObject::Create("InputController")->AddComponent<InputController>();
    scene.Controls = BuildPlayerControls(*scene.Canvas, *scene.Input);

    scene.EndGame = engine::GameObject::Create("EndGameManager")->AddComponent<EndGameManager>();
    scene.EndGame->ObjectsToDisable.emplace_back(scene.Controls);
    engine::GameObject::Create("SlowMoController")->AddComponent<SlowMoController>();
    return scene;
}

void BuildMatchScene() {
    MatchScene scene = BuildMatchCore();
    BuildIsland(scene);
    // Each area fills its part of the match scene: one call each, its code in its own file.
    BuildEndScreens(scene);
    BuildMatchVisuals(scene);
    BuildMatchDressing(scene);
    BindMatchSounds(scene);
    BuildMenuSounds();
    BuildHud(scene);
    BuildLanding(scene);
    BuildMatchPanels(scene);
    AssignSceneInstanceIds();
}

// The login and menu scenes: the loader, the framework's events and a canvas.
MenuScene BuildMenuCore() {
    EnsureLoadingManager();
    EnsureNetworkEvents();
    MenuScene scene;
    scene.Canvas = engine::GameObject::Create("Canvas");
    scene.Canvas->AddComponent<engine::ui::RectTransform>();
    return scene;
}

void BuildLoginScene() {
    MenuScene scene = BuildMenuCore();
    // Each area fills its part of the login scene here: one call each.
    BuildLoginManager(scene);
    BuildMenuSounds();
}

void BuildMainMenuScene() {
    MenuScene scene = BuildMenuCore();
    // Each area fills its part of the main menu here: one call each.
    BuildMainMenu(scene);
    BuildSocialMenu(scene);
    DressMainMenu(scene);
}

}  // namespace

void RegisterScenes() {
    engine::Engine::RegisterScene(LoadingManager::LoginScene, BuildLoginScene);
    engine::Engine::RegisterScene(LoadingManager::MenuScene, BuildMainMenuScene);
    engine::Engine::RegisterScene(LoadingManager::BattleScene, BuildMatchScene);
}

}  // namespace content
