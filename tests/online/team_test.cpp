// Team invitations between two signed-in clients of the backend in this process.
#include <algorithm>

#include "online/TeamCreateLogic.h"
#include "tests/online/OnlineFixture.h"

using namespace onlinetest;

namespace {

// Signs in two players, alice and bob, against one backend. Both clients raise events on the same
// Events(), so a subscriber sees what happens on either side and has to tell them apart by order.
class TeamTest : public OnlineTest {
protected:
    void SetUp() override {
        // Set before either sign-in, so server time follows this clock from the start. The expiry
        // tests count 60 frames as one second.
        InProcessBackend::Settings().ClockMs = [clock = SteppedClock()] { return static_cast<std::int64_t>(clock()); };
        alice = SignIn("alice");
        bob = SignIn("bob");
        // Both clocks have had an answer.
        ASSERT_TRUE(RunUntil([&] { return alice->ServerClockMillisecond() > 0 && bob->ServerClockMillisecond() > 0; }));
    }

    // Stores the account that Account() reads later. GoogleId is filled too, so the first test can
    // show that it does not reach the other player.
    GameSparksManager* SignIn(const std::string& name) {
        GameSparksManager* hub = SignInWithOwnCache(name);
        AccountInfo own;
        own.GameSparksId = hub->GameSparksId();
        own.GoogleId = "platform-id-of-" + name;
        own.DisplayName = name;
        hub->FullAccountData->SetAccountInfo(own);
        return hub;
    }

    // Returns a copy. The hub must have gone through SignIn first, which stores the account
    // dereferenced here.
    AccountInfo Account(GameSparksManager* hub) { return *hub->FullAccountData->AccountInfo(); }

    GameSparksManager* alice = nullptr;
    GameSparksManager* bob = nullptr;
};

TEST_F(TeamTest, InvitationIsSentAcceptedAndAnsweredToItsSender) {
    int outgoingEvents = 0;
    int incomingEvents = 0;
    std::vector<TeamCreateResponse> created;
    Events().OnTeamOutgoingRequestsUpdated.Subscribe([&](const std::vector<TeamCreateRequest>&) { ++outgoingEvents; });
    Events().OnTeamIncommingRequestsUpdated.Subscribe([&](const std::vector<TeamCreateRequest>&) { ++incomingEvents; });
    Events().OnTeamCreated.Subscribe([&](const TeamCreateResponse& r) { created.push_back(r); });

    alice->TeamCreateLogic.CreateRequest(Account(bob));
    // The sender lists the invitation and raises the event within the call, before any frame runs.
    ASSERT_EQ(alice->TeamCreateLogic.OutRequests.size(), 1u);
    EXPECT_EQ(outgoingEvents, 1);
    ASSERT_TRUE(RunUntil([&] { return !bob->TeamCreateLogic.InRequests.empty(); }, 10));
    // A copy, so the argument to AcceptRequest below does not live in the list which that call
    // empties.
    const TeamCreateRequest received = bob->TeamCreateLogic.InRequests.front();
    EXPECT_EQ(received.Sender.GameSparksId, alice->GameSparksId());
    EXPECT_EQ(received.Target.GameSparksId, bob->GameSparksId());
    EXPECT_EQ(received.Sender.DisplayName, "alice");
    EXPECT_TRUE(received.Sender.GoogleId.empty()) << "other players get the backend id, not the platform's";
    EXPECT_EQ(incomingEvents, 1);
    // An invitation lives ten seconds and the time left is in whole seconds, so a fraction spent
    // on the way already gives 9.
    const int left = received.PacketTimeLeftSeconds(*bob);
    EXPECT_GE(left, 9);
    EXPECT_LE(left, 10);

    bob->TeamCreateLogic.AcceptRequest(received);
    EXPECT_TRUE(bob->TeamCreateLogic.InRequests.empty());
    // The first event is bob's own, raised inside AcceptRequest. The second comes when the answer
    // reaches alice and clears her outgoing list. Sender stays the one who invited, not the one
    // who answered.
    ASSERT_EQ(created.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return created.size() == 2; }, 10));
    EXPECT_TRUE(alice->TeamCreateLogic.OutRequests.empty());
    EXPECT_EQ(created[1].Sender.GameSparksId, alice->GameSparksId());
    EXPECT_EQ(created[1].Target.GameSparksId, bob->GameSparksId());
}

TEST_F(TeamTest, InvitationsExpireOnBothSidesAfterTenSeconds) {
    alice->TeamCreateLogic.CreateRequest(Account(bob));
    ASSERT_TRUE(RunUntil([&] { return !bob->TeamCreateLogic.InRequests.empty(); }, 10));
    // 480 frames are 8 s, short of the ten; the 180 below make it 11 s. The margins absorb the
    // frames spent on delivery.
    Frames(8 * 60);
    EXPECT_EQ(alice->TeamCreateLogic.OutRequests.size(), 1u);
    EXPECT_EQ(bob->TeamCreateLogic.InRequests.size(), 1u);
    Frames(3 * 60);
    EXPECT_TRUE(alice->TeamCreateLogic.OutRequests.empty());
    EXPECT_TRUE(bob->TeamCreateLogic.InRequests.empty());
    // An answer to an expired invitation forms no team.
    int created = 0;
    Events().OnTeamCreated.Subscribe([&](const TeamCreateResponse&) { ++created; });
    // Sent directly, because AcceptRequest would raise OnTeamCreated on bob's side at once and
    // spoil the count. Alice has no matching outgoing request left when this arrives.
    bob->SendDataToPlayer(alice->GameSparksId(), TeamCreateResponse::ExtCode,
                          TeamCreateResponse{Account(alice), Account(bob)});
    Frames(5);
    EXPECT_EQ(created, 0);
}

// Accepting an entry of the list itself, as a list screen would, answers that entry's sender.
TEST_F(TeamTest, AcceptingAnEntryOfTheListAnswersItsOwnSender) {
    GameSparksManager* carol = SignIn("carol");
    ASSERT_TRUE(RunUntil([&] { return carol->ServerClockMillisecond() > 0; }));
    alice->TeamCreateLogic.CreateRequest(Account(bob));
    // Alice's invitation has to arrive before carol sends hers, because the accept below relies on
    // alice's being at the front.
    ASSERT_TRUE(RunUntil([&] { return bob->TeamCreateLogic.InRequests.size() == 1; }, 10));
    carol->TeamCreateLogic.CreateRequest(Account(bob));
    ASSERT_TRUE(RunUntil([&] { return bob->TeamCreateLogic.InRequests.size() == 2; }, 10));
    std::vector<TeamCreateResponse> created;
    Events().OnTeamCreated.Subscribe([&](const TeamCreateResponse& r) { created.push_back(r); });

    // The argument is an element of the list that this call shortens. After the removal carol's
    // invitation is at the front, so reading the sender from that place then would answer carol.
    bob->TeamCreateLogic.AcceptRequest(bob->TeamCreateLogic.InRequests.front());
    ASSERT_EQ(bob->TeamCreateLogic.InRequests.size(), 1u);
    EXPECT_EQ(bob->TeamCreateLogic.InRequests.front().Sender.GameSparksId, carol->GameSparksId());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].Sender.GameSparksId, alice->GameSparksId());
    ASSERT_TRUE(RunUntil([&] { return alice->TeamCreateLogic.OutRequests.empty(); }, 10)) << "alice is answered";
    EXPECT_EQ(carol->TeamCreateLogic.OutRequests.size(), 1u) << "carol is not";
}

// Each invitation expires on its own: the one answered early takes no other with it.
TEST_F(TeamTest, AnAcceptedInvitationsExpiryLeavesTheOthersOutstanding) {
    GameSparksManager* carol = SignIn("carol");
    ASSERT_TRUE(RunUntil([&] { return carol->ServerClockMillisecond() > 0; }));
    alice->TeamCreateLogic.CreateRequest(Account(bob));
    ASSERT_TRUE(RunUntil([&] { return bob->TeamCreateLogic.InRequests.size() == 1; }, 10));
    bob->TeamCreateLogic.AcceptRequest(bob->TeamCreateLogic.InRequests.front());
    ASSERT_TRUE(RunUntil([&] { return alice->TeamCreateLogic.OutRequests.empty(); }, 10));
    // When the second invitation goes out, the first would still have about 5 s to run. After 7 s
    // more the first is some 12 s old and the second 7 s; the last 4 s take the second to 11 s.
    Frames(5 * 60);
    alice->TeamCreateLogic.CreateRequest(Account(carol));
    // Past the first invitation's ten seconds, short of the second's.
    Frames(7 * 60);
    ASSERT_EQ(alice->TeamCreateLogic.OutRequests.size(), 1u) << "carol's invitation is still out";
    EXPECT_EQ(alice->TeamCreateLogic.OutRequests.front().Target.GameSparksId, carol->GameSparksId());
    Frames(4 * 60);
    EXPECT_TRUE(alice->TeamCreateLogic.OutRequests.empty());
}

TEST_F(TeamTest, ReceivedInvitationNamesTheSenderTheBackendStamped) {
    // Goes out without CreateRequest, so the payload carries the false sender id. Bob must still
    // see the id of the client that really sent it.
    TeamCreateRequest forged(Account(alice), Account(bob), *alice);
    forged.Sender.GameSparksId = "someone-else";
    alice->SendDataToPlayer(bob->GameSparksId(), TeamCreateRequest::ExtCode, forged);
    ASSERT_TRUE(RunUntil([&] { return !bob->TeamCreateLogic.InRequests.empty(); }, 10));
    EXPECT_EQ(bob->TeamCreateLogic.InRequests.front().Sender.GameSparksId, alice->GameSparksId());
}

TEST_F(TeamTest, TimeLeftIsTheWholeDifferenceAndShortInvitationsAreDropped) {
    struct Case {
        // The 70 s case shows that minutes count: the seconds part of 1 min 10 s alone would give
        // 10. An invitation needs at least 2 s left to be kept; 1 s is already too short.
        int secondsAhead;
        bool kept;
    } cases[] = {{70, true}, {10, true}, {2, true}, {1, false}, {0, false}, {-3, false}, {-59, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAhead);
        TeamCreateRequest request;
        request.Sender.GameSparksId = "s" + std::to_string(c.secondsAhead);
        request.PacketDeadTime = bob->ServerClock() + std::chrono::seconds(c.secondsAhead);
        EXPECT_EQ(request.PacketTimeLeftSeconds(*bob), c.secondsAhead);
        // Taken anew for each case, since kept requests stay listed: the 70, 10 and 2 s cases
        // bring the list to 3.
        const std::size_t before = bob->TeamCreateLogic.InRequests.size();
        bob->TeamCreateLogic.OnGetRequest(request);
        EXPECT_EQ(bob->TeamCreateLogic.InRequests.size(), before + (c.kept ? 1 : 0));
    }
}

TEST(TeamWire, RequestTravelsAsSenderTargetAndAnIsoDeadTime) {
    TeamCreateRequest request;
    request.Sender.GameSparksId = "a";
    request.Target.GameSparksId = "b";
    request.PacketDeadTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'798'405'445'250LL));
    const Json j = request;
    EXPECT_EQ(j.size(), 3u);
    EXPECT_EQ(j["PacketDeadTime"], "2026-12-27T21:04:05.250Z");
    EXPECT_EQ(j["Sender"]["gameSparksId"], "a");
    const TeamCreateRequest back = j.get<TeamCreateRequest>();
    EXPECT_EQ(back.PacketDeadTime, request.PacketDeadTime);
    EXPECT_EQ(back.Target.GameSparksId, "b");
    // 23:04:05 at two hours ahead of UTC is 21:04:05Z, the same instant.
    EXPECT_EQ(ParseIsoTime("2026-12-27T23:04:05.250+02:00"), request.PacketDeadTime);
    EXPECT_THROW(ParseIsoTime("yesterday"), std::invalid_argument);
}

}  // namespace
