/*
 * Reacts to three network events: this client becoming match owner, another client becoming match
 * owner, and a scene having loaded. Start connects the handlers to the NetworkEventManager
 * singleton, which must already exist by then, as the connection is not tried again. Both
 * ownership handlers go through one helper that takes the bots from the units registry, so a bot
 * that was never filed there keeps its old owner. The scene handler ends the network session when
 * the main menu appears.
 */
#include "match/NetworkEventManagerEvents.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/GameControllers.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

namespace {

// Every networked component under the parent of each bot, inactive ones included.
void ForEachBotComponent(const std::function<void(NetworkBehaviour&)>& action) {
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    if (!registry) return;
    // Iterates over a copy, so the loop stays valid even if an action changes the registry's bot
    // list.
    const UnitsController::UnitList bots = registry->BotUnits;
    for (const auto& entry : bots) {
        UnitBase* bot = entry.Get();
        engine::Transform* parent = bot ? bot->transform().parent() : nullptr;
        // The search starts at the bot's parent to reach components beside the unit as well as
        // below it; a bot without a parent is skipped.
        if (!parent) continue;
        for (NetworkBehaviour* b : parent->gameObject().GetComponentsInChildren<NetworkBehaviour>(true)) action(*b);
    }
}

}  // namespace

void NetworkEventManagerEvents::Awake() {
    // It must see the main menu load, which unloads the scene it was made in.
    engine::Object::DontDestroyOnLoad(this);
}

void NetworkEventManagerEvents::Start() {
    NetworkEventManager* events = NetworkEventManager::Instance();
    if (!events) {
        engine::Log::Error("NetworkEventManagerEvents: no NetworkEventManager to listen to");
        return;
    }
    events->OnSetAsRootClient.Subscribe(*this, [this] { OnSetAsRootClient(); });
    events->OnRootMigrate.Subscribe(*this, [this](int peer) { OnRootMigrate(peer); });
    events->OnSceneLoaded.Subscribe(*this, [this](engine::Scene& scene) { OnSceneLoaded(scene); });
}

void NetworkEventManagerEvents::OnSetAsRootClient() {
    engine::Log::Info("OnSetAsRootClient");
    NetworkManager* manager = NetworkManager::Instance();
    if (!manager) return;
    const auto me = manager->NetworkSessionInfo().Player();
    ForEachBotComponent([&](NetworkBehaviour& b) {
        b.SetOwnerType(NetworkBehaviour::NetworkOwnerType::Mine);
        b.SetNetworkOwner(me);
    });
}

void NetworkEventManagerEvents::OnRootMigrate(int peer) {
    engine::Log::Info("OnRootMigrate");
    NetworkManager* manager = NetworkManager::Instance();
    // Without a manager the owner is null, and that null is still written to the components.
    // Unlike in OnSetAsRootClient, the owner type is left as it was.
    const auto owner = manager ? manager->NetworkSessionInfo().GetPlayerByPeerId(peer) : nullptr;
    ForEachBotComponent([&](NetworkBehaviour& b) { b.SetNetworkOwner(owner); });
}

void NetworkEventManagerEvents::OnSceneLoaded(engine::Scene& scene) {
    engine::Log::Info("Scene [" + scene.name() + "] was loaded.");
    if (scene.name() != "MainMenu") return;
    NetworkManager* manager = NetworkManager::Instance();
    // Without a stream there is no session to drop, so reaching the menu offline ends here.
    if (!manager || !manager->NetworkStream()) return;
    manager->Disconnect();
    engine::Log::Info("GSM| NetworkManager has been destroyed on scene [" + scene.name() + "].");
}
