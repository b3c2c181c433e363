// One abusive client must not take the relay from the others: readers that stall, idle
// connections cycled through every slot, a relay with no room left, and peers that die
// without a word. Each case serves a normal pair while it lasts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/backend/relay/RelayAttackSupport.h"

namespace backend {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ClientLog;
using testing::IdleConnections;
using testing::LogCapture;
using testing::LoopbackRelay;
using testing::PollUntil;
using testing::ServeAPair;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(RelayUnderAttack, AReaderThatStallsIsDroppedAndItsQueueFreed) {
    LogCapture quiet;
    RelayServerLoad load;
    RelayServerOptions options;
    options.PeerTimeout = 60s;  // only the queue bound may end the stalled peer here
    options.Load = &load;
    LoopbackRelay relay(options);
    ASSERT_NE(relay.Port, 0);
    testing::JoinedPair pair;
    ASSERT_TRUE(pair.Join(relay, "flood"));
    RelayClient& sender = pair.First;
    ClientLog& senderLog = pair.FirstLog;

    // From here the second client (stalled) never reads again; the first sends it four times the bound.
    const std::vector<std::uint8_t> big(MaxBytesPayload, 0x5A);
    const auto frames = 4 * options.MaxQueuedBytesPerConnection / big.size();
    for (std::size_t i = 0; i < frames; ++i) {
        ASSERT_TRUE(sender.SendBytes(900, DeliveryIntent::Reliable, big));
        sender.Flush();
        PollUntil(
            {&sender}, [] { return false; }, 5ms);
    }
    const auto served = ServeAPair(relay, "pair");
    ASSERT_TRUE(PollUntil(
        {&sender}, [&] { return !senderLog.WithOp(RelayOps::UserDisconnected).empty(); }, 10s))
        << "the stalled peer was not dropped";
    EXPECT_EQ(senderLog.WithOp(RelayOps::UserDisconnected)[0].Data.GetInt(1), 2);
    EXPECT_TRUE(quiet.Contains("bytes queued; dropped"));
    ASSERT_TRUE(served.has_value()) << "a normal pair was not served during the flood";
    EXPECT_LT(*served, 3s);
    // What was queued for it is given back.
    EXPECT_TRUE(WaitFor([&] { return load.QueuedBytes < 64 * 1024; }, 3s)) << load.QueuedBytes << " bytes still queued";
    EXPECT_EQ(relay.server.ConnectedPeers("flood"), std::vector<int>{1});
}

TEST(RelayUnderAttack, IdleConnectionsCyclingThroughEverySlotLeaveRoomForAPair) {
    LogCapture quiet;
    RelayServerLoad load;
    RelayServerOptions options;
    options.MaxConnections = 32;
    options.HelloTimeout = 1000ms;
    options.PeerTimeout = 60s;
    options.Load = &load;
    LoopbackRelay relay(options);
    ASSERT_NE(relay.Port, 0);
    // As many sockets as the relay has slots and more, and one socket with as many connections.
    IdleConnections idle(relay.Port, 2 * options.MaxConnections);
    IdleConnections crowded(relay.Port, 1, 2 * options.MaxConnections);
    std::atomic<bool> attacking{true};
    std::jthread attacker([&] {
        const auto end = Clock::now() + 10s;
        while (attacking && Clock::now() < end) {
            idle.Cycle();
            crowded.Cycle();
            std::this_thread::sleep_for(1ms);
        }
    });
    ASSERT_TRUE(WaitFor([&] { return load.Connections >= options.MaxConnections; }, 5s)) << "the slots never filled";

    // Generous bounds: the attacker thread and a loaded machine (sanitizers, parallel tests) slow the
    // join itself; a pair kept out by the attack would wait for the whole 10 s.
    const auto first = ServeAPair(relay, "pair-1", 6s);
    const auto second = ServeAPair(relay, "pair-2", 6s);
    attacking = false;
    attacker.join();
    ASSERT_TRUE(first.has_value()) << "a normal pair was kept off the relay";
    ASSERT_TRUE(second.has_value()) << "a normal pair was kept off the relay";
    EXPECT_LT(*first, 6s);
    EXPECT_LT(*second, 6s);
    // The silent connections go at their hello deadline, without waiting for an acknowledgement.
    EXPECT_TRUE(WaitFor([&] { return load.Connections == 0; }, options.HelloTimeout + 4s))
        << load.Connections << " connections still held";
}

TEST(RelayUnderAttack, TokensNobodyTakesExpireAndTheirMatchesGo) {
    LogCapture quiet;
    RelayServerOptions options;
    options.TokenWait = 300ms;
    LoopbackRelay relay(options);
    ASSERT_NE(relay.Port, 0);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(relay.server.CreateMatch(RelayMatchSetup{
            .MatchId = "unclaimed-" + std::to_string(i), .AccessTokens = {GenerateAccessToken(), GenerateAccessToken()}}));
    }
    EXPECT_TRUE(WaitFor([&] { return !relay.server.HasMatch("unclaimed-199"); }, 5s)) << "unclaimed matches stayed";
    EXPECT_FALSE(relay.server.HasMatch("unclaimed-0"));
    // A pair that joins at once is served.
    const auto served = ServeAPair(relay, "pair");
    ASSERT_TRUE(served.has_value());
}

TEST(RelayUnderAttack, AFullRelaySaysSoAndServesWhoIsIn) {
    LogCapture log;
    RelayServerOptions options;
    options.MaxConnections = 2;
    LoopbackRelay relay(options);
    ASSERT_NE(relay.Port, 0);
    const std::vector<std::string> tokens = {GenerateAccessToken(), GenerateAccessToken(), GenerateAccessToken()};
    ASSERT_TRUE(relay.server.CreateMatch(RelayMatchSetup{.MatchId = "full", .AccessTokens = tokens}));
    RelayClient one;
    RelayClient two;
    RelayClient late;
    ClientLog logOne;
    ClientLog logTwo;
    ClientLog logLate;
    ASSERT_TRUE(relay.Connect(one, logOne, tokens[0]));
    ASSERT_TRUE(relay.Connect(two, logTwo, tokens[1]));
    ASSERT_TRUE(PollUntil({&one, &two}, [&] { return one.IsReady() && two.IsReady(); }));

    ASSERT_TRUE(relay.Connect(late, logLate, tokens[2]));
    ASSERT_TRUE(PollUntil(
        {&one, &two, &late}, [&] { return !logLate.Ready.empty(); }, 3s))
        << "the client that found the relay full heard nothing";
    EXPECT_EQ(logLate.Ready, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("the relay is full"));

    ASSERT_TRUE(one.Send(7, DeliveryIntent::Reliable, RelayRecord().SetInt(1, 1)));
    one.Flush();
    EXPECT_TRUE(PollUntil({&one, &two}, [&] { return !logTwo.WithOp(7).empty(); }));
}

TEST(RelayUnderAttack, ADeadPeerIsAnnouncedWithinThePeerTimeoutAndALiveOneStays) {
    LogCapture quiet;
    RelayServerOptions options;
    options.PeerTimeout = 1500ms;
    LoopbackRelay relay(options);
    ASSERT_NE(relay.Port, 0);
    testing::JoinedPair pair;
    ASSERT_TRUE(pair.Join(relay, "dead"));
    RelayClient& dead = pair.First;
    RelayClient& idle = pair.Second;
    ClientLog& idleLog = pair.SecondLog;
    PollUntil(
        {&dead, &idle}, [] { return false; }, 700ms);

    // The first client is never polled again, as if its process was killed; the second polls
    // and sends nothing.
    const auto died = Clock::now();
    const auto served = ServeAPair(relay, "pair");
    ASSERT_TRUE(PollUntil(
        {&idle}, [&] { return !idleLog.WithOp(RelayOps::UserDisconnected).empty(); }, 10s));
    const auto took = Clock::now() - died;
    EXPECT_LE(took, options.PeerTimeout + 600ms)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    ASSERT_TRUE(served.has_value());
    EXPECT_LT(*served, 3s);

    PollUntil(
        {&idle}, [] { return false; }, options.PeerTimeout + 500ms);
    EXPECT_EQ(relay.server.ConnectedPeers("dead"), std::vector<int>{2}) << "a live, quiet peer was dropped";
    EXPECT_TRUE(idle.IsReady());
}

}  // namespace
}  // namespace backend
