/*
 * Sets up whole matches inside one process for the network tests. A client bundles its own engine
 * with the event manager and network manager living in it, and work on its objects goes through
 * In, which makes that engine the current one. The fixture hands a new relay to the network
 * stream, StartMatch creates the match there and connects one client per access token, and StepAll
 * then advances the engines so traffic can flow. Probe components, placed in the registered
 * templates, send small packages and record what arrives.
 */
#pragma once
// Several clients of one match in one process: an engine per client, one in-process relay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/relay/InProcessRelay.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "network/NetworkEventManager.h"
#include "network/NetworkManager.h"
#include "tests/support/EngineTest.h"

using GameSparks::NetworkFramework::NetworkStream;
using GameSparks::NetworkFramework::Data::NetworkPackage;
using GameSparks::NetworkFramework::Data::NetworkPlayer;
using GameSparks::NetworkFramework::Data::NetworkSessionInfo;
using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using GameSparks::NetworkFramework::Managers::NetworkManager;

// A networked component that records the packages it receives.
class Probe : public NetworkBehaviour {
public:
    // The sender has to be stored with the payload, because the manager reports it only while a
    // package is being dispatched and gives -1 afterwards.
    struct Received {
        int index;
        int i;
        float f;
        int sender;
    };
    std::vector<Received> received;
    void OnNetworkPackage(NetworkPackage& p, int index) override {
        // Reads must follow the order of the writes in Send, int and then float, because each
        // getter moves the package's cursor on by one slot.
        const int i = p.GetInt();
        const float f = p.GetFloat();
        received.push_back({index, i, f, NetworkManager()->CurrentPacketSender()});
    }
    void Send(int index, int i, float f) {
        // The index goes into slot 1 of the record, so the int lands in slot 2 and the float in
        // slot 3.
        NetworkPackage p(backend::DeliveryIntent::Reliable, index);
        p.SetInt(i).SetFloat(f);
        SendNetworkPackage(p);
    }
};

inline const char* kUnitPath = "Prefabs/Test/Unit";  // two networked components
inline const char* kSoloPath = "Prefabs/Test/Solo";  // one

inline void RegisterTestTemplates() {
    // Builds a root and one child with a Probe each, so an instantiate of this path has to carry
    // exactly two instance ids.
    engine::Resources::RegisterTemplate(kUnitPath, [](engine::GameObject& root) {
        root.AddComponent<Probe>();
        engine::GameObject* child = engine::GameObject::Create("child");
        child->transform().SetParent(&root.transform(), false);
        child->SetActive(false);  // inactive parts count too
        child->AddComponent<Probe>();
    });
    engine::Resources::RegisterTemplate(kSoloPath, [](engine::GameObject& root) { root.AddComponent<Probe>(); });
    // Known to Resources but left out of the RegisterNetworkTemplate calls below, so tests can
    // check that a remote instantiate naming it is refused.
    engine::Resources::RegisterTemplate("Prefabs/Test/NotNetworked",
                                        [](engine::GameObject& root) { root.AddComponent<Probe>(); });
    NetworkManager::RegisterNetworkTemplate(kUnitPath);
    NetworkManager::RegisterNetworkTemplate(kSoloPath);
}

// The two raw pointers refer to components inside the engine and own nothing, so they are usable
// only while the engine and their objects live. The engine sits behind a unique_ptr, which keeps
// its address fixed when the clients vector grows and moves its elements.
struct TestClient {
    std::unique_ptr<engine::Engine> engine;
    NetworkManager* manager = nullptr;
    NetworkEventManager* events = nullptr;
    // Runs f with this client's engine as the current one and restores the scope on return. The
    // decltype(auto) return passes references and void through unchanged, so f may return nothing.
    template <class F>
    decltype(auto) In(F&& f) {
        engine::Engine::Scope scope(*engine);
        return f();
    }
};

inline TestClient MakeClient() {
    TestClient c;
    c.engine = std::make_unique<engine::Engine>();
    // The creation calls below take no engine argument, so the new engine must be current before
    // the first of them. The scope refers to the heap object, which stays where it is when c is
    // returned.
    engine::Engine::Scope scope(*c.engine);
    engine::GameObject* eventsObject = engine::GameObject::Create("NetworkEventManager");
    c.events = eventsObject->AddComponent<NetworkEventManager>();
    engine::GameObject* hub = engine::GameObject::Create("GameSparksManager");
    c.manager = hub->AddComponent<NetworkManager>();
    c.engine->Step(1.0f / 60.0f);
    return c;
}

// Peer ids count from 1, and id and name follow the peer: for two players the list is
// player-1/P1/1 and player-2/P2/2. The match id has to agree with the one the relay's match is
// created under.
inline backend::MatchFoundMessage MatchMessage(const std::string& token, int players) {
    backend::MatchFoundMessage m;
    m.MatchId = "match-1";
    m.Host = "in-process";
    m.Port = 1;
    m.AccessToken = token;
    for (int p = 1; p <= players; ++p)
        m.Participants.push_back({"player-" + std::to_string(p), "P" + std::to_string(p), p});
    return m;
}

class NetFixture : public ::testing::Test, protected QuietLog {
protected:
    void SetUp() override {
        RegisterTestTemplates();
        // A new relay for each test lets the fixed id "match-1" be used again without meeting the
        // match of an earlier test.
        relay = std::make_shared<backend::InProcessRelay>();
        NetworkStream::SetInProcessRelay(relay);
    }
    void TearDown() override {
        // Clients go first, while the relay is still installed. The relay pointer and the standing
        // operations are static state that would otherwise carry over into the next test.
        clients.clear();
        NetworkStream::SetInProcessRelay(nullptr);
        NetworkManager::ClearStandingOperations();
    }

    // Starts a match of `n` clients and connects them all.
    void StartMatch(int n) {
        backend::RelayMatchSetup setup;
        // Tokens count from 1 like the peers, so "token-2" is the one player-2 connects with.
        for (int i = 1; i <= n; ++i) setup.AccessTokens.push_back("token-" + std::to_string(i));
        setup.ScriptedAnswers = false;
        StartMatch(setup);
    }

    // Starts the match the setup describes (its id is "match-1", its tokens "token-1", ...)
    // and connects a client for each token.
    void StartMatch(backend::RelayMatchSetup setup) {
        // The setup is taken by value, so overwriting its id leaves the caller's copy alone. The
        // number of tokens decides how many clients are made and how many participants each is
        // told about.
        setup.MatchId = "match-1";
        const int n = static_cast<int>(setup.AccessTokens.size());
        // A failed ASSERT only returns from this function, which is why it must return void. The
        // calling test carries on, possibly with fewer clients than it asked for.
        ASSERT_TRUE(relay->Server().CreateMatch(setup));
        for (int i = 1; i <= n; ++i) {
            clients.push_back(MakeClient());
            TestClient& c = clients.back();
            c.In([&] {
                c.manager->ConnectToRuntimeServer(
                    NetworkSessionInfo(MatchMessage("token-" + std::to_string(i), n), "player-" + std::to_string(i)));
                return 0;
            });
        }
        // Connecting takes some frames on both sides, so readiness is checked only after five
        // rounds.
        StepAll(5);
        for (auto& c : clients) ASSERT_TRUE(c.manager->NetworkStream()->Client().IsReady());
    }

    // Every client finishes frame f before the first one begins f + 1, which keeps the engines in
    // step and the order of updates the same on each run.
    void StepAll(int frames) {
        for (int f = 0; f < frames; ++f)
            for (auto& c : clients) c.engine->Step(1.0f / 60.0f);
    }

    std::shared_ptr<backend::InProcessRelay> relay;
    std::vector<TestClient> clients;
};
