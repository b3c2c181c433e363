#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "backend/relay/RelayClient.h"
#include "backend/relay/RelayServerMain.h"
#include "tests/backend/relay/RelayTestSupport.h"

namespace backend {
namespace {

using testing::ClientLog;
using testing::Recorder;

// A loopback server on a free port, served on its own thread for the test's lifetime.
class EnetRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::promise<std::uint16_t> listening;
        auto port = listening.get_future();
        _thread = std::jthread([this, &listening](std::stop_token stop) {
            RelayServerOptions options;
            options.Port = 0;
            options.PeerTimeout = std::chrono::milliseconds(1000);
            options.Stop = stop;
            options.OnListening = [&listening](std::uint16_t p) { listening.set_value(p); };
            if (RunRelayServer(server, options) != 0) {
                listening.set_value(0);
            }
        });
        ASSERT_EQ(port.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        _port = port.get();
        ASSERT_NE(_port, 0);
    }

    void TearDown() override {
        _thread.request_stop();
        _thread.join();
    }

    // Points `client` at the loopback server with `token`, recording into `log`, and starts connecting.
    bool Connect(RelayClient& client, ClientLog& log, const std::string& token) const {
        client.Configure(RelayConnectionRecord{"127.0.0.1", _port, token}, Recorder(log));
        return client.Connect();
    }

    // Polls the clients until `done` holds; false when 10 s pass first.
    static bool PollUntil(std::initializer_list<RelayClient*> clients, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (RelayClient* client : clients) {
                client->Poll();
            }
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    RelayServer server;

private:
    std::jthread _thread;
    std::uint16_t _port = 0;
};

TEST_F(EnetRelayTest, TwoClientsExchangeAndLearnOfADeparture) {
    const std::vector<std::string> tokens = {GenerateAccessToken(), GenerateAccessToken()};
    ASSERT_TRUE(server.CreateMatch(RelayMatchSetup{.MatchId = "loop", .AccessTokens = tokens, .TimeOfDay = 0.75f}));

    RelayClient one;
    RelayClient two;
    ClientLog logOne;
    ClientLog logTwo;
    ASSERT_TRUE(Connect(one, logOne, tokens[0]));
    ASSERT_TRUE(Connect(two, logTwo, tokens[1]));
    ASSERT_TRUE(PollUntil({&one, &two}, [&] { return one.IsReady() && two.IsReady() && !logOne.Connected.empty(); }));
    EXPECT_EQ(one.PeerId(), 1);
    EXPECT_EQ(two.PeerId(), 2);
    EXPECT_EQ(logOne.Connected, std::vector<int>{2});

    RelayRecord position;
    position.SetInt(1, 3).SetVector(2, RelayVector{1.5f, 0.0f, -2.0f, {}}).SetFloat(3, 90.0f);
    for (int i = 0; i < 50; ++i) {
        position.SetInt(4, i);
        ASSERT_TRUE(one.Send(123456, DeliveryIntent::Reliable, position));
    }
    const std::vector<std::uint8_t> bytes = {9, 8, 7};
    ASSERT_TRUE(two.SendBytes(802, DeliveryIntent::Reliable, bytes, {1}));
    ASSERT_TRUE(PollUntil({&one, &two},
                          [&] { return logTwo.WithOp(123456).size() == 50 && !logOne.WithOp(802).empty(); }));
    const auto got = logTwo.WithOp(123456);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(got[static_cast<std::size_t>(i)].Sender, 1);
        EXPECT_EQ(got[static_cast<std::size_t>(i)].Data.GetInt(4), i) << "reliable packets keep their order";
    }
    EXPECT_EQ(got[0].Data.GetVector(2), position.GetVector(2));
    EXPECT_EQ(logOne.WithOp(802)[0].Bytes, bytes);
    EXPECT_EQ(logOne.WithOp(802)[0].Sender, 2);

    // The server's own answers travel the same way.
    ASSERT_TRUE(one.Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    ASSERT_TRUE(two.Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    ASSERT_TRUE(PollUntil({&one, &two}, [&] { return !logOne.WithOp(150).empty() && !logTwo.WithOp(150).empty(); }));
    EXPECT_EQ(logOne.WithOp(152).at(0).Data.GetFloat(1), 0.75f);

    one.Disconnect();
    ASSERT_TRUE(PollUntil({&two}, [&] { return !logTwo.WithOp(803).empty(); }));
    EXPECT_EQ(logTwo.WithOp(803)[0].Data.GetInt(1), 1);
    EXPECT_EQ(logTwo.WithOp(803)[0].Sender, 0);
    EXPECT_EQ(logTwo.Disconnected, std::vector<int>{1});
}

TEST_F(EnetRelayTest, APeerThatStopsAnsweringIsAnnouncedWithUserDisconnected) {
    const std::vector<std::string> tokens = {GenerateAccessToken(), GenerateAccessToken()};
    ASSERT_TRUE(server.CreateMatch(RelayMatchSetup{.MatchId = "loop", .AccessTokens = tokens}));
    RelayClient frozen;
    RelayClient other;
    ClientLog frozenLog;
    ClientLog otherLog;
    ASSERT_TRUE(Connect(frozen, frozenLog, tokens[0]));
    ASSERT_TRUE(Connect(other, otherLog, tokens[1]));
    ASSERT_TRUE(PollUntil({&frozen, &other}, [&] { return frozen.IsReady() && other.IsReady(); }));
    // From here on the first client is never polled again, as if its process hung.
    ASSERT_TRUE(PollUntil({&other}, [&] { return !otherLog.WithOp(803).empty(); }));
    EXPECT_EQ(otherLog.WithOp(803)[0].Data.GetInt(1), 1);
    EXPECT_EQ(server.ConnectedPeers("loop"), std::vector<int>{2});
}

TEST_F(EnetRelayTest, AWrongTokenIsRefusedOverTheWire) {
    ASSERT_TRUE(server.CreateMatch(RelayMatchSetup{.MatchId = "loop", .AccessTokens = {GenerateAccessToken()}}));
    RelayClient stranger;
    ClientLog log;
    ASSERT_TRUE(Connect(stranger, log, GenerateAccessToken()));
    ASSERT_TRUE(PollUntil({&stranger}, [&] { return !log.Ready.empty(); }));
    EXPECT_EQ(log.Ready, std::vector<bool>{false});
    EXPECT_TRUE(server.ConnectedPeers("loop").empty());
}

TEST(EnetRelayClient, AnInvalidAddressEndsInNotReady) {
    RelayClient client;
    ClientLog log;
    client.Configure(RelayConnectionRecord{"127.0.0.1", 0, GenerateAccessToken()}, Recorder(log));
    ASSERT_TRUE(client.Connect());
    client.Poll();
    EXPECT_EQ(log.Ready, std::vector<bool>{false});
    EXPECT_EQ(client.State(), RelayClientState::Closed);
}

}  // namespace
}  // namespace backend
