// The main menu's match search and friend screens against the backend in this process: search,
// cancel, a match found through the relay, none found, friends added by name and tag, and a
// second client's friend request shown and accepted.
#include "backend/bridge/RelayRegistryBridge.h"
#include "backend/relay/InProcessRelay.h"
#include "backend/service/BackendClient.h"
#include "backend/service/ServiceLink.h"
#include "engine/ui/RichTextMarkup.h"
#include "match/LoadingManager.h"
#include "network/NetworkManager.h"
#include "network/NetworkStream.h"
#include "online/GameSparksRequests.h"
#include "tests/online/OnlineFixture.h"
#include "tests/support/SceneObjects.h"
#include "ui/social/FriendsTab.h"
#include "ui/social/Notifications.h"
#include "ui/social/SocialCanvases.h"

using namespace onlinetest;
using GameSparks::NetworkFramework::NetworkStream;
using GameSparks::NetworkFramework::Managers::NetworkManager;

namespace {

// Plays the menu's match search and friend screens against a backend in this process, with just
// the widgets they need built by hand. A press goes from the button through the newest signed-in
// hub to the backend, and RunUntil steps frames until the effect shows. The battle scene is
// replaced by a build that counts in battleBuilds, reset for each test, so the count tells whether
// a match was started. Match rules are set before the first sign-in, and the relay is attached
// after it. The friend tests add a second signed-in player on top of the same set-up.
int battleBuilds = 0;

using testsupport::Child;

class SocialOnlineTest : public OnlineTest {
protected:
    void SetUp() override {
        // One stepped clock is kept in the lambda and serves the whole backend, so search waits
        // pass with the frames and not with wall time. It is set before any backend is acquired.
        InProcessBackend::Settings().ClockMs = [clock = SteppedClock()] { return static_cast<std::int64_t>(clock()); };
        battleBuilds = 0;
        engine::Engine::RegisterScene(LoadingManager::BattleScene, [] { ++battleBuilds; });
        engine::GameObject* loader = engine::GameObject::Create("LoadingManager");
        loader->AddComponent<LoadingManager>();
        // Has to survive scene loads, since the tests go from the menu into the battle scene.
        engine::Object::DontDestroyOnLoad(loader);
    }
    // The service holds a plain pointer to the bridge, so it must let go before the members are
    // destroyed. backendHeld is null in tests that did not call UseRelay.
    void TearDown() override {
        if (backendHeld) backendHeld->Service().SetRelayRegistry(nullptr);
        NetworkStream::SetInProcessRelay(nullptr);
    }

    // Replaces the whole rule list, so one mode is left. Rule(2, 8, 2.0) means two to eight
    // players and a wait of two seconds.
    void Rule(int minPlayers, int maxPlayers, double waitSeconds) {
        InProcessBackend::Settings().MatchRules = {
            backend::MatchRule{"QuorvexClassic", minPlayers, maxPlayers, waitSeconds}};
    }
    // Matches the service forms get a relay match in this process.
    void UseRelay() {
        // Builds from the inside out: the relay first, then the streams' side of it, then the
        // bridge over its server, and last the service that is to use the bridge.
        relay = std::make_shared<backend::InProcessRelay>();
        NetworkStream::SetInProcessRelay(relay);
        bridge = std::make_unique<backend::RelayRegistryBridge>(relay->Server(), "in-process", 1);
        // Kept as a member so that TearDown reaches the same service to detach the bridge.
        backendHeld = InProcessBackend::Acquire();
        backendHeld->Service().SetRelayRegistry(bridge.get());
    }

    // Hubs otherwise share one account cache, and two players in one process would overwrite each
    // other's account and friend table.
    GameSparksManager* SignIn(const std::string& name) { return SignInWithOwnCache(name); }
    // Steps frames until the answer is in. When none comes, the expectation fails and the caller
    // gets an empty record instead of a dereferenced empty optional.
    AccountInfo AccountOf(GameSparksManager* asker, const std::string& id) {
        std::optional<AccountInfo> got;
        GameSparksProfiles::AccountInfoGetRequest(*asker, id, [&](const std::optional<AccountInfo>& a) { got = a; });
        EXPECT_TRUE(RunUntil([&] { return got.has_value(); }));
        return got.value_or(AccountInfo{});
    }

    MainCanvasController& MakeCanvas() {
        engine::GameObject* object = engine::BuildObject("MainCanvas", [](engine::GameObject& o) {
            auto* c = o.AddComponent<MainCanvasController>();
            // Loops over the addresses of the two fields, so both buttons are built by the same
            // steps and stored straight into the controller.
            for (auto* field : {&c->_findMatchBtn, &c->_cancelMatchBtn}) {
                engine::GameObject* b = Child(o, "Button");
                b->AddComponent<engine::ui::RectTransform>();
                *field = b->AddComponent<MainMenu::AnimateButton>();
            }
            c->_searchBattleInfo = Child(o, "Searching");
        });
        return *object->GetComponent<MainCanvasController>();
    }
    // For tests that care about the result and not about how soon it comes; the others call the
    // button's own Press.
    void Press(MainMenu::AnimateButton& button) {
        button.Press();
        Frames(60);  // the press animation, then its end event
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // bridge goes before the relay whose server it was given.
    std::shared_ptr<backend::InProcessRelay> relay;
    std::unique_ptr<backend::RelayRegistryBridge> bridge;
    std::shared_ptr<InProcessBackend> backendHeld;
};

TEST_F(SocialOnlineTest, CancelShowsFindAtOnceAndAMatchNotFoundPlaysOffline) {
    // Two players at least, so alice alone can't get a match, and her search ends after two
    // seconds.
    Rule(2, 8, 2.0);
    GameSparksManager* alice = SignIn("alice");
    MainCanvasController& canvas = MakeCanvas();
    Press(*canvas._findMatchBtn);
    EXPECT_TRUE(alice->IsSearchingBattle());
    EXPECT_TRUE(canvas._cancelMatchBtn->gameObject().activeSelf());
    EXPECT_TRUE(canvas._searchBattleInfo->activeSelf());

    // Pressed directly, since the helper's 60 frames would hide how soon the find button returns.
    canvas._cancelMatchBtn->Press();
    ASSERT_TRUE(RunUntil([&] { return canvas._findMatchBtn->gameObject().activeSelf(); }, 60))
        << "find is back with the cancel, before any answer";
    EXPECT_FALSE(alice->IsSearchingBattle());
    // 240 frames of 1/60 s are 4 s, twice the wait of 2 s. A search still alive in the backend
    // would have ended as not found by now and started the offline match.
    Frames(240, 1.0f / 60.0f);  // past the search's wait
    EXPECT_EQ(battleBuilds, 0) << "a cancelled search plays nothing";

    Press(*canvas._findMatchBtn);
    ASSERT_TRUE(RunUntil([] { return battleBuilds > 0; }, 600)) << "alone after the wait: not found";
    EXPECT_EQ(battleBuilds, 1);
    // Holds both when there is no network manager and when there is one without a stream.
    EXPECT_FALSE(NetworkManager::Instance() && NetworkManager::Instance()->NetworkStream())
        << "the offline match has no relay session";
}

TEST_F(SocialOnlineTest, FoundMatchJoinsTheRelayAndLoadsTheMatch) {
    Rule(2, 2, 10.0);  // a full match as soon as two search
    // Signed in before UseRelay, so the backend that gets the relay is the one alice is on.
    SignIn("alice");
    UseRelay();
    // The second player is a bare client of the same backend.
    backend::BackendClient other(backend::MakeInProcessLink(backendHeld->Service()));
    bool signedIn = false;
    // No hub drives this client, so each wait below has to poll it from inside its condition.
    ASSERT_TRUE(RunUntil([&] {
        other.Poll();
        return other.IsAvailable();
    }));
    std::string why;
    // On an error signedIn stays false and the wait runs out; the answer's text is kept for the
    // failure message.
    other.Register("bob", "bob", "pw-bob", [&](const backend::AuthAnswer& a) {
        signedIn = !a.HasErrors();
        why = a.JsonText();
    });
    ASSERT_TRUE(RunUntil([&] {
        other.Poll();
        return signedIn;
    })) << why;
    backend::MatchmakingRequest search;
    search.MatchShortCode = MainCanvasController::BattleShortCode;
    other.FindMatch(search, [](const backend::Answer&) {});
    // Polled once more so that bob's search is under way before alice's. Hers is then the second
    // of two and completes the match.
    other.Poll();

    std::vector<bool> connected;
    // Subscribed before the press, so no connection event can be missed. The list must end up with
    // exactly one entry, true.
    Events().OnRuntimeConnected.Subscribe([&](bool ok) { connected.push_back(ok); });
    MainCanvasController& canvas = MakeCanvas();
    canvas._findMatchBtn->Press();
    // Bob's client is still polled while alice's side connects and loads.
    ASSERT_TRUE(RunUntil([&] {
        other.Poll();
        return battleBuilds > 0;
    }));
    EXPECT_EQ(connected, std::vector<bool>{true});
    ASSERT_TRUE(NetworkManager::Instance() && NetworkManager::Instance()->NetworkStream());
    EXPECT_TRUE(NetworkManager::Instance()->NetworkStream()->Client().IsReady()) << "the match runs on the relay";
}

// Adds two signed-in players and a friends tab. Bob's account is fetched through alice, because
// the tests need the tag the backend gave him.
class FriendsOnlineTest : public SocialOnlineTest {
protected:
    void SetUp() override {
        // Comes first: the stepped clock and the loader have to be in place before anyone signs
        // in.
        SocialOnlineTest::SetUp();
        // The menus talk to the newest hub: alice's.
        bob = SignIn("bob");
        alice = SignIn("alice");
        bobAccount = AccountOf(alice, bob->GameSparksId());
    }
    FriendsTabController& MakeTab() {
        engine::GameObject* object = engine::BuildObject("FriendsTab", [](engine::GameObject& o) {
            auto* t = o.AddComponent<FriendsTabController>();
            t->AddFriendBtn = Child(o, "Add")->AddComponent<engine::ui::Button>();
            t->AddFriendFullName = Child(o, "Name")->AddComponent<engine::ui::InputField>();
            t->ScrollContentParent = Child(o, "Content")->AddComponent<engine::ui::RectTransform>();
            // The template outlasts a single test, so it is registered by the first one that needs
            // it and found by the later ones.
            if (!engine::Resources::LoadTemplate("Tests/OnlineCard"))
                engine::Resources::RegisterTemplate("Tests/OnlineCard", [](engine::GameObject& root) {
                    auto* card = root.AddComponent<UserProfileUiSmall>();
                    card->FullName = Child(root, "FullName")->AddComponent<engine::ui::RichText>();
                    card->Avatar = Child(root, "Avatar")->AddComponent<engine::ui::Image>();
                });
            t->UiProfileSmall = engine::Resources::LoadTemplate("Tests/OnlineCard");
        });
        return *object->GetComponent<FriendsTabController>();
    }
    // Reads the hub's cache and sends nothing. It is empty until a first table has arrived.
    std::optional<FriendsInfo> TableOf(GameSparksManager* hub) { return hub->FullAccountData->FriendsInfo(); }
    static bool Has(const std::vector<std::string>& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    GameSparksManager* alice = nullptr;
    GameSparksManager* bob = nullptr;
    AccountInfo bobAccount;
};

TEST_F(FriendsOnlineTest, AddByNameAndTagSendsOnlyWellFormedText) {
    FriendsTabController& tab = MakeTab();
    char tag[8];
    // Padded to four digits, as the input rule demands: a tag of 42 has to be typed as 0042.
    std::snprintf(tag, sizeof tag, "%04d", bobAccount.Tag);
    struct Case {
        std::string typed;
        bool sent;
    };
    // The one good input stands last. Once it is sent bob has a table, and the check that he has
    // none would fail for any bad input after it.
    const Case cases[] = {
        {"bob#123", false}, {"bob#", false},    {"#" + std::string(tag), false}, {"bob#12x4", false},
        {"bob", false},     {"bob#-123", false}, {"bob#" + std::string(tag), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        // Each row must see just its own message, as the comparison below takes the whole list.
        problems.clear();
        tab.AddFriendFullName->SetText(k.typed);
        tab.AddFriendBtn->Press();
        if (k.sent) {
            ASSERT_TRUE(RunUntil([&] {
                auto table = TableOf(bob);
                return table && Has(table->InRequest, alice->GameSparksId());
            })) << "bob's pushed table holds alice's request";
            // Read without a wait: alice's own table has to be there by the time bob's is.
            EXPECT_TRUE(Has(TableOf(alice)->OutRequest, bob->GameSparksId()));
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{"Wow, wow, wow, add more check"});
            // Gives a request sent by mistake a few frames to show up at bob's side.
            Frames(5);
            EXPECT_FALSE(TableOf(bob)) << "nothing reached the backend";
        }
    }
}

// Bob asks, the notice comes up at alice's menu, she accepts, and both tables and her tab must
// follow. Her hub is the newest, so notice and tab belong to her.
TEST_F(FriendsOnlineTest, RequestFromASecondClientIsShownAcceptedAndBecomesACard) {
    engine::GameObject* noticeObject = engine::BuildObject("Notices", [](engine::GameObject& o) {
        auto* n = o.AddComponent<NotificationCanvasController>();
        engine::GameObject* root = Child(o, "Root");
        n->NotificationRoot = root;
        n->MessageText = Child(*root, "Message")->AddComponent<engine::ui::RichText>();
        n->AcceptButton = Child(*root, "Accept")->AddComponent<engine::ui::Button>();
        n->DeclineButton = Child(*root, "Decline")->AddComponent<engine::ui::Button>();
        // Hidden from the start, so that finding it active later means a notice came up.
        root->SetActive(false);
    });
    auto* notices = noticeObject->GetComponent<NotificationCanvasController>();
    FriendsTabController& tab = MakeTab();

    char fullName[64];
    const AccountInfo aliceAccount = AccountOf(bob, alice->GameSparksId());
    std::snprintf(fullName, sizeof fullName, "alice#%04d", aliceAccount.Tag);
    GameSparksFriends::FriendAddByName(*bob, fullName);
    ASSERT_TRUE(RunUntil([&] { return notices->NotificationRoot->activeSelf(); }));
    // Compared without markup, and the tag is not padded here: 42 reads "bob#42" in the notice
    // although it is typed as "bob#0042".
    EXPECT_EQ(engine::ui::StripRichText(notices->MessageText->text()),
              "User: bob#" + std::to_string(bobAccount.Tag) + " proposes to be friends");

    notices->AcceptButton->Press();
    // No frame runs in between: the notice closes within the press, before the backend has
    // answered.
    EXPECT_FALSE(notices->NotificationRoot->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return tab.LoadedProfiles().size() == 1; }));
    EXPECT_EQ(tab.LoadedProfiles().front()->AccountInfo.GameSparksId, bob->GameSparksId());
    EXPECT_TRUE(Has(TableOf(bob)->Friends, alice->GameSparksId()));
    EXPECT_TRUE(TableOf(alice)->InRequest.empty());
    // Leaves time for further pushed tables, each of which could add the same friend again.
    Frames(10);
    EXPECT_EQ(tab.LoadedProfiles().size(), 1u) << "one card, however many tables came";
}

}  // namespace
