// The same exchange as the in-process tests, over ENet on 127.0.0.1.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "NetFixture.h"
#include "backend/relay/RelayServerMain.h"

using namespace engine;

// Two clients connect to a server on its own thread, so nothing arrives within a fixed number of
// frames and each expectation is polled for.
TEST(ReplicationLoopback, InstantiateAndPackageCrossRealSockets) {
    Log::SetStderrEnabled(false);
    RegisterTestTemplates();
    // The relay is static state; with none installed the clients connect to the host and port of
    // their match message.
    NetworkStream::SetInProcessRelay(nullptr);
    backend::RelayServer server;
    backend::RelayMatchSetup setup;
    setup.MatchId = "match-1";
    setup.AccessTokens = {"token-1", "token-2"};
    setup.ScriptedAnswers = false;
    ASSERT_TRUE(server.CreateMatch(setup));
    std::atomic<int> port{0};
    // Declared after the server and the port, so it is destroyed before them. If an ASSERT leaves
    // the test early, its destructor requests the stop and joins while both still exist.
    std::jthread serverThread([&](std::stop_token stop) {
        backend::RelayServerOptions options;
        // Port 0 lets the system pick a free port. The number is known only once the server
        // listens and is set from the server's thread, hence the atomic.
        options.Port = 0;
        options.Stop = stop;
        options.OnListening = [&](std::uint16_t p) { port = p; };
        backend::RunRelayServer(server, options);
    });
    // Waits at most 500 times 10 ms, about five seconds, for the port to be reported.
    for (int i = 0; i < 500 && port == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(port.load(), 0);

    std::vector<TestClient> clients;
    for (int i = 1; i <= 2; ++i) {
        clients.push_back(MakeClient());
        auto m = MatchMessage("token-" + std::to_string(i), 2);
        m.Host = "127.0.0.1";
        m.Port = port.load();
        TestClient& c = clients.back();
        c.In([&] { c.manager->ConnectToRuntimeServer(NetworkSessionInfo(m, "player-" + std::to_string(i))); });
    }
    auto stepAll = [&] {
        for (auto& c : clients) c.engine->Step(1.0f / 60.0f);
        // Gives the server thread and the sockets real time to work between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // Gives up after 1500 rounds, at least three seconds of sleeping. The condition is evaluated
    // once more at the end, so success in the last round still counts.
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 1500 && !done(); ++i) stepAll();
        return done();
    };
    ASSERT_TRUE(until([&] {
        return clients[0].manager->NetworkStream()->Client().IsReady() &&
               clients[1].manager->NetworkStream()->Client().IsReady();
    }));
    EXPECT_TRUE(clients[0].manager->IsMatchOwner());
    EXPECT_FALSE(clients[1].manager->IsMatchOwner());

    GameObject* original = clients[0].In(
        [&] { return NetworkManager::NetworkInstantiate(kSoloPath, Vector3(1, 0, 1), Quaternion::identity, true); });
    auto* mine = original->GetComponent<Probe>();
    const int id = mine->InstanceId();
    // The instance id is the same on both clients, so the copy's appearance under it shows that
    // the instantiate has arrived.
    ASSERT_TRUE(until([&] { return clients[1].In([&] { return clients[1].manager->GetBehaviour(id) != nullptr; }); }));
    clients[0].In([&] { mine->Send(5, 42, 0.5f); });
    Probe* copy = clients[1].In([&] { return clients[1].manager->GetBehaviour<Probe>(id); });
    ASSERT_TRUE(until([&] { return !copy->received.empty(); }));
    EXPECT_EQ(copy->received[0].index, 5);
    EXPECT_EQ(copy->received[0].i, 42);

    for (auto& c : clients) c.In([&] { c.manager->Disconnect(); });
    // The clients are torn down while the server still runs; only then is its thread asked to
    // stop, and it is joined when the test ends.
    clients.clear();
    serverThread.request_stop();
    Log::SetStderrEnabled(true);
}
