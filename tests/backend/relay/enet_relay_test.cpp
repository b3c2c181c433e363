/*
 * Runs relay clients against a server over loopback sockets, covering what depends on a real
 * network: delivery between two peers, the timeout of a silent one and the refusal of a wrong
 * token. The fixture owns the server; a test creates a match with its tokens, connects clients,
 * then polls them until their logs show the expected result. Because the server works on its own
 * thread, results are waited for and not expected after a fixed number of polls. The last test
 * needs no server and uses no fixture.
 */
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

using testing::LoopbackRelay;

// A loopback server on a free port, served on its own thread for the test's lifetime.
class EnetRelayTest : public ::testing::Test {
protected:
    // Sets the peer timeout to one second, which is the silence the hung-client test has to wait
    // out.
    static RelayServerOptions Options() {
        RelayServerOptions options;
        options.PeerTimeout = std::chrono::milliseconds(1000);
        return options;
    }

    // Port 0 means that no port was bound. A fatal failure in SetUp skips the test body, so no
    // client tries to connect.
    void SetUp() override { ASSERT_NE(_relay.Port, 0); }

    bool Connect(RelayClient& client, ClientLog& log, const std::string& token) const {
        return _relay.Connect(client, log, token);
    }

    static bool PollUntil(std::initializer_list<RelayClient*> clients, const std::function<bool()>& done) {
        return testing::PollUntil(clients, done);
    }

private:
    // Must stay above the server reference: members are initialised in declaration order, and the
    // reference binds to a part of this one.
    LoopbackRelay _relay{Options()};

protected:
    RelayServer& server = _relay.server;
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
    // Being ready is not enough here, as the notice about peer 2 reaches the first client as an
    // event of its own.
    ASSERT_TRUE(PollUntil({&one, &two}, [&] { return one.IsReady() && two.IsReady() && !logOne.Connected.empty(); }));
    EXPECT_EQ(one.PeerId(), 1);
    EXPECT_EQ(two.PeerId(), 2);
    EXPECT_EQ(logOne.Connected, std::vector<int>{2});

    RelayRecord position;
    position.SetInt(1, 3).SetVector(2, RelayVector{1.5f, 0.0f, -2.0f, {}}).SetFloat(3, 90.0f);
    // One record is reused and only slot 4 changes, from 0 to 49. The check that packet i holds i
    // therefore also shows that a later rewrite does not touch a packet already sent.
    for (int i = 0; i < 50; ++i) {
        position.SetInt(4, i);
        ASSERT_TRUE(one.Send(123456, DeliveryIntent::Reliable, position));
    }
    const std::vector<std::uint8_t> bytes = {9, 8, 7};
    ASSERT_TRUE(two.SendBytes(802, DeliveryIntent::Reliable, bytes, {1}));
    ASSERT_TRUE(
        PollUntil({&one, &two}, [&] { return logTwo.WithOp(123456).size() == 50 && !logOne.WithOp(802).empty(); }));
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
    // Both clients have to send 150, because the server holds its answer back until every
    // participant has done so.
    ASSERT_TRUE(two.Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    ASSERT_TRUE(PollUntil({&one, &two}, [&] { return !logOne.WithOp(150).empty() && !logTwo.WithOp(150).empty(); }));
    // Slot 1 returns the TimeOfDay given to CreateMatch. No separate wait is needed, as 152 is
    // sent before the 150 answer.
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
    // Success here only means that the attempt has begun. The verdict on the token comes later,
    // through polling, as a single false in Ready.
    ASSERT_TRUE(Connect(stranger, log, GenerateAccessToken()));
    ASSERT_TRUE(PollUntil({&stranger}, [&] { return !log.Ready.empty(); }));
    EXPECT_EQ(log.Ready, std::vector<bool>{false});
    EXPECT_TRUE(server.ConnectedPeers("loop").empty());
}

TEST(EnetRelayClient, AnInvalidAddressEndsInNotReady) {
    RelayClient client;
    ClientLog log;
    client.Configure(RelayConnectionRecord{"127.0.0.1", 0, GenerateAccessToken()}, Recorder(log));
    // Connect returns true even for port 0. The failure is reported by the next Poll through the
    // ready callback, the same way as a refusal.
    ASSERT_TRUE(client.Connect());
    client.Poll();
    EXPECT_EQ(log.Ready, std::vector<bool>{false});
    EXPECT_EQ(client.State(), RelayClientState::Closed);
}

}  // namespace
}  // namespace backend
