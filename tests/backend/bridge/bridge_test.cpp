// A match formed by the service is opened on the relay: the clients it was found for connect
// with their tokens and get the peer ids the match-found message gave them.
#include <gtest/gtest.h>

#include <map>

#include "backend/bridge/RelayRegistryBridge.h"
#include "backend/relay/InProcessRelay.h"
#include "backend/relay/RelayClient.h"
#include "backend/service/BackendClient.h"
#include "backend/service/GameService.h"
#include "backend/service/Log.h"

using namespace backend;

TEST(RelayRegistryBridge, FoundMatchOpensOnTheRelayWithPeerOrderedTokens) {
    SetLogSink([](LogLevel, std::string_view) {});
    auto relay = std::make_shared<InProcessRelay>();
    RelayRegistryBridge bridge(relay->Server(), "127.0.0.1", 7790);

    ServiceSettings settings;
    settings.HashCost = PasswordHashCost::Minimum;
    settings.MatchRules = {MatchRule{"QuorvexClassic", 2, 2, 10.0}};
    GameService service(settings);
    service.SetRelayRegistry(&bridge);

    std::vector<std::unique_ptr<BackendClient>> clients;
    for (int i = 0; i < 2; ++i) clients.push_back(std::make_unique<BackendClient>(MakeInProcessLink(service)));
    auto pump = [&] {
        service.Update();
        for (auto& c : clients) c->Poll();
    };
    pump();  // the links connect
    int registered = 0;
    std::map<BackendClient*, std::string> userIds;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        BackendClient* raw = clients[i].get();
        const std::string n = std::to_string(i);
        raw->Register("P" + n, "user" + n, "pw-" + n, [&, raw](const AuthAnswer& a) {
            EXPECT_FALSE(a.HasErrors()) << a.JsonText();
            if (a.HasErrors()) return;
            ++registered;
            userIds[raw] = a.UserId();
        });
    }
    for (int i = 0; i < 20 && registered < 2; ++i) pump();
    ASSERT_EQ(registered, 2);

    std::map<BackendClient*, MatchFoundMessage> found;
    auto sub =
        BackendClient::MatchFound().Subscribe([&](BackendClient& c, const MatchFoundMessage& m) { found[&c] = m; });
    for (auto& c : clients) c->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, [](const Answer&) {});
    for (int i = 0; i < 20 && found.size() < 2; ++i) pump();
    ASSERT_EQ(found.size(), 2u);

    const MatchFoundMessage& first = found.begin()->second;
    EXPECT_TRUE(relay->Server().HasMatch(first.MatchId));
    EXPECT_EQ(first.Host, "127.0.0.1");
    EXPECT_EQ(first.Port, 7790);

    // Each client connects with its own token and is the peer its message names.
    std::vector<std::unique_ptr<RelayClient>> relayClients;
    std::vector<int> expectedPeers;
    for (auto& [client, message] : found) {
        int expected = 0;
        for (const auto& p : message.Participants)
            if (p.Id == userIds[client]) expected = p.PeerId.value_or(0);
        expectedPeers.push_back(expected);
        auto rc = std::make_unique<RelayClient>(relay);
        rc->Configure(RelayConnectionRecord{message.Host, *message.Port, message.AccessToken}, RelayCallbacks{});
        ASSERT_TRUE(rc->Connect());
        relayClients.push_back(std::move(rc));
    }
    for (int i = 0; i < 10; ++i)
        for (auto& rc : relayClients) rc->Poll();
    for (std::size_t i = 0; i < relayClients.size(); ++i) {
        EXPECT_TRUE(relayClients[i]->IsReady());
        EXPECT_EQ(relayClients[i]->PeerId(), expectedPeers[i]);
    }
    std::sort(expectedPeers.begin(), expectedPeers.end());
    EXPECT_EQ(expectedPeers, (std::vector<int>{1, 2}));

    // One searches again: its relay session ends and the other stays; once the other searches
    // too, the match is gone from the relay.
    clients[0]->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, [](const Answer&) {});
    for (int i = 0; i < 10; ++i) {
        pump();
        for (auto& rc : relayClients) rc->Poll();
    }
    const std::string firstMatch = first.MatchId;  // `found` takes the next match's messages
    // relayClients follow the order of `found`.
    const std::size_t searcherIndex = found.begin()->first == clients[0].get() ? 0 : 1;
    EXPECT_FALSE(relayClients[searcherIndex]->IsReady());
    EXPECT_TRUE(relayClients[1 - searcherIndex]->IsReady());
    EXPECT_TRUE(relay->Server().HasMatch(firstMatch));
    clients[1]->FindMatch(MatchmakingRequest{"QuorvexClassic", 0, ""}, [](const Answer&) {});
    for (int i = 0; i < 10; ++i) {
        pump();
        for (auto& rc : relayClients) rc->Poll();
    }
    EXPECT_FALSE(relay->Server().HasMatch(firstMatch));
    ResetLogSink();
}
