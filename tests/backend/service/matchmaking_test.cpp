/*
 * Checks how searching players are grouped into matches, first on Matchmaker alone with times
 * passed in by hand, then through GameService with a manual clock and a fake relay. In the service
 * tests, connections search, the test moves the clock and calls Update, and the outcome is read
 * from the pushes each connection has received. The relay records opens, closes and revocations,
 * so what players were told can be compared with what the relay was told. Leaving a match by
 * signing out or searching again shows its effects without an Update.
 */
#include <algorithm>
#include <memory>
#include <set>

#include "backend/service/Matchmaker.h"
#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {
namespace {

using Players = std::vector<std::string>;

TEST(ServiceMatchmaker, GroupsWithinTheWaitAndUpToTheSize) {
    // Each rule holds a short code, the fewest and the most players, and the wait in seconds,
    // while Enter and Update take milliseconds. Here 10.0 means a wait that ends 10'000 after
    // entry.
    Matchmaker matchmaker({MatchRule{"QuorvexClassic", 2, 3, 10.0}, MatchRule{"Other", 2, 3, 10.0}});
    matchmaker.Enter({"a"}, "QuorvexClassic", "", 0);
    matchmaker.Enter({"x"}, "Other", "", 0);
    matchmaker.Enter({"b"}, "QuorvexClassic", "", 1000);
    // a and b already meet the minimum of 2, but a entered at 0, so its wait still has 1 ms to
    // run.
    EXPECT_TRUE(matchmaker.Update(9'999).Formed.empty()) << "waits for more until the oldest has waited";
    matchmaker.Enter({"c"}, "QuorvexClassic", "", 2000);
    matchmaker.Enter({"d"}, "QuorvexClassic", "", 2000);
    // Full before the wait ends: formed at once, in order of arrival; the fourth keeps waiting.
    auto full = matchmaker.Update(2000);
    ASSERT_EQ(full.Formed.size(), 1u);
    EXPECT_EQ(full.Formed[0].Players, (Players{"a", "b", "c"}));
    EXPECT_TRUE(matchmaker.IsSearching("d"));
    EXPECT_FALSE(matchmaker.IsSearching("a"));
    // Short codes never mix: x and d are each alone when their waits end.
    auto timedOut = matchmaker.Update(12'000);
    EXPECT_TRUE(timedOut.Formed.empty());
    ASSERT_EQ(timedOut.NotFound.size(), 2u);
    // A set, so the check does not depend on the order in which the groups are reported. d entered
    // at 2000, so its wait ends exactly at 12'000; x has been due since 10'000.
    std::set<std::string> lonely;
    for (const auto& group : timedOut.NotFound) {
        lonely.insert(group.Players.begin(), group.Players.end());
    }
    EXPECT_EQ(lonely, (std::set<std::string>{"x", "d"}));
}

TEST(ServiceMatchmaker, PartiesStayTogetherAndCancelLeaves) {
    Matchmaker matchmaker({MatchRule{"QuorvexClassic", 2, 4, 5.0}});
    matchmaker.Enter({"solo1"}, "QuorvexClassic", "", 0);
    // A party enters as one group. With solo1 it makes 1 + 3 = 4, the maximum, so the match forms
    // at time 0 and leaves solo2 and late waiting.
    matchmaker.Enter({"p1", "p2", "p3"}, "QuorvexClassic", "", 0);
    matchmaker.Enter({"solo2"}, "QuorvexClassic", "", 0);
    matchmaker.Enter({"late"}, "QuorvexClassic", "", 0);
    auto outcome = matchmaker.Update(0);
    ASSERT_EQ(outcome.Formed.size(), 1u);
    EXPECT_EQ(outcome.Formed[0].Players, (Players{"solo1", "p1", "p2", "p3"}));

    // Leave tells whether the player was searching: true the first time, false once the entry is
    // gone or if there never was one.
    EXPECT_TRUE(matchmaker.Leave("solo2"));
    EXPECT_FALSE(matchmaker.Leave("solo2"));
    EXPECT_FALSE(matchmaker.Leave("never-searched"));
    // A second search replaces the first.
    matchmaker.Enter({"late"}, "QuorvexClassic", "team-a", 1000);
    matchmaker.Enter({"other"}, "QuorvexClassic", "team-b", 1000);
    // Both searches began at 1000, so their 5 second waits end at 6000. In one queue the two would
    // meet the minimum and form a match.
    auto later = matchmaker.Update(6000);
    EXPECT_TRUE(later.Formed.empty()) << "group codes keep queues apart";
    // One group each for late and other. Had late's first search from time 0 survived, there would
    // be a third.
    EXPECT_EQ(later.NotFound.size(), 2u);
}

class ServiceMatchmaking : public ::testing::Test {
protected:
    ServiceMatchmaking() { service.SetRelayRegistry(&relay); }
    // Runs after a failed ASSERT too, since that only returns from the test body. The relay is
    // detached while it is still alive.
    ~ServiceMatchmaking() override { service.SetRelayRegistry(nullptr); }

    // The connection refers to the fixture's service. Tests hold it in a local variable, so it is
    // destroyed before the service is.
    std::unique_ptr<RawConnection> Player(const std::string& name) {
        auto player = std::make_unique<RawConnection>(service);
        player->Register(name, "pw-" + name);
        return player;
    }

    // Declaration order matters: service is built last and destroyed first, so the clock and relay
    // it points to outlive it.
    ManualClock clock;
    FakeRelay relay;
    GameService service{TestSettings(&clock)};
};

TEST_F(ServiceMatchmaking, ThreeSearchersBecomeOneMatchWithPeersInOrder) {
    auto a = Player("ann");
    auto b = Player("ben");
    auto c = Player("cid");
    // Raw pointers, because an initializer list copies its elements and a unique_ptr cannot be
    // copied.
    for (auto* player : {a.get(), b.get(), c.get()}) {
        auto answer = player->Matchmaking("QuorvexClassic");
        EXPECT_FALSE(HasErrors(answer)) << answer.dump();
        clock.Now += 1000;
        service.Update();
    }
    EXPECT_TRUE(a->PushesOfType("matchFound").empty()) << "the match waits for more within the wait";
    // Ann searched at 0, Ben at 1000 and Cid at 2000, and the loop left the clock at 3000. Adding
    // 7000 ends Ann's 10 second wait exactly, and the later two join her match although their own
    // waits are still running.
    clock.Now += 7'000;
    service.Update();

    ASSERT_EQ(relay.Opened.size(), 1u);
    const auto& opened = relay.Opened[0];
    ASSERT_EQ(opened.Participants.size(), 3u);
    std::set<std::string> tokens;
    int index = 0;
    for (auto* player : {a.get(), b.get(), c.get()}) {
        SCOPED_TRACE(player->Id);
        auto found = player->PushesOfType("matchFound");
        ASSERT_EQ(found.size(), 1u);
        const auto& message = found[0];
        EXPECT_EQ(message["matchId"], opened.MatchId);
        EXPECT_EQ(message["matchShortCode"], "QuorvexClassic");
        EXPECT_EQ(message["host"], "127.0.0.1");
        EXPECT_EQ(message["port"], 27700);
        ASSERT_EQ(message["participants"].size(), 3u);
        // Everyone sees the same order; the first searcher owns the match as peer 1.
        EXPECT_EQ(message["participants"][0]["id"], a->Id);
        EXPECT_EQ(message["participants"][1]["id"], b->Id);
        EXPECT_EQ(message["participants"][2]["id"], c->Id);
        for (int peer = 0; peer < 3; ++peer) {
            EXPECT_EQ(message["participants"][peer]["peerId"], peer + 1);
        }
        EXPECT_EQ(message["participants"][1]["displayName"], "ben");
        // Each gets its own token, the one the relay was told for that peer.
        EXPECT_EQ(opened.Participants[index].PlayerId, player->Id);
        EXPECT_EQ(opened.Participants[index].PeerId, index + 1);
        EXPECT_EQ(message["accessToken"], opened.Participants[index].AccessToken);
        tokens.insert(message["accessToken"].get<std::string>());
        EXPECT_TRUE(player->PushesOfType("matchNotFound").empty());
        ++index;
    }
    // A set drops duplicates, so three entries mean three different tokens.
    EXPECT_EQ(tokens.size(), 3u);

    // Every result in, the match takes no more; it stays open at the relay while its players
    // watch it, and closes there at the end of its lifetime.
    const json result = {{"kills", 1},       {"usersLeft", 3},      {"lootPickUps", 0},
                         {"gunsPickUps", 0}, {"vehiclePickUps", 0}, {"isWinner", 0}};
    EXPECT_FALSE(HasErrors(a->Event("MatchPostDataRequest", result)));
    EXPECT_FALSE(HasErrors(b->Event("MatchPostDataRequest", result)));
    EXPECT_TRUE(relay.Closed.empty());
    auto tooMany = result;
    tooMany["kills"] = 20;  // 20 units online: at most 19 others
    EXPECT_TRUE(HasErrors(c->Event("MatchPostDataRequest", tooMany)));
    // The refused result did not use up Cid's one report, so a corrected one is still accepted.
    EXPECT_FALSE(HasErrors(c->Event("MatchPostDataRequest", result)));
    EXPECT_TRUE(HasErrors(a->Event("MatchPostDataRequest", result))) << "a second result is refused";
    service.Update();
    EXPECT_TRUE(relay.Closed.empty()) << "the players may still be watching";
    // The clock has not moved since the match formed, so this brings its age to exactly one hour.
    clock.Now += 3'600'000;
    service.Update();
    EXPECT_EQ(relay.Closed, (std::vector<std::string>{opened.MatchId}));
}

TEST_F(ServiceMatchmaking, ALoneSearcherIsNotFoundAfterTheWait) {
    auto a = Player("ann");
    a->Matchmaking("QuorvexClassic");
    clock.Now += 9'999;
    service.Update();
    EXPECT_TRUE(a->PushesOfType("matchNotFound").empty());
    // The wait includes its last millisecond: nothing at 9'999, the answer at 10'000.
    clock.Now += 1;
    service.Update();
    auto notFound = a->PushesOfType("matchNotFound");
    ASSERT_EQ(notFound.size(), 1u);
    EXPECT_EQ(notFound[0]["matchShortCode"], "QuorvexClassic");
    EXPECT_TRUE(relay.Opened.empty());
    clock.Now += 60'000;
    service.Update();
    // Pushes pile up on the connection and reading does not remove them, so a count still at 1
    // shows that no second one came.
    EXPECT_EQ(a->PushesOfType("matchNotFound").size(), 1u) << "told once";
}

TEST_F(ServiceMatchmaking, CancelRemovesThePlayer) {
    auto a = Player("ann");
    auto b = Player("ben");
    a->Matchmaking("QuorvexClassic");
    b->Matchmaking("QuorvexClassic");
    // The second argument turns the request into a cancel.
    auto cancel = b->Matchmaking("QuorvexClassic", true);
    EXPECT_FALSE(HasErrors(cancel));
    EXPECT_FALSE(HasErrors(b->Matchmaking("QuorvexClassic", true))) << "cancelling twice is harmless";
    clock.Now += 10'000;
    service.Update();
    EXPECT_TRUE(b->Pushes.empty());
    // Had Ben stayed queued, the two would have met the minimum and the relay would have been
    // asked for a match.
    EXPECT_EQ(a->PushesOfType("matchNotFound").size(), 1u);
    EXPECT_TRUE(relay.Opened.empty());

    EXPECT_TRUE(HasErrors(a->Matchmaking("NoSuchMatch")));
    RawConnection signedOut(service);
    EXPECT_EQ(signedOut.Matchmaking("QuorvexClassic")["errors"]["session"], "not signed in");
}

TEST_F(ServiceMatchmaking, WithoutARelayTheGroupIsNotFound) {
    relay.Refuse = true;
    auto a = Player("ann");
    auto b = Player("ben");
    a->Matchmaking("QuorvexClassic");
    b->Matchmaking("QuorvexClassic");
    clock.Now += 10'000;
    service.Update();
    // The fake relay records the request even when it refuses, so this counts attempts, not open
    // matches.
    EXPECT_EQ(relay.Opened.size(), 1u);
    EXPECT_EQ(a->PushesOfType("matchNotFound").size(), 1u);
    EXPECT_EQ(b->PushesOfType("matchNotFound").size(), 1u);
    EXPECT_TRUE(a->PushesOfType("matchFound").empty());
}

TEST_F(ServiceMatchmaking, OthersHearWhenAParticipantLeaves) {
    auto a = Player("ann");
    auto b = Player("ben");
    auto c = Player("cid");
    for (auto* player : {a.get(), b.get(), c.get()}) {
        player->Matchmaking("QuorvexClassic");
    }
    clock.Now += 10'000;
    service.Update();
    ASSERT_EQ(a->PushesOfType("matchFound").size(), 1u);
    // Copied before the close, so the comparison below does not rely on what the connection keeps
    // afterwards.
    const auto bId = b->Id;
    b->Close();
    for (auto* player : {a.get(), c.get()}) {
        auto updated = player->PushesOfType("matchUpdated");
        ASSERT_EQ(updated.size(), 1u);
        ASSERT_EQ(updated[0]["participants"].size(), 2u);
        // Peer ids are not renumbered when someone leaves: Ben was peer 2, so 1 and 3 remain, now
        // at positions 0 and 1.
        EXPECT_EQ(updated[0]["participants"][0]["peerId"], 1);
        EXPECT_EQ(updated[0]["participants"][1]["peerId"], 3);
        EXPECT_NE(updated[0]["participants"][1]["id"], bId);
    }
}

TEST_F(ServiceMatchmaking, ATeamSearchesTogether) {
    auto a = Player("ann");
    auto b = Player("ben");
    auto stranger = Player("sam");
    // Friendship takes both steps: Ann asks with isInRequest 0 and Ben answers with 1. Sam has no
    // such exchange with her, which is why a team with him is refused below.
    a->Event("FriendAdd", {{"friendGameSparksId", b->Id}, {"isInRequest", 0}});
    b->Event("FriendAdd", {{"friendGameSparksId", a->Id}, {"isInRequest", 1}});
    // Lists the other members only; the sender is added by the service and comes first among the
    // participants.
    const json team = {
        {"partyMembers", {b->Id}}, {"matchShortCode", "QuorvexClassic"}, {"matchGroupCode", ""}, {"skill", 0}};
    auto refused = a->Event(
        "TeamMatch",
        {{"partyMembers", {stranger->Id}}, {"matchShortCode", "QuorvexClassic"}, {"matchGroupCode", ""}, {"skill", 0}});
    EXPECT_TRUE(refused["errors"].contains("partyMembers"));
    ASSERT_FALSE(HasErrors(a->Event("TeamMatch", team)));
    clock.Now += 10'000;
    service.Update();
    // Ben never searched himself. Ann's request queued them both, and two players are enough once
    // the wait ends.
    auto found = b->PushesOfType("matchFound");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["participants"][0]["id"], a->Id);
    EXPECT_EQ(found[0]["participants"][1]["id"], b->Id);
    EXPECT_TRUE(stranger->PushesOfType("matchFound").empty());
}

TEST_F(ServiceMatchmaking, ASearchAgainLeavesTheEarlierMatchForGood) {
    auto a = Player("ann");
    auto b = Player("ben");
    a->Matchmaking("QuorvexClassic");
    b->Matchmaking("QuorvexClassic");
    clock.Now += 10'000;
    service.Update();
    ASSERT_EQ(relay.Opened.size(), 1u);
    const auto first = relay.Opened[0].MatchId;

    // Ann searches again: her token is revoked and Ben hears she is gone; the match lives on
    // for him.
    a->Matchmaking("QuorvexClassic");
    // The pair is the match id and the peer id; Ann searched first, so she is peer 1.
    EXPECT_EQ(relay.Revoked, (std::vector<std::pair<std::string, int>>{{first, 1}}));
    auto updated = b->PushesOfType("matchUpdated");
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0]["participants"].size(), 1u);
    EXPECT_TRUE(relay.Closed.empty());
    const json result = {{"kills", 0},       {"usersLeft", 2},      {"lootPickUps", 0},
                         {"gunsPickUps", 0}, {"vehiclePickUps", 0}, {"isWinner", 0}};
    // Leaving also ends the right to report: her new search has no match yet, and the old one no
    // longer counts as hers.
    EXPECT_EQ(a->Event("MatchPostDataRequest", result)["errors"]["match"], "no match to report");
    // Ben too: nobody is left in it, so it ends at the relay at once.
    b->Matchmaking("QuorvexClassic");
    EXPECT_EQ(relay.Closed, std::vector<std::string>{first});
}

TEST_F(ServiceMatchmaking, AMatchEveryoneSignedOutOfEnds) {
    auto a = Player("ann");
    auto b = Player("ben");
    a->Matchmaking("QuorvexClassic");
    b->Matchmaking("QuorvexClassic");
    clock.Now += 10'000;
    service.Update();
    ASSERT_EQ(relay.Opened.size(), 1u);
    a->Close();
    EXPECT_TRUE(relay.Closed.empty()) << "Ben is still in it";
    b->Close();
    // The last sign-out closes the match directly, with neither an Update nor the end of its
    // lifetime.
    EXPECT_EQ(relay.Closed, std::vector<std::string>{relay.Opened[0].MatchId});
}

TEST_F(ServiceMatchmaking, PlayersSearchingInALoopHoldOneMatchEach) {
    std::vector<std::unique_ptr<RawConnection>> loopers;
    for (int i = 0; i < 8; ++i) {
        loopers.push_back(Player("looper" + std::to_string(i)));
    }
    std::size_t mostOpen = 0;
    for (int round = 0; round < 500; ++round) {
        for (auto& looper : loopers) {
            looper->Matchmaking("QuorvexClassic");
        }
        clock.Now += 100;
        service.Update();
        // Sampled after every looper has searched again, which empties the previous round's
        // matches, so what is open here was formed by this round's Update.
        mostOpen = std::max(mostOpen, relay.OpenCount());
    }
    // Keeps the next check meaningful: with no matches formed, the bound would hold trivially.
    EXPECT_GT(relay.Opened.size(), 100u) << "the loop forms matches";
    // A match needs at least two players, so 8 accounts with one match each can fill at most 8 / 2
    // = 4.
    EXPECT_LE(mostOpen, loopers.size() / 2) << "an account held more than one live match";

    // A normal pair searching meanwhile is matched, each with a token of its own.
    auto n1 = Player("norma");
    auto n2 = Player("nils");
    n1->Matchmaking("QuorvexClassic");
    n2->Matchmaking("QuorvexClassic");
    for (auto& looper : loopers) {
        looper->Matchmaking("QuorvexClassic");
    }
    clock.Now += 10'000;
    service.Update();
    for (auto* normal : {n1.get(), n2.get()}) {
        auto found = normal->PushesOfType("matchFound");
        ASSERT_EQ(found.size(), 1u) << normal->Id;
        // A missing token falls back to the empty string, so it fails here just as an empty one
        // does.
        EXPECT_FALSE(found[0].value("accessToken", "").empty());
    }
}

TEST_F(ServiceMatchmaking, PastTheBoundOnLiveMatchesANewOneIsNotFound) {
    auto settings = TestSettings(&clock);
    settings.MaxLiveMatches = 1;
    // A second service on the fixture's clock and relay, since the bound has to be in the settings
    // at construction. It is declared before players, so the connections are destroyed first.
    GameService bounded(settings);
    bounded.SetRelayRegistry(&relay);
    std::vector<std::unique_ptr<RawConnection>> players;
    for (const auto* name : {"ann", "ben", "cid", "dan"}) {
        players.push_back(std::make_unique<RawConnection>(bounded));
        players.back()->Register(name, "pw");
    }
    players[0]->Matchmaking("QuorvexClassic");
    players[1]->Matchmaking("QuorvexClassic");
    clock.Now += 10'000;
    bounded.Update();
    players[2]->Matchmaking("QuorvexClassic");
    players[3]->Matchmaking("QuorvexClassic");
    clock.Now += 10'000;
    bounded.Update();
    // Refused requests are recorded too, so a count of 1 shows the relay was not even asked for a
    // second match.
    EXPECT_EQ(relay.Opened.size(), 1u);
    EXPECT_EQ(players[2]->PushesOfType("matchNotFound").size(), 1u);
    EXPECT_EQ(players[3]->PushesOfType("matchNotFound").size(), 1u);
    // Once the first ends, matches form again.
    players[0]->Close();
    players[1]->Close();
    // Being told matchNotFound ended their first search, so both must search again and wait the
    // full 10 seconds.
    players[2]->Matchmaking("QuorvexClassic");
    players[3]->Matchmaking("QuorvexClassic");
    clock.Now += 10'000;
    bounded.Update();
    EXPECT_EQ(players[2]->PushesOfType("matchFound").size(), 1u);
    // The fixture's destructor detaches only its own service, so this one is detached here. The
    // test uses EXPECT throughout, as a failed ASSERT would return before this line.
    bounded.SetRelayRegistry(nullptr);
}

}  // namespace
}  // namespace backend::testing
