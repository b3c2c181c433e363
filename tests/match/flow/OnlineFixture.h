#pragma once
// Clients of one online match on the in-process relay, each with its own engine, a backend
// hub object that lives across loads (the framework's event hub and replication manager) and,
// once loaded, the content's match scene. Units network-instantiated on one client are filed
// on every other client as the spawner files them (a player's unit as an enemy, a bot as a bot).
#include <memory>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "backend/relay/InProcessRelay.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "network/NetworkStream.h"

namespace matchtest {

using GameSparks::NetworkFramework::NetworkStream;
using GameSparks::NetworkFramework::Data::NetworkSessionInfo;
using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

struct Client {
    std::unique_ptr<engine::Engine> engine;
    NetworkManager* manager = nullptr;
    NetworkEventManager* events = nullptr;
    MatchScene scene;
    UpwardCalls calls;
    int peer = 0;

    template <class F>
    decltype(auto) In(F&& f) {
        engine::Engine::Scope scope(*engine);
        return f();
    }
};

class OnlineMatch : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& c : clients)
            c.In([&] {
                if (c.manager) c.manager->Disconnect();
                return 0;
            });
        clients.clear();
        NetworkStream::SetInProcessRelay(nullptr);
        content::ResetTuning();
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }

    // Connects `players` clients; with `scripted` the relay server answers as in a real match.
    void Connect(int players, bool scripted) {
        engine::Log::SetStderrEnabled(false);
        StartUp();
        relay = std::make_shared<backend::InProcessRelay>();
        NetworkStream::SetInProcessRelay(relay);
        backend::RelayMatchSetup setup;
        setup.MatchId = "match";
        for (int i = 1; i <= players; ++i) setup.AccessTokens.push_back("token-" + std::to_string(i));
        setup.ScriptedAnswers = scripted;
        setup.TimeOfDay = 0.25f;
        ASSERT_TRUE(relay->Server().CreateMatch(setup));
        backend::MatchFoundMessage found;
        found.MatchId = "match";
        found.Host = "in-process";
        found.Port = 1;
        for (int p = 1; p <= players; ++p)
            found.Participants.push_back({"player-" + std::to_string(p), "P" + std::to_string(p), p});
        clients.reserve(static_cast<std::size_t>(players));  // the recorders hold their client's address
        for (int i = 1; i <= players; ++i) {
            clients.emplace_back();
            Client& c = clients.back();
            c.peer = i;
            c.engine = std::make_unique<engine::Engine>();
            c.In([&] {
                c.engine->AddSystem<engine::NavigationSystem>();
                engine::PhysicsWorld::Of(*c.engine);
                c.calls.Install(*c.engine);
                engine::GameObject* hub = engine::GameObject::Create("GameSparksManager");
                c.events = hub->AddComponent<NetworkEventManager>();
                c.manager = hub->AddComponent<NetworkManager>();
                engine::Object::DontDestroyOnLoad(hub);
                backend::MatchFoundMessage mine = found;
                mine.AccessToken = "token-" + std::to_string(i);
                c.manager->ConnectToRuntimeServer(NetworkSessionInfo(mine, "player-" + std::to_string(i)));
                return 0;
            });
        }
        Step(5);
        for (auto& c : clients)
            ASSERT_TRUE(c.manager->NetworkStream() && c.manager->NetworkStream()->Client().IsReady());
    }

    void Load(Client& c) {
        c.In([&] {
            c.engine->LoadScene("MainLevelMap");
            c.scene = MatchScene::Find();
            return 0;
        });
    }
    void LoadAll() {
        for (auto& c : clients) Load(c);
    }

    // A bot network-instantiated on client `owner` and filed there.
    UnitBase* SpawnBot(Client& owner, const engine::Vector3& at) {
        return owner.In([&]() -> UnitBase* {
            engine::GameObject* root = NetworkManager::NetworkInstantiate(content::CharacterBotUnitPath, at,
                                                                          engine::Quaternion::identity, true);
            UnitBase* unit = root ? root->GetComponentInChildren<UnitBase>(true) : nullptr;
            if (!unit) return nullptr;
            unit->SetIsPlayer(UnitOwner::Bot);
            UnitsController::Add(owner.scene.registry->EnemyUnits, unit);
            UnitsController::Add(owner.scene.registry->BotUnits, unit);
            return unit;
        });
    }

    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f)
            for (auto& c : clients) c.engine->Step(kDt);
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }
    double Realtime(Client& c) const { return c.engine->time().realtime; }

    std::shared_ptr<backend::InProcessRelay> relay;
    std::vector<Client> clients;
};

}  // namespace matchtest
