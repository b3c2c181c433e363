// The relay at its default size under a long attack: idle connections cycled through all its
// slots and a reader that stalls while another peer floods it, for twenty seconds. A normal
// pair is served every second meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(RelayUnderLongAttack, PairsAreServedThroughoutAndTheRelayGivesItsMemoryBack) {
    LogCapture quiet;
    RelayServerLoad load;
    RelayServerOptions options;
    options.Load = &load;
    LoopbackRelay relay(options);
    ASSERT_NE(relay.Port, 0);

    testing::JoinedPair pair;
    ASSERT_TRUE(pair.Join(relay, "flood"));
    RelayClient& sender = pair.First;
    ClientLog& senderLog = pair.FirstLog;

    std::atomic<bool> attacking{true};
    std::jthread cycler([&] {
        IdleConnections idle(relay.Port, 2 * options.MaxConnections);
        IdleConnections crowded(relay.Port, 1, options.MaxConnections);
        const auto end = Clock::now() + 30s;
        while (attacking && Clock::now() < end) {
            idle.Cycle();
            crowded.Cycle();
            std::this_thread::sleep_for(2ms);
        }
    });

    const std::vector<std::uint8_t> big(MaxBytesPayload, 0x5A);
    std::chrono::milliseconds worst{0};
    int pairs = 0;
    const auto end = Clock::now() + 20s;
    for (int second = 0; Clock::now() < end; ++second) {
        // The flood goes on until the stalled peer is dropped; the sender keeps sending after.
        for (int i = 0; i < 4; ++i) {
            sender.SendBytes(900, DeliveryIntent::Reliable, big);
            sender.Flush();
            PollUntil(
                {&sender}, [] { return false; }, 20ms);
        }
        const auto served = ServeAPair(relay, "pair-" + std::to_string(second));
        ASSERT_TRUE(served.has_value()) << "no pair served in second " << second;
        worst = std::max(worst, *served);
        ++pairs;
        PollUntil(
            {&sender}, [] { return false; }, 500ms);
    }
    attacking = false;
    cycler.join();
    RecordProperty("worst_pair_ms", static_cast<int>(worst.count()));
    EXPECT_GE(pairs, 10);
    EXPECT_LT(worst, 3s);
    EXPECT_FALSE(senderLog.WithOp(RelayOps::UserDisconnected).empty()) << "the stalled reader was never dropped";
    // Quiet again: the idle connections are gone at their hello deadline and the queues are free.
    EXPECT_TRUE(PollUntil(
        {&sender}, [&] { return load.Connections == 1 && load.QueuedBytes < 64 * 1024; }, options.HelloTimeout + 3s))
        << load.Connections << " connections, " << load.QueuedBytes << " bytes queued";
}

}  // namespace
}  // namespace backend
