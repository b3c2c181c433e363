/*
 * Tests the relay's server, client and wire frames without a network, through a relay object that
 * lives in the test. The fixture creates one match, gives each participant a token, and joins
 * clients whose callbacks write to a log of their own. Tests then send, poll the clients and
 * compare the logs. The server acts within the calls made on it, while clients see the results
 * when they are polled. Where a client would not misbehave on its own, a test opens a raw endpoint
 * and sends encoded frames itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/relay/InProcessRelay.h"
#include "backend/relay/RelayClient.h"
#include "backend/relay/RelayWire.h"
#include "tests/backend/relay/RelayTestSupport.h"

namespace backend {
namespace {

using testing::ClientLog;
using testing::LogCapture;
using testing::Received;
using testing::Recorder;

constexpr char kMatch[] = "match-1";

// Keeps tokens, clients and logs in parallel vectors indexed by participant. CreateMatch must come
// first because it sizes them; Join then fills a slot, and Peer and LogOf may be used only for
// slots that are filled.
class InProcessRelayTest : public ::testing::Test {
protected:
    // Participant i connects as peer i + 1; logs[i] is what its client saw.
    void CreateMatch(int participants, RelayMatchSetup setup = {}) {
        // The setup arrives by value, so a test passes only the options it cares about; the match
        // id is overwritten and one new token is added per participant.
        setup.MatchId = kMatch;
        for (int i = 0; i < participants; ++i) {
            setup.AccessTokens.push_back(GenerateAccessToken());
        }
        tokens = setup.AccessTokens;
        ASSERT_TRUE(relay->Server().CreateMatch(setup));
        // New slots stay null until Join, and PollAll skips null clients, so a test can leave a
        // participant out.
        clients.resize(static_cast<std::size_t>(participants));
        logs.resize(static_cast<std::size_t>(participants));
    }

    // Connects one participant, with its own token unless another is given, and polls all clients
    // so that those already in hear of it too. It does not demand success: a refused join shows as
    // false in the log's Ready list.
    RelayClient& Join(int participant, std::string token = {}) {
        auto& client = clients[static_cast<std::size_t>(participant)];
        auto& log = logs[static_cast<std::size_t>(participant)];
        // The client is replaced before the log, since an earlier client in this slot holds
        // callbacks that write to the old log and must be gone before that log is destroyed.
        client = std::make_unique<RelayClient>(relay);
        log = std::make_unique<ClientLog>();
        client->Configure(RelayConnectionRecord{"in-process", 0,
                                                token.empty() ? tokens[static_cast<std::size_t>(participant)] : token},
                          Recorder(*log));
        // An EXPECT is used because ASSERT returns without a value, which a function returning a
        // reference cannot do.
        EXPECT_TRUE(client->Connect());
        PollAll();
        return *client;
    }

    // Joins in participant order and checks readiness only once all are in. The assertion leaves
    // just this helper, not the calling test.
    void JoinAll() {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            Join(static_cast<int>(i));
        }
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            ASSERT_TRUE(clients[i]->IsReady()) << "participant " << i;
        }
    }

    // The server needs no polling of its own here, so three rounds over the clients carry a
    // message there and its answer back.
    void PollAll() {
        // A hello goes out on the first poll and its answer arrives for the next.
        for (int round = 0; round < 3; ++round) {
            for (auto& client : clients) {
                if (client) {
                    client->Poll();
                }
            }
        }
    }

    // Peer ids start at 1 while Join counts participants from 0, so Join(2) fills what Peer(3)
    // returns. Id 0 stands for the server and must not be passed here, as the index would wrap
    // around.
    RelayClient& Peer(int peerId) { return *clients[static_cast<std::size_t>(peerId - 1)]; }
    ClientLog& LogOf(int peerId) { return *logs[static_cast<std::size_t>(peerId - 1)]; }

    // Shared so that clients can be made from it and a test can put a new relay in its place;
    // clients joined before that must be joined again.
    std::shared_ptr<InProcessRelay> relay = std::make_shared<InProcessRelay>();
    std::vector<std::string> tokens;
    std::vector<std::unique_ptr<RelayClient>> clients;
    std::vector<std::unique_ptr<ClientLog>> logs;
};

TEST_F(InProcessRelayTest, PeerIdsFollowTheParticipantOrderNotTheJoinOrder) {
    CreateMatch(2);
    // The second participant joins first, and the ids must still come out by position in the token
    // list.
    Join(1);
    Join(0);
    EXPECT_EQ(Peer(1).PeerId(), 1);
    EXPECT_EQ(Peer(2).PeerId(), 2);
    EXPECT_EQ(LogOf(1).Ready, std::vector<bool>{true});
    EXPECT_EQ(LogOf(2).Ready, std::vector<bool>{true});
    // Each learns of the other, whoever came first.
    EXPECT_EQ(LogOf(1).Connected, std::vector<int>{2});
    EXPECT_EQ(LogOf(2).Connected, std::vector<int>{1});
    EXPECT_EQ(relay->Server().ConnectedPeers(kMatch), (std::vector<int>{1, 2}));
}

TEST_F(InProcessRelayTest, FourClientsReachExactlyTheirTargetsWithTheRightSender) {
    // Scripted answers are off, so what the logs hold are packets that other clients sent.
    CreateMatch(4, RelayMatchSetup{.ScriptedAnswers = false});
    JoinAll();
    struct Case {
        int Sender;
        std::vector<int> Targets;
        std::set<int> Expected;
    };
    // No targets means everyone but the sender. A target named three times still gets one packet,
    // 0 reaches no client, and an unknown id such as 9 does not spoil delivery to the 4 beside it.
    const std::vector<Case> cases = {
        {1, {}, {2, 3, 4}},  {2, {}, {1, 3, 4}},  {1, {3}, {3}},
        {4, {2, 1}, {1, 2}}, {3, {2, 2, 2}, {2}}, {2, {0}, {}},  // the server only
        {1, {9, 4}, {4}},                                        // unknown peers are skipped
    };
    std::int32_t op = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sender " << c.Sender << " op " << op);
        // The logs are emptied and the op code grows with each case, so a packet delivered late
        // cannot be counted for the wrong one.
        for (auto& log : logs) {
            log->Packets.clear();
        }
        RelayRecord record;
        record.SetInt(1, 3).SetInt(2, c.Sender).SetString(3, "payload");
        ASSERT_TRUE(Peer(c.Sender).Send(op, DeliveryIntent::Reliable, record, c.Targets));
        PollAll();
        for (int peer = 1; peer <= 4; ++peer) {
            const auto got = LogOf(peer).WithOp(op);
            if (c.Expected.contains(peer)) {
                ASSERT_EQ(got.size(), 1u) << "peer " << peer;
                EXPECT_EQ(got[0].Sender, c.Sender);
                EXPECT_TRUE(got[0].HasRecord);
                // The whole record is compared, so a field that was lost or altered on the way
                // fails as surely as a wrong sender.
                EXPECT_EQ(got[0].Data, record);
            } else {
                EXPECT_TRUE(got.empty()) << "peer " << peer;
            }
        }
        ++op;
    }
}

TEST_F(InProcessRelayTest, ByteStreamsArriveAsBytesWithoutARecord) {
    CreateMatch(2);
    JoinAll();
    // The bytes look like text at first but end in 0x00 and 0xFF, so treating them as a string or
    // trying to read a record from them would change them.
    const std::vector<std::uint8_t> bytes = {'{', '"', 'a', '"', '}', 0x00, 0xFF};
    ASSERT_TRUE(Peer(2).SendBytes(802, DeliveryIntent::Reliable, bytes));
    PollAll();
    const auto got = LogOf(1).WithOp(802);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Sender, 2);
    EXPECT_FALSE(got[0].HasRecord);
    EXPECT_EQ(got[0].Bytes, bytes);
}

TEST_F(InProcessRelayTest, PacketsOfOneSenderArriveInOrder) {
    CreateMatch(3, RelayMatchSetup{.ScriptedAnswers = false});
    JoinAll();
    for (int i = 0; i < 200; ++i) {
        RelayRecord record;
        record.SetInt(1, i);
        // Even numbers go out from peer 1 and odd ones from peer 2, so both streams are mixed on
        // their way to peer 3.
        ASSERT_TRUE(Peer(i % 2 == 0 ? 1 : 2).Send(77, DeliveryIntent::Reliable, record));
    }
    PollAll();
    std::vector<int> fromOne;
    std::vector<int> fromTwo;
    // Order is promised within one sender's packets only, so the two streams are separated before
    // checking. The third packet of peer 1 must hold 4 and the third of peer 2 must hold 5.
    for (const auto& p : LogOf(3).WithOp(77)) {
        (p.Sender == 1 ? fromOne : fromTwo).push_back(*p.Data.GetInt(1));
    }
    ASSERT_EQ(fromOne.size(), 100u);
    ASSERT_EQ(fromTwo.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(fromOne[i], static_cast<int>(2 * i));
        EXPECT_EQ(fromTwo[i], static_cast<int>(2 * i + 1));
    }
}

// The sender of a packet has to come from the connection's token and not from anything the client
// writes in a frame.
TEST_F(InProcessRelayTest, AClientCannotSpeakForAnotherPeer) {
    CreateMatch(3, RelayMatchSetup{.ScriptedAnswers = false});
    Join(0);
    Join(1);
    // Participant 3 talks raw frames to the server.
    auto raw = relay->Open();
    raw->Send(EncodeHelloFrame(tokens[2]));
    PollAll();

    // A server-side frame claiming to come from the relay server itself: dropped.
    std::vector<std::uint8_t> payload;
    ASSERT_TRUE(EncodeRecord(RelayRecord().SetInt(1, 1), payload));
    std::vector<std::uint8_t> forged;
    // A deliver frame carries a sender field, set here to 0 for the server. Op 803 with the value
    // 1 is what clients get when peer 1 leaves, so letting it through would report a false
    // departure.
    ASSERT_TRUE(EncodeDeliverFrame(803, 0, DeliveryIntent::Reliable, RelayPayloadKind::Record, payload, forged));
    raw->Send(forged);
    // An ordinary send: the server stamps the real sender.
    std::vector<std::uint8_t> send;
    // A send frame has no place for a sender, and its empty target list means all the others.
    ASSERT_TRUE(EncodeSendFrame(803, DeliveryIntent::Reliable, {}, RelayPayloadKind::Record, payload, send));
    raw->Send(send);
    PollAll();

    for (int peer : {1, 2}) {
        const auto got = LogOf(peer).WithOp(803);
        // One packet, not two, shows that the forged frame was dropped, and sender 3 shows that
        // the server filled in the id.
        ASSERT_EQ(got.size(), 1u) << "peer " << peer;
        EXPECT_EQ(got[0].Sender, 3);
    }
    raw->Close();
}

TEST_F(InProcessRelayTest, WrongAndReusedTokensAreRefusedAndNeverLogged) {
    // Capturing starts before the match is made, so lines written during set-up are searched for
    // tokens as well.
    LogCapture capture;
    CreateMatch(2);
    Join(0);
    ASSERT_TRUE(Peer(1).IsReady());

    const std::string wrong = GenerateAccessToken();
    RelayClient stranger(relay);
    ClientLog strangerLog;
    stranger.Configure(RelayConnectionRecord{"in-process", 0, wrong}, Recorder(strangerLog));
    ASSERT_TRUE(stranger.Connect());
    // These clients are not in the fixture's vector, so PollAll does not reach them and they are
    // polled here for the same three rounds.
    for (int i = 0; i < 3; ++i) {
        stranger.Poll();
    }
    EXPECT_EQ(strangerLog.Ready, std::vector<bool>{false});
    // A refusal closes the client for good until Connect is called again, and Send reports failure
    // instead of queueing.
    EXPECT_EQ(stranger.State(), RelayClientState::Closed);
    EXPECT_FALSE(stranger.Send(1, DeliveryIntent::Reliable, RelayRecord()));

    // Participant 1's token a second time, while it is connected and after it left.
    RelayClient copycat(relay);
    ClientLog copycatLog;
    copycat.Configure(RelayConnectionRecord{"in-process", 0, tokens[0]}, Recorder(copycatLog));
    ASSERT_TRUE(copycat.Connect());
    for (int i = 0; i < 3; ++i) {
        copycat.Poll();
    }
    EXPECT_EQ(copycatLog.Ready, std::vector<bool>{false});
    // Joining spends a token, and leaving does not give it back: the second attempt must fail
    // although nobody is using the token any more.
    Peer(1).Disconnect();
    copycat.Disconnect();
    // Cleared so that the list below holds the outcome of the second attempt alone.
    copycatLog.Ready.clear();
    ASSERT_TRUE(copycat.Connect());
    for (int i = 0; i < 3; ++i) {
        copycat.Poll();
    }
    EXPECT_EQ(copycatLog.Ready, std::vector<bool>{false});

    EXPECT_TRUE(relay->Server().ConnectedPeers(kMatch).empty());
    // This also proves that the log was captured at all; otherwise the search for tokens below
    // would pass on an empty list.
    EXPECT_TRUE(capture.Contains("refused"));
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.find(wrong), std::string::npos) << line;
        EXPECT_EQ(line.find(tokens[0]), std::string::npos) << line;
    }
}

TEST_F(InProcessRelayTest, ARawConnectionThatSkipsTheHelloIsRefused) {
    CreateMatch(1);
    auto raw = relay->Open();
    std::vector<std::uint8_t> send;
    // The frame itself is well formed, so the refusal comes from its place before the hello and
    // not from its content.
    ASSERT_TRUE(EncodeSendFrame(1, DeliveryIntent::Reliable, {}, RelayPayloadKind::None, {}, send));
    raw->Send(send);
    std::deque<InProcessRelay::Endpoint::Event> events;
    // No poll is needed in between, because the server has already answered inside Send. The
    // refusal has to come before the closing event, or the other side would never learn the
    // reason.
    raw->Drain(events);
    ASSERT_EQ(events.size(), 2u);
    RelayFrame frame;
    RelayRecord record;
    ASSERT_TRUE(DecodeFrame(events[0].Frame, frame, record));
    EXPECT_EQ(frame.Kind, RelayFrameKind::Refused);
    EXPECT_EQ(frame.Refusal, RelayRefusal::BadHello);
    EXPECT_TRUE(events[1].Closed);
    raw->Close();
    // The token was not spent.
    Join(0);
    EXPECT_TRUE(Peer(1).IsReady());
}

TEST_F(InProcessRelayTest, MalformedFramesFromAPeerAreDroppedAndTheSessionGoesOn) {
    // Two bad frames a round make 10000 in all, and the log may grow to 20 lines at most, so that
    // a peer cannot fill it at will.
    LogCapture capture;
    CreateMatch(2);
    Join(0);
    auto raw = relay->Open();
    raw->Send(EncodeHelloFrame(tokens[1]));
    // A flood of them: each is dropped, and the log holds a few lines, not one per frame.
    for (int i = 0; i < 5000; ++i) {
        raw->Send(std::vector<std::uint8_t>{0x06, 0x02, 0x00, 0x00, 0x01, 0x05});
        raw->Send(std::vector<std::uint8_t>{0xFF});
    }
    std::vector<std::uint8_t> payload;
    ASSERT_TRUE(EncodeRecord(RelayRecord().SetInt(1, 9), payload));
    std::vector<std::uint8_t> send;
    // A valid packet sent after the flood must still arrive, which shows that bad frames cost the
    // peer neither its connection nor its place in the match.
    ASSERT_TRUE(EncodeSendFrame(321, DeliveryIntent::Reliable, {}, RelayPayloadKind::Record, payload, send));
    raw->Send(send);
    PollAll();
    const auto got = LogOf(1).WithOp(321);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Data.GetInt(1), 9);
    EXPECT_TRUE(capture.Contains("malformed"));
    EXPECT_LE(capture.Lines().size(), 20u);
    raw->Close();
}

// The server holds back its answer to op 150 until all participants have sent it, then answers
// each of them once with an empty record from sender 0.
TEST_F(InProcessRelayTest, ImReadyIsAnsweredOnlyWhenEveryParticipantHasLoaded) {
    CreateMatch(3, RelayMatchSetup{.LootPointCount = 4, .ModuleCount = 3, .TimeOfDay = 0.25f, .Seed = 7});
    JoinAll();
    for (int peer = 1; peer <= 3; ++peer) {
        SCOPED_TRACE(::testing::Message() << "peer " << peer << " loads");
        ASSERT_TRUE(Peer(peer).Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
        PollAll();
        for (int other = 1; other <= 3; ++other) {
            // While peers 1 and 2 load, nobody may have an answer; when peer 3 sends, all three
            // must have exactly one.
            EXPECT_EQ(LogOf(other).WithOp(150).size(), peer == 3 ? 1u : 0u) << "peer " << other;
        }
    }
    for (int peer = 1; peer <= 3; ++peer) {
        const auto answer = LogOf(peer).WithOp(150);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].Sender, 0);
        EXPECT_TRUE(answer[0].Data.Empty());
    }
    // A second ImReady after the answer is answered to that peer alone.
    ASSERT_TRUE(Peer(2).Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    PollAll();
    EXPECT_EQ(LogOf(1).WithOp(150).size(), 1u);
    EXPECT_EQ(LogOf(2).WithOp(150).size(), 2u);
}

// Loot (151) and time of day (152) go to a client in reply to its own op 150, without waiting for
// the others. Sent earlier, they would reach a client whose scene is not there yet.
TEST_F(InProcessRelayTest, LootAndTimeOfDayReachEachClientAfterItsSceneLoaded) {
    CreateMatch(2, RelayMatchSetup{.LootPointCount = 40, .ModuleCount = 3, .TimeOfDay = 0.25f, .Seed = 11});
    JoinAll();
    EXPECT_TRUE(LogOf(1).WithOp(151).empty());
    EXPECT_TRUE(LogOf(1).WithOp(152).empty());

    ASSERT_TRUE(Peer(1).Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    PollAll();
    EXPECT_TRUE(LogOf(2).WithOp(151).empty()) << "peer 2 has not loaded yet";
    ASSERT_TRUE(Peer(2).Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    PollAll();

    const auto loot1 = LogOf(1).WithOp(151);
    const auto loot2 = LogOf(2).WithOp(151);
    ASSERT_EQ(loot1.size(), 40u);
    ASSERT_EQ(loot2.size(), 40u);
    std::set<std::int32_t> ids;
    std::set<std::int32_t> kinds;
    for (std::size_t i = 0; i < loot1.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "loot point " << i);
        EXPECT_EQ(loot1[i].Sender, 0);
        // Peer 2 loaded later than peer 1, and still its loot must match item by item, or the two
        // would play with different worlds.
        EXPECT_EQ(loot1[i].Data, loot2[i].Data) << "both clients get the same loot";
        EXPECT_EQ(loot1[i].Data.GetInt(1), static_cast<std::int32_t>(i));
        const std::int32_t id = loot1[i].Data.GetInt(2).value_or(0);
        EXPECT_GE(id, FirstServerLootId);
        ids.insert(id);
        // The fallback -1 lies outside the allowed range, so a missing field fails the checks. The
        // same holds for -2 below, which is neither a module index nor the -1 that means none.
        const std::int32_t kind = loot1[i].Data.GetInt(3).value_or(-1);
        EXPECT_GE(kind, 0);
        EXPECT_LE(kind, 6);
        kinds.insert(kind);
        const std::int32_t module = loot1[i].Data.GetInt(4).value_or(-2);
        // Kind 6 is the one that names a module, from 0 up to the ModuleCount of 3, exclusive; the
        // other kinds must carry -1.
        if (kind == 6) {
            EXPECT_GE(module, 0);
            EXPECT_LT(module, 3);
        } else {
            EXPECT_EQ(module, -1);
        }
    }
    // A set drops duplicates, so 40 entries mean that no two loot points share an id.
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_GT(kinds.size(), 1u);

    for (int peer : {1, 2}) {
        const auto time = LogOf(peer).WithOp(152);
        ASSERT_EQ(time.size(), 1u);
        EXPECT_EQ(time[0].Data.GetFloat(1), 0.25f);
    }
    // Set-up comes before the all-loaded answer.
    const auto& packets = LogOf(2).Packets;
    // Asserted first because back() on an empty list is undefined.
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.back().OpCode, 150);
}

// The answer wraps the original record in field 1 and adds a kind in field 2 and a further number
// in field 3. The server sends it, so it also goes to the peer that reported the drop.
TEST_F(InProcessRelayTest, ADeathDropIsEchoedToEveryClientWithALootKind) {
    CreateMatch(3, RelayMatchSetup{.ModuleCount = 2, .Seed = 3});
    JoinAll();
    RelayRecord drop;
    drop.SetVector(1, RelayVector{1.0f, 2.0f, 3.0f, {}}).SetInt(2, -4242);
    ASSERT_TRUE(Peer(2).Send(153, DeliveryIntent::Reliable, drop, {0}));
    PollAll();
    std::optional<RelayRecord> first;
    for (int peer = 1; peer <= 3; ++peer) {
        SCOPED_TRACE(::testing::Message() << "peer " << peer);
        const auto got = LogOf(peer).WithOp(153);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Sender, 0);
        ASSERT_NE(got[0].Data.GetRecord(1), nullptr);
        EXPECT_EQ(*got[0].Data.GetRecord(1), drop);
        const std::int32_t kind = got[0].Data.GetInt(2).value_or(-1);
        EXPECT_GE(kind, 0);
        EXPECT_LE(kind, 6);
        EXPECT_TRUE(got[0].Data.GetInt(3).has_value());
        // Each log is compared with the one before it, so equality carries over all three and the
        // server must have chosen the loot once, not once per client.
        if (first) {
            EXPECT_EQ(got[0].Data, *first);
        }
        first = got[0].Data;
    }

    // A death drop without a record is dropped.
    ASSERT_TRUE(Peer(1).SendBytes(153, DeliveryIntent::Reliable, std::vector<std::uint8_t>{1, 2}, {0}));
    PollAll();
    for (int peer = 1; peer <= 3; ++peer) {
        EXPECT_EQ(LogOf(peer).WithOp(153).size(), 1u);
    }
}

TEST_F(InProcessRelayTest, APeerThatLeavesIsAnnouncedWithUserDisconnected) {
    CreateMatch(3);
    JoinAll();
    Peer(1).Disconnect();
    PollAll();
    for (int peer : {2, 3}) {
        SCOPED_TRACE(::testing::Message() << "peer " << peer);
        // A departure is told twice: through the Disconnected callback and as a packet of op 803
        // from the server with the departed id in field 1.
        EXPECT_EQ(LogOf(peer).Disconnected, std::vector<int>{1});
        const auto got = LogOf(peer).WithOp(803);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Sender, 0);
        EXPECT_EQ(got[0].Data.GetInt(1), 1);
    }
    // The one who leaves gets no notice of its own departure.
    EXPECT_TRUE(LogOf(1).Packets.empty());
    EXPECT_EQ(relay->Server().ConnectedPeers(kMatch), (std::vector<int>{2, 3}));
}

TEST_F(InProcessRelayTest, AParticipantWhoLeavesBeforeLoadingIsNotWaitedFor) {
    CreateMatch(3);
    JoinAll();
    ASSERT_TRUE(Peer(1).Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    ASSERT_TRUE(Peer(2).Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    PollAll();
    EXPECT_TRUE(LogOf(1).WithOp(150).empty());
    // Nobody sends op 150 after this, so the departure itself must make the server see that all
    // who remain have loaded and release the answer.
    Peer(3).Disconnect();
    PollAll();
    EXPECT_EQ(LogOf(1).WithOp(150).size(), 1u);
    EXPECT_EQ(LogOf(2).WithOp(150).size(), 1u);
    EXPECT_EQ(LogOf(1).WithOp(803).size(), 1u);
}

TEST_F(InProcessRelayTest, ScriptedPeerZeroSendsWhatATestAsksAndAnswersNothingItself) {
    // With scripted answers off, even the loot asked for in the setup is not sent; clients hear
    // from peer 0 only what the test sends.
    CreateMatch(2, RelayMatchSetup{.ScriptedAnswers = false, .LootPointCount = 3});
    JoinAll();
    ASSERT_TRUE(Peer(1).Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    ASSERT_TRUE(Peer(2).Send(150, DeliveryIntent::Reliable, RelayRecord(), {0}));
    PollAll();
    EXPECT_TRUE(LogOf(1).Packets.empty());

    // The first packet goes to peer 2 alone, while the second names no targets and reaches both.
    // An unknown match is reported by false.
    ASSERT_TRUE(relay->Server().SendFromServer(kMatch, 803, RelayRecord(), {2}));
    ASSERT_TRUE(relay->Server().SendFromServer(kMatch, 152, RelayRecord().SetFloat(1, 0.5f)));
    EXPECT_FALSE(relay->Server().SendFromServer("no such match", 152, RelayRecord()));
    PollAll();
    EXPECT_TRUE(LogOf(1).WithOp(803).empty());
    const auto broken = LogOf(2).WithOp(803);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].Sender, 0);
    EXPECT_TRUE(broken[0].Data.Empty());
    for (int peer : {1, 2}) {
        const auto time = LogOf(peer).WithOp(152);
        ASSERT_EQ(time.size(), 1u);
        EXPECT_EQ(time[0].Data.GetFloat(1), 0.5f);
    }
}

TEST_F(InProcessRelayTest, AThrowingHandlerDoesNotStopTheNextPackets) {
    LogCapture capture;
    CreateMatch(2);
    JoinAll();
    int handled = 0;
    // Starts from the recording callbacks and replaces just the packet handler, so the other
    // events still reach the log.
    RelayCallbacks callbacks = Recorder(*logs[1]);
    callbacks.OnPacket = [&handled](const RelayPacket& packet) {
        ++handled;
        if (packet.OpCode() == 1) {
            throw std::runtime_error("index out of range");
        }
    };
    // Configuring again while connected swaps the callbacks and keeps the session; the packets
    // below arrive without a new Connect.
    Peer(2).Configure(RelayConnectionRecord{"in-process", 0, tokens[1]}, callbacks);
    ASSERT_TRUE(Peer(1).Send(1, DeliveryIntent::Reliable, RelayRecord()));
    ASSERT_TRUE(Peer(1).Send(2, DeliveryIntent::Reliable, RelayRecord()));
    PollAll();
    // The counter goes up before the throw, so 2 means that the failing packet and the one after
    // it were both handed over. The exception must end inside the client's Poll, or it would leave
    // PollAll and fail the test.
    EXPECT_EQ(handled, 2);
    EXPECT_TRUE(capture.Contains("index out of range"));
}

TEST_F(InProcessRelayTest, SentAndReceivedRecordsAllGoBackToThePool) {
    CreateMatch(2);
    JoinAll();
    RelayRecordPool& pool = Peer(1).Pool();
    // Counts are compared with this starting value, since the pool may already have records in use
    // once the session is up.
    const std::size_t before = pool.InUseCount();
    {
        PooledRecord record = pool.Take();
        record->SetInt(1, 1).SetVector(2, RelayVector{1.0f, 2.0f, 3.0f, {}});
        ASSERT_TRUE(Peer(1).Send(4242, DeliveryIntent::Reliable, *record));
        // Send leaves the record with the caller: it is still counted after sending and goes back
        // when the handle's scope ends.
        EXPECT_EQ(pool.InUseCount(), before + 1);
    }
    {
        // A record that is filled but never sent must go back in the same way, by its handle
        // alone.
        PooledRecord unsent = pool.Take();
        unsent->SetString(1, "never sent");
    }
    PollAll();
    EXPECT_EQ(LogOf(2).WithOp(4242).size(), 1u);
    EXPECT_EQ(pool.InUseCount(), before);
}

TEST_F(InProcessRelayTest, NothingIsSentBeforeTheSessionIsReady) {
    CreateMatch(1);
    // Built by hand because Join would connect and poll at once, passing over the states checked
    // here.
    clients[0] = std::make_unique<RelayClient>(relay);
    logs[0] = std::make_unique<ClientLog>();
    EXPECT_FALSE(clients[0]->Connect()) << "not configured";
    clients[0]->Configure(RelayConnectionRecord{"in-process", 0, tokens[0]}, Recorder(*logs[0]));
    ASSERT_TRUE(clients[0]->Connect());
    EXPECT_FALSE(clients[0]->Connect()) << "already connecting";
    EXPECT_FALSE(clients[0]->Send(1, DeliveryIntent::Reliable, RelayRecord()));
    // The refused second Connect and the refused Send must leave the attempt under way as it was,
    // so that polling can still complete it.
    EXPECT_EQ(clients[0]->State(), RelayClientState::Connecting);
    PollAll();
    EXPECT_TRUE(clients[0]->IsReady());
}

TEST_F(InProcessRelayTest, AMatchEndsWhenAllHaveLeftOrWhenItIsRemoved) {
    CreateMatch(2);
    JoinAll();
    Peer(1).Disconnect();
    // There is no poll between these steps: the server ends the match within the last Disconnect,
    // and one remaining peer is enough to keep it.
    EXPECT_TRUE(relay->Server().HasMatch(kMatch));
    Peer(2).Disconnect();
    EXPECT_FALSE(relay->Server().HasMatch(kMatch));

    // A removed match drops its clients, who see the session end.
    relay = std::make_shared<InProcessRelay>();
    tokens.clear();
    CreateMatch(2);
    JoinAll();
    ASSERT_TRUE(relay->Server().RemoveMatch(kMatch));
    PollAll();
    // Clients hear of the removal through Ready turning false. They get no departure packet, since
    // the session ended for both and neither one left the other.
    EXPECT_EQ(LogOf(1).Ready, (std::vector<bool>{true, false}));
    EXPECT_EQ(LogOf(2).Ready, (std::vector<bool>{true, false}));
    EXPECT_TRUE(LogOf(2).WithOp(803).empty());
    EXPECT_FALSE(relay->Server().HasMatch(kMatch));
}

TEST_F(InProcessRelayTest, ATokenNotTakenInTimeExpiresAndTheOthersHearItsPeerLeft) {
    using namespace std::chrono_literals;
    CreateMatch(3);
    Join(0);
    Join(1);
    // The test passes the time in, so a minute's wait is checked by adding 61 seconds and nothing
    // has to sleep.
    const auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(relay->Server().ExpireUnclaimed(now, 60s), 0u) << "within the wait";
    // One token has expired, that of participant 3. The two that were claimed stay valid however
    // old they are.
    EXPECT_EQ(relay->Server().ExpireUnclaimed(now + 61s, 60s), 1u);
    PollAll();
    for (int peer : {1, 2}) {
        const auto left = LogOf(peer).WithOp(RelayOps::UserDisconnected);
        ASSERT_EQ(left.size(), 1u) << peer;
        EXPECT_EQ(left[0].Data.GetInt(1), 3);
    }
    // Too late: refused, and the match goes on for the two.
    Join(2);
    // The late join leaves the others untouched: the refusal is seen only in the newcomer's log.
    EXPECT_EQ(LogOf(3).Ready, std::vector<bool>{false});
    EXPECT_EQ(relay->Server().ConnectedPeers(kMatch), (std::vector<int>{1, 2}));

    // A match nobody joined goes altogether.
    ASSERT_TRUE(relay->Server().CreateMatch(
        RelayMatchSetup{.MatchId = "unclaimed", .AccessTokens = {GenerateAccessToken(), GenerateAccessToken()}}));
    relay->Server().ExpireUnclaimed(std::chrono::steady_clock::now() + 61s, 60s);
    // Both of its tokens were unclaimed, which leaves nobody to wait for, while the fixture's
    // match survives the same call through its connected peers.
    EXPECT_FALSE(relay->Server().HasMatch("unclaimed"));
    EXPECT_TRUE(relay->Server().HasMatch(kMatch));
}

TEST_F(InProcessRelayTest, ARevokedParticipantIsCutOffAndItsTokenRefused) {
    CreateMatch(2);
    JoinAll();
    // This takes a peer id, so 2 is the participant that Join(1) connects further down.
    ASSERT_TRUE(relay->Server().RevokeParticipant(kMatch, 2));
    PollAll();
    EXPECT_EQ(LogOf(2).Ready, (std::vector<bool>{true, false}));
    const auto left = LogOf(1).WithOp(RelayOps::UserDisconnected);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Data.GetInt(1), 2);
    Join(1);
    // Join has put a fresh log in the slot, so the list holds the refusal alone and not the
    // earlier true and false.
    EXPECT_EQ(LogOf(2).Ready, std::vector<bool>{false});
    EXPECT_FALSE(relay->Server().RevokeParticipant(kMatch, 3));
    // Once the last one leaves, the match ends.
    Peer(1).Disconnect();
    // The revoked participant does not count as someone still expected, or the match would outlast
    // its last player.
    EXPECT_FALSE(relay->Server().HasMatch(kMatch));
}

// Works on a bare server, without a relay or clients. Refused are an empty id, no tokens, an empty
// token, a token listed twice, a time of day of 1.5 and a negative loot count.
TEST(RelayServerSetup, RefusesUnusableMatches) {
    RelayServer server;
    const std::string token = GenerateAccessToken();
    EXPECT_FALSE(server.CreateMatch(RelayMatchSetup{.MatchId = "", .AccessTokens = {token}}));
    EXPECT_FALSE(server.CreateMatch(RelayMatchSetup{.MatchId = "m", .AccessTokens = {}}));
    EXPECT_FALSE(server.CreateMatch(RelayMatchSetup{.MatchId = "m", .AccessTokens = {""}}));
    EXPECT_FALSE(server.CreateMatch(RelayMatchSetup{.MatchId = "m", .AccessTokens = {token, token}}));
    EXPECT_FALSE(server.CreateMatch(RelayMatchSetup{.MatchId = "m", .AccessTokens = {token}, .TimeOfDay = 1.5f}));
    EXPECT_FALSE(server.CreateMatch(RelayMatchSetup{.MatchId = "m", .AccessTokens = {token}, .LootPointCount = -1}));
    // The same id and token were part of the refused attempts above, so success here shows that a
    // refusal reserves neither.
    ASSERT_TRUE(server.CreateMatch(RelayMatchSetup{.MatchId = "m", .AccessTokens = {token}}));
    // The token is new, so the id alone is the reason to refuse; the next case turns that round,
    // with a new id and a token already taken.
    EXPECT_FALSE(server.CreateMatch(RelayMatchSetup{.MatchId = "m", .AccessTokens = {GenerateAccessToken()}}));
    EXPECT_FALSE(server.CreateMatch(RelayMatchSetup{.MatchId = "other", .AccessTokens = {token}}))
        << "a token belongs to one match";
    EXPECT_NE(GenerateAccessToken(), GenerateAccessToken());
}

}  // namespace
}  // namespace backend
