// The friends tab: cards from the friend table, the show-offline switch, the detail panel, adding
// by name, and avatars fetched from a server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>

#include "backend/service/LoopbackHttpServer.h"
#include "engine/ui/RichTextMarkup.h"
#include "tests/support/SceneObjects.h"
#include "tests/ui/social/SocialFixture.h"
#include "ui/social/FriendsTab.h"
#include "ui/social/Notifications.h"

using namespace socialtest;
using namespace std::chrono_literals;

namespace {

// The fixture constructor registers the card template under this key and MakeTab loads it by the
// same key, so both must use this one constant.
constexpr const char* CardPath = "Tests/FriendCard";

// A 2 x 1 PNG: red, then blue.
std::string TwoPixelPng() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    // Two pixels of four bytes each, in R, G, B, A order, make the 8 bytes copied below. A single
    // memcpy is enough because the surface has one row, so any padding at the end of a row never
    // matters.
    const std::uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::memcpy(surface->pixels, pixels, sizeof pixels);
    // The process id in the name keeps test processes that run side by side from overwriting or
    // deleting each other's picture. The file exists only until its bytes have been read back.
    const auto path = std::filesystem::temp_directory_path() / ("avatar-" + std::to_string(::getpid()) + ".png");
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

using testsupport::Child;

// Tasks of the "hub": an object that stays active.
class TaskRunner : public engine::Component {};

// Runs a FriendsTabController against the social fixture's fake online service. A test invokes
// OnGetFriendsTableUpdate, which makes the tab ask for an account per friend id. Those requests
// wait in online.accountRequests until the test answers them, so each test picks the order and
// moment of the answers. Cards are then read back through LoadedProfiles.
class FriendsTabTest : public SocialTest {
protected:
    FriendsTabTest() {
        // Registration happens only when the lookup finds nothing, because the constructor runs
        // again for each test while a template registered earlier may still be there.
        if (!engine::Resources::LoadTemplate(CardPath))
            engine::Resources::RegisterTemplate(CardPath, [](engine::GameObject& root) {
                // Each field the card writes to gets its own child object, while the button sits
                // on the card's root. A field added to the card needs a child here too, or it
                // stays unset in these tests.
                auto* card = root.AddComponent<UserProfileUiSmall>();
                card->FullName = Child(root, "FullName")->AddComponent<engine::ui::RichText>();
                card->OnlineStatus = Child(root, "Status")->AddComponent<engine::ui::RichText>();
                card->Level = Child(root, "Level")->AddComponent<engine::ui::RichText>();
                card->Avatar = Child(root, "Avatar")->AddComponent<engine::ui::Image>();
                card->Button = root.AddComponent<engine::ui::Button>();
            });
        // Coroutines need a component to run on. The hub is separate from the tab and its cards,
        // so a task started on it does not depend on any of them staying alive.
        hub = engine::GameObject::Create("Hub")->AddComponent<TaskRunner>();
        engine::Object::DontDestroyOnLoad(&hub->gameObject());
        // Work that the code under test starts through this hook runs as a coroutine on the hub.
        // The lambda captures this fixture, which is why the destructor has to clear the hook.
        OnlineHooks::Current().StartOnHub = [this](engine::Task task) { return hub->StartCoroutine(std::move(task)); };
        // Ann and Cy are online and Bob is offline, which the show-offline test relies on. The
        // number is the tag after the name, so Ann with 1111 reads as "Ann#1111".
        online.accounts = {{"a", Player("a", "Ann", 1111, true)},
                           {"b", Player("b", "Bob", 42, false)},
                           {"c", Player("c", "Cy", 7777, true)}};
    }
    // OnlineHooks::Current() outlives the fixture, so a hook left in place would call through a
    // dangling this pointer in a later test.
    ~FriendsTabTest() override { OnlineHooks::Current().StartOnHub = nullptr; }

    // Builds a fully wired tab. Its creation code has run by the time this returns: the
    // cached-table test finds account requests already sent. Anything creation reads, such as
    // online.cached, must therefore be set before the call.
    FriendsTabController& MakeTab() {
        engine::GameObject* object = engine::BuildObject("FriendsTab", [](engine::GameObject& o) {
            auto* t = o.AddComponent<FriendsTabController>();
            t->AddFriendBtn = Child(o, "Add")->AddComponent<engine::ui::Button>();
            t->AddFriendFullName = Child(o, "Name")->AddComponent<engine::ui::InputField>();
            t->ShowOfflineBtn = Child(o, "ShowOffline")->AddComponent<engine::ui::Button>();
            t->ShowOfflineCheck = Child(o, "Check")->AddComponent<engine::ui::Image>();
            t->ScrollContentParent = Child(o, "Content")->AddComponent<engine::ui::RectTransform>();
            t->UiProfileSmall = engine::Resources::LoadTemplate(CardPath);
            t->Name = Child(o, "DName")->AddComponent<engine::ui::RichText>();
            t->OnlineStatus = Child(o, "DStatus")->AddComponent<engine::ui::RichText>();
            t->Level = Child(o, "DLevel")->AddComponent<engine::ui::RichText>();
            t->Avatar = Child(o, "DAvatar")->AddComponent<engine::ui::Image>();
            t->CreateTeamBtn = Child(o, "Team")->AddComponent<engine::ui::Button>();
            t->RemoveFriendBtn = Child(o, "Remove")->AddComponent<engine::ui::Button>();
            engine::GameObject* group = Child(o, "Detail");
            // The detail group starts hidden, so finding it active later proves that pressing a
            // card opened it.
            group->SetActive(false);
            t->GroupsToEnable.emplace_back(group);
        });
        return *object->GetComponent<FriendsTabController>();
    }
    static FriendsInfo Friends(std::vector<std::string> ids) {
        FriendsInfo table;
        table.Friends = std::move(ids);
        return table;
    }
    // Gives the card names in the tab's own order with the markup removed, so
    // "Ann<color=#a0a0a0ff>#1111</color>" comes back as "Ann#1111". Tests compare the whole list,
    // which checks order, duplicates and leftovers at once.
    static std::vector<std::string> Names(const FriendsTabController& tab) {
        std::vector<std::string> names;
        for (const UserProfileUiSmall* card : tab.LoadedProfiles())
            names.push_back(engine::ui::StripRichText(card->FullName->text()));
        return names;
    }
    // Finds a card by account id and throws when there is none, so a test stops with the missing
    // id in its message. The reference holds only while the tab keeps that card: a new table
    // replaces the cards, so look them up again afterwards.
    UserProfileUiSmall& Card(const FriendsTabController& tab, const std::string& id) {
        for (UserProfileUiSmall* card : tab.LoadedProfiles())
            if (card->AccountInfo.GameSparksId == id) return *card;
        throw std::runtime_error("no card for " + id);
    }

    TaskRunner* hub = nullptr;
};

TEST_F(FriendsTabTest, CardShowsNameTagAndStatus) {
    FriendsTabController& tab = MakeTab();
    tab.AddUserProfile(Player("x", "Bob", 42, true));
    tab.AddUserProfile(Player("y", "<color=red>Eve</color>", 1234, false));
    const UserProfileUiSmall& bob = Card(tab, "x");
    EXPECT_EQ(bob.FullName->text(), "Bob<color=#a0a0a0ff>#42</color>");
    EXPECT_EQ(bob.OnlineStatus->text(), "<color=green>Is Online</color>");
    const UserProfileUiSmall& eve = Card(tab, "y");
    // Stripping removes real markup only. The literal "<color=red>" surviving it shows that the
    // tab escaped the player's name instead of letting it colour the card.
    EXPECT_EQ(engine::ui::StripRichText(eve.FullName->text()), "<color=red>Eve</color>#1234");
    EXPECT_EQ(eve.OnlineStatus->text(), "<color=red>Is Offline</color>");
}

TEST_F(FriendsTabTest, TableRebuildsTheCardsInAnswerOrderAndLateAnswersAddNothing) {
    FriendsTabController& tab = MakeTab();
    Events().OnGetFriendsTableUpdate.Invoke(Friends({"a", "b", "c"}));
    ASSERT_EQ(online.accountRequests.size(), 3u);
    // Answers come as c, then a, while the table listed a, b, c. The expected list is therefore Cy
    // before Ann, and b is deliberately left open for the next step.
    online.AnswerAccount("c");
    online.AnswerAccount("a");
    EXPECT_EQ(Names(tab), (std::vector<std::string>{"Cy#7777", "Ann#1111"}));

    // A new table before the last answer: the old table's late answer adds no card.
    Events().OnGetFriendsTableUpdate.Invoke(Friends({"a", "c"}));
    EXPECT_TRUE(Names(tab).empty()) << "the cards are rebuilt from scratch";
    // This request belongs to the first table. If its answer were still accepted, Bob#42 would
    // stand in front of Ann in the list below.
    online.AnswerAccount("b");
    online.AnswerAllAccounts();
    EXPECT_EQ(Names(tab), (std::vector<std::string>{"Ann#1111", "Cy#7777"}));

    // The same table twice, answered late: each friend shows once.
    Events().OnGetFriendsTableUpdate.Invoke(Friends({"a"}));
    // Two requests for "a" are now open, one from each delivery. Both get answered, but only the
    // one belonging to the newer table may add a card.
    Events().OnGetFriendsTableUpdate.Invoke(Friends({"a"}));
    online.AnswerAllAccounts();
    // Destroyed cards leave the hierarchy only once a frame has run, so the child count needs this
    // step. The tab's own list is emptied at once, as the check right after the second table
    // shows.
    Frames(1);
    EXPECT_EQ(Names(tab), std::vector<std::string>{"Ann#1111"});
    EXPECT_EQ(tab.ScrollContentParent->gameObject().transform().childCount(), 1) << "the old cards are gone";

    Events().OnGetFriendsTableUpdate.Invoke(FriendsInfo{});
    EXPECT_TRUE(online.accountRequests.empty());
    EXPECT_TRUE(Names(tab).empty());
}

TEST_F(FriendsTabTest, ShowOfflineSwitchTouchesOnlyOfflineCards) {
    FriendsTabController& tab = MakeTab();
    // The enabled state of the check image is the switch's state. It is turned off before the
    // table arrives, so Bob's card has to come up hidden without any press.
    tab.ShowOfflineCheck->SetEnabled(false);
    Events().OnGetFriendsTableUpdate.Invoke(Friends({"a", "b"}));
    online.AnswerAllAccounts();
    auto shown = [&](const std::string& id) { return Card(tab, id).gameObject().activeSelf(); };
    EXPECT_TRUE(shown("a"));
    EXPECT_FALSE(shown("b"));
    tab.ShowOfflineBtn->Press();
    EXPECT_TRUE(tab.ShowOfflineCheck->enabled());
    EXPECT_TRUE(shown("a"));
    EXPECT_TRUE(shown("b"));
    Card(tab, "a").gameObject().SetActive(false);  // not the switch's to show again
    // This press turns the switch off again. A switch that set each card's activity from its
    // online state would bring Ann back here, although she was hidden by other means.
    tab.ShowOfflineBtn->Press();
    EXPECT_FALSE(shown("a"));
    EXPECT_FALSE(shown("b"));
}

TEST_F(FriendsTabTest, DetailPanelActsOnTheLastOpenedCard) {
    FriendsTabController& tab = MakeTab();
    Events().OnGetFriendsTableUpdate.Invoke(Friends({"a", "c"}));
    online.AnswerAllAccounts();
    Card(tab, "a").Button->Press();
    // The second press must replace the first as the panel's subject. If the panel kept the
    // earlier card, the removal and the team request below would carry "a" instead of "c".
    Card(tab, "c").Button->Press();
    EXPECT_EQ(engine::ui::StripRichText(tab.Name->text()), "Cy#7777");
    EXPECT_EQ(tab.OnlineStatus->text(), "<color=green>Is Online</color>");
    EXPECT_TRUE(tab.GroupsToEnable.front()->activeSelf());
    tab.RemoveFriendBtn->Press();
    EXPECT_EQ(online.sent, std::vector<std::string>{"FriendRemove(c, 0, 0)"});
    tab.CreateTeamBtn->Press();
    ASSERT_EQ(online.teamRequests.size(), 1u);
    EXPECT_EQ(online.teamRequests.front().GameSparksId, "c");
}

TEST_F(FriendsTabTest, AddFriendSendsTheTypedTextAndAMalformedOneOnlyLogs) {
    FriendsTabController& tab = MakeTab();
    tab.AddFriendFullName->SetText("Bob#1234");
    tab.AddFriendBtn->Press();
    EXPECT_EQ(online.sent, std::vector<std::string>{"FriendAddByName(Bob#1234)"});
    // With no "#" and tag the text is refused: the count of sent calls stays at 1 from the valid
    // name, and the refusal appears as the latest entry in problems.
    tab.AddFriendFullName->SetText("Bob");
    tab.AddFriendBtn->Press();
    EXPECT_EQ(online.sent.size(), 1u);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.back(), "Wow, wow, wow, add more check");
}

TEST_F(FriendsTabTest, CreationHandsTheCachedTableToTheNoticesAndShowsItsFriends) {
    // The notices must exist before the tab. The tab passes the cached table on during its own
    // creation, and a canvas made later would miss that delivery.
    engine::GameObject* noticeObject = engine::BuildObject("Notices", [](engine::GameObject& o) {
        o.AddComponent<NotificationCanvasController>()->MessageText =
            Child(o, "Message")->AddComponent<engine::ui::RichText>();
    });
    auto* notices = noticeObject->GetComponent<NotificationCanvasController>();
    FriendsInfo cached = Friends({"a"});
    cached.InRequest = {"b"};
    // One friend and one incoming request give two account requests: "a" asked for by the tab and
    // "b" asked for by the notices.
    online.cached = cached;
    FriendsTabController& tab = MakeTab();
    ASSERT_EQ(online.accountRequests.size(), 2u) << "one for the friend's card, one for the request's notice";
    online.AnswerAllAccounts();
    EXPECT_EQ(Names(tab), std::vector<std::string>{"Ann#1111"});
    EXPECT_EQ(engine::ui::StripRichText(notices->MessageText->text()), "User: Bob#42 proposes to be friends");
}

// Adds an HTTP server on loopback to the friends tab fixture. Port 0 lets the system choose a free
// port, so addresses must be built with Url, which asks the server for the port it really got.
class AvatarTest : public FriendsTabTest {
protected:
    AvatarTest() : server("127.0.0.1", 0, {{"/a.png", 200, "image/png", TwoPixelPng()}, {"/missing.png", 404, "text/plain", "no"}}) {}

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
    }
    // Steps frames while serving, until `done`; false when it never came.
    bool Serve(const std::function<bool()>& done) {
        // Ten seconds is only the limit for a download that never finishes; the loop ends as soon
        // as done() holds. The clock is steady, so a change of system time cannot shorten or
        // stretch the wait.
        const auto bound = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < bound) {
            server.Poll();
            Frames(1);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

    backend::LoopbackHttpServer server;
};

TEST_F(AvatarTest, DownloadFromALocalServerBecomesASpriteOverTheWholePicture) {
    // The optional tells "not called yet" from "called with a null sprite". A plain shared_ptr
    // would look the same in both cases, and the wait below could not know when to stop.
    std::optional<std::shared_ptr<engine::Sprite>> got;
    hub->StartCoroutine(UserProfileUiSmall::DownloadAvatar([&](std::shared_ptr<engine::Sprite> s) { got = s; }, Url("/a.png")));
    ASSERT_TRUE(Serve([&] { return got.has_value(); }));
    ASSERT_TRUE(*got);
    const engine::Sprite& sprite = **got;
    EXPECT_EQ(sprite.rect.x, 0.0f);
    EXPECT_EQ(sprite.rect.y, 0.0f);
    EXPECT_EQ(sprite.rect.width, 2.0f);
    EXPECT_EQ(sprite.rect.height, 1.0f);
    EXPECT_EQ(sprite.pivot, engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(sprite.texture->GetPixel(0, 0), engine::Color::red);
    EXPECT_EQ(sprite.texture->GetPixel(1, 0), engine::Color::blue);
}

TEST_F(AvatarTest, AddressesThatGiveNoPictureGiveNoSprite) {
    // An empty address, two schemes that are not HTTP and a 404 answer each have to end in a
    // callback with null. A download that simply stayed silent would fail the Serve wait.
    const std::string cases[] = {"", "file:///etc/passwd", "ftp://127.0.0.1/a.png", Url("/missing.png")};
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        // The coroutine's callback writes to this local by reference, so the iteration must not
        // end before the callback has run. The ASSERT after the wait leaves the test instead of
        // going on to the next address.
        std::optional<std::shared_ptr<engine::Sprite>> got;
        hub->StartCoroutine(UserProfileUiSmall::DownloadAvatar([&](std::shared_ptr<engine::Sprite> s) { got = s; }, url));
        if (url.empty()) {
            EXPECT_TRUE(got.has_value()) << "no address: answered at once, nothing fetched";
        }
        ASSERT_TRUE(Serve([&] { return got.has_value(); }));
        EXPECT_EQ(*got, nullptr);
    }
}

TEST_F(AvatarTest, CardsTakeTheirAvatarButADestroyedOrRefilledCardDoesNot) {
    FriendsTabController& tab = MakeTab();
    tab.AddUserProfile(Player("x", "Xa", 1000, true, Url("/a.png")));
    tab.AddUserProfile(Player("y", "Yo", 2000, true, Url("/a.png")));
    tab.AddUserProfile(Player("z", "Zed", 3000, true, Url("/a.png")));
    UserProfileUiSmall& x = Card(tab, "x");
    UserProfileUiSmall& y = Card(tab, "y");
    // A Ref turns empty once its object is destroyed, so it can still be tested after the card is
    // gone, where a plain pointer would dangle.
    engine::Ref<engine::ui::Image> zAvatar = Card(tab, "z").Avatar;
    y.SetData(Player("y", "Yo", 2000, true, ""));  // refilled without an avatar: the old download is dropped
    // Removal goes by the account id alone: the name is empty and the tag is 0, yet Zed's card
    // must go.
    tab.RemoveUserProfile(Player("z", "", 0));
    ASSERT_TRUE(Serve([&] { return x.Avatar->sprite() != nullptr; }));
    // The extra frames run after x has its sprite, so a late result for y or z has time to be
    // applied before the checks look for it.
    Frames(30);
    EXPECT_EQ(y.Avatar->sprite(), nullptr);
    EXPECT_FALSE(zAvatar) << "the removed card is gone";
    EXPECT_EQ(Names(tab), (std::vector<std::string>{"Xa#1000", "Yo#2000"}));
}

}  // namespace
