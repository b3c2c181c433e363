/*
 * Runs several clients against the in-process relay and checks how they agree on the start of a
 * match, whose messages they accept and who owns the bots when a peer leaves. Connect must come
 * first, then Load or LoadAll, since the match scene pointers are filled by loading. Records and
 * ownership changes reach the other clients only through Step, which advances each client's engine
 * in turn. Peer ids start at 1 while the clients are indexed from 0, so clients[1] is peer 2.
 */
#include <algorithm>

#include "OnlineFixture.h"
#include "match/NetworkEventManagerEvents.h"

namespace matchtest {
namespace {

// Collects the text of log messages from Attach on. Has looks for a whole message, not for a part
// of one.
struct Logged {
    std::vector<std::string> lines;
    void Attach() {
        engine::Log::MessageReceived().Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
    }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

TEST_F(OnlineMatch, WithTheServersAnswerTheCountDownFollowsTheFirstSuccessfulCheck) {
    Logged log;
    log.Attach();
    Connect(2, true);
    LoadAll();
    std::vector<double> startedAt(clients.size(), -1.0);
    // The engines have already run for some frames inside Connect, so times are measured from the
    // first frame after loading and not from zero. One value serves all clients because Step
    // advances each of them by the same amount.
    const double firstFrame = Realtime(clients[0]) + kDt;
    // The start is expected at about 7 s, one second until the second check plus six of
    // count-down; nine seconds leave room for a late start to be recorded and reported.
    for (int i = 0; i < static_cast<int>(9.0f / kDt); ++i) {
        Step();
        for (std::size_t c = 0; c < clients.size(); ++c)
            if (startedAt[c] < 0.0 && clients[c].scene.session->GameStarted) startedAt[c] = Realtime(clients[c]);
    }
    for (std::size_t c = 0; c < clients.size(); ++c) {
        EXPECT_TRUE(clients[c].manager->AllPlayersIsLoaded);
        // The first check runs before the answer can be in; the one a second later sees it.
        EXPECT_NEAR(startedAt[c] - firstFrame, 1.0 + 6.0, kDt * 1.5) << "client " << c;
        EXPECT_FALSE(clients[c].scene.prepare->WaitingForPlayers->gameObject().activeSelf());
    }
    EXPECT_TRUE(log.Has("ImReady: Send"));
    EXPECT_TRUE(log.Has("ImReady: Get"));
}

// The relay server gives no answer and only the first client loads. The checks run at 0, 1, 2 and
// so on up to 19 s, which makes twenty, and the count-down then starts without the other players.
TEST_F(OnlineMatch, WithoutAnAnswerTwentyChecksRunOutAndTheMatchStartsTwentyFiveSecondsIn) {
    Connect(2, false);
    Client& c = clients[0];
    Load(c);
    const double firstFrame = Realtime(c) + kDt;
    Step();
    EXPECT_EQ(c.scene.prepare->WaitingForPlayers->text(), "Waitning for players... 20");
    double startedAt = -1.0;
    for (int i = 0; i < static_cast<int>(27.0f / kDt) && startedAt < 0.0; ++i) {
        Step();
        if (c.scene.session->GameStarted) startedAt = Realtime(c);
        // Half a second before the last check the client must still be waiting. A count-down that
        // began too early would show its label within this span.
        if (Realtime(c) - firstFrame < 18.5) {
            ASSERT_FALSE(c.scene.prepare->ReadyForBattle->gameObject().activeSelf());
        }
    }
    EXPECT_FALSE(c.manager->AllPlayersIsLoaded);
    EXPECT_NEAR(startedAt - firstFrame, 19.0 + 6.0, kDt * 1.5) << "last check at 19 s, then 6 s of count-down";
}

TEST_F(OnlineMatch, EveryManagerHasTheMatchOperationsAndOnlyTheRelayServerIsHeard) {
    Connect(2, false);
    LoadAll();
    for (auto& c : clients) {
        // An operation has to be both registered with the parser and excluded from the ids that
        // are drawn; otherwise an object's id could coincide with a match operation.
        for (int op : {150, 151, 152, 153}) {
            EXPECT_TRUE(c.manager->RtParser().Contains(op)) << op;
            const auto& ignore = c.manager->IgnoreInts();
            EXPECT_NE(std::find(ignore.begin(), ignore.end(), op), ignore.end()) << op << " is never drawn as an id";
        }
    }
    // Client 2 sends "all loaded" and a time of day to client 1 itself: refused.
    std::vector<float> timeOfDay(2, -1.0f);
    for (int i = 0; i < 2; ++i)
        clients[i].In([&, i] {
            // Set inside In, so that Current() gives this client's own hooks. Each client then
            // writes to its own slot, and a slot that still holds -1 was never called.
            MatchHooks::Current().InitializeTimeOfDay = [&timeOfDay, i](float t) { timeOfDay[i] = t; };
            return 0;
        });
    clients[1].In([&] {
        backend::RelayRecord r;
        r.SetFloat(1, 0.75f);
        clients[1].manager->SendRecord(150, r, {1});
        clients[1].manager->SendRecord(152, r, {1});
        return 0;
    });
    Step(3);
    EXPECT_FALSE(clients[0].manager->AllPlayersIsLoaded);
    EXPECT_EQ(timeOfDay[0], -1.0f);

    backend::RelayRecord r;
    r.SetFloat(1, 0.25f);
    // Peer 1 gets a time of day and the "all loaded" message, peer 2 only an empty time of day.
    // The second client therefore reads 0 and stays not loaded, which also shows that messages
    // reach only the peers they are addressed to.
    relay->Server().SendFromServer("match", 152, r, {1});
    relay->Server().SendFromServer("match", 152, backend::RelayRecord{}, {2});
    relay->Server().SendFromServer("match", 150, backend::RelayRecord{}, {1});
    Step(3);
    EXPECT_TRUE(clients[0].manager->AllPlayersIsLoaded);
    EXPECT_FALSE(clients[1].manager->AllPlayersIsLoaded);
    EXPECT_EQ(timeOfDay, (std::vector<float>{0.25f, 0.0f})) << "a missing slot reads 0";

    // A manager made after a return to the login scene has them too.
    clients[1].In([&] {
        engine::Object::Destroy(&clients[1].manager->gameObject());
        return 0;
    });
    Step();
    clients[1].In([&] {
        auto* manager = engine::GameObject::Create("GameSparksManager")->AddComponent<NetworkManager>();
        EXPECT_TRUE(manager->RtParser().Contains(150));
        EXPECT_TRUE(manager->RtParser().Contains(153));
        // TearDown disconnects through this pointer when it is set. The manager it pointed to was
        // destroyed above, so it has to be cleared here.
        clients[1].manager = nullptr;
        return 0;
    });
}

// Peer 1 owns the bots at first. When it leaves, peer 2 must hold them as its own, and peer 3 must
// see them as remote objects that belong to peer 2.
TEST_F(OnlineMatch, WhenTheMatchOwnerLeavesTheNextPeerTakesTheBotsAndTheOthersNameItTheirOwner) {
    Connect(3, true);
    LoadAll();
    Step();
    UnitBase* first = SpawnBot(clients[0], engine::Vector3(5, 0, 0));
    UnitBase* second = SpawnBot(clients[0], engine::Vector3(-5, 0, 0));
    ASSERT_TRUE(first && second);
    Step(3);
    // Both bots must have arrived on the other clients before the owner leaves, or there would be
    // nothing to take over.
    for (int c = 1; c < 3; ++c) ASSERT_EQ(clients[c].scene.registry->BotUnits.size(), 2u) << "client " << c;

    clients[0].In([&] {
        clients[0].manager->NetworkStream()->Client().Disconnect();
        return 0;
    });
    Step(3);

    // Starts from the parent of each bot's unit, because the unit sits below the root of the
    // instantiated object and other network components are found beside it. It runs inside In, so
    // the lookup uses that client's engine.
    auto components = [](Client& c) {
        std::vector<NetworkBehaviour*> all;
        c.In([&] {
            for (const auto& bot : c.scene.registry->BotUnits)
                for (NetworkBehaviour* b :
                     bot->transform().parent()->gameObject().GetComponentsInChildren<NetworkBehaviour>(true))
                    all.push_back(b);
            return 0;
        });
        return all;
    };
    EXPECT_TRUE(clients[1].manager->IsMatchOwner());
    const auto taken = components(clients[1]);
    // Four components on each of two bots make eight. The lower bound also keeps the loop below
    // from passing on an empty list.
    ASSERT_GE(taken.size(), 8u) << "unit, health, slot and synchronisation of two bots";
    for (NetworkBehaviour* b : taken) {
        EXPECT_TRUE(b->IsMine()) << b->TypeName();
        ASSERT_TRUE(b->NetworkOwner());
        EXPECT_EQ(b->NetworkOwner()->PeerId(), 2);
    }
    EXPECT_FALSE(clients[2].manager->IsMatchOwner());
    for (NetworkBehaviour* b : components(clients[2])) {
        EXPECT_EQ(b->OwnerType(), NetworkBehaviour::NetworkOwnerType::Remote) << b->TypeName();
        ASSERT_TRUE(b->NetworkOwner());
        EXPECT_EQ(b->NetworkOwner()->PeerId(), 2);
    }
    // A peer id no participant has clears the owner.
    clients[2].In([&] {
        // The participants have the ids 1 to 3, so 9 matches none of them. The bots must end up
        // without an owner and not keep peer 2.
        engine::FindObjectOfType<NetworkEventManagerEvents>(true)->OnRootMigrate(9);
        return 0;
    });
    for (NetworkBehaviour* b : components(clients[2])) EXPECT_FALSE(b->NetworkOwner());
}

TEST_F(OnlineMatch, TheMainMenuDropsTheRelaySessionOtherScenesLeaveIt) {
    Connect(1, true);
    Client& c = clients[0];
    Load(c);
    Step();
    // The stream must survive both scenes before the menu is tried, so its loss afterwards is tied
    // to the menu and not to scene loading as such.
    for (const char* scene : {"Login", "MainLevelMap"}) {
        c.In([&] {
            c.engine->LoadScene(scene);
            return 0;
        });
        Step();
        EXPECT_TRUE(c.manager->NetworkStream()) << scene;
    }
    c.In([&] {
        c.engine->LoadScene("MainMenu");
        return 0;
    });
    Step();
    EXPECT_FALSE(c.manager->NetworkStream()) << "the relay session goes with the return to the menu";
}

}  // namespace
}  // namespace matchtest
