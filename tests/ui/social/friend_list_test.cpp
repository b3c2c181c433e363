// The four-list friends screen: rows per list with their buttons wired to the friend requests.
#include <gtest/gtest.h>

#include "engine/ui/RichTextMarkup.h"
#include "tests/support/SceneObjects.h"
#include "tests/ui/social/SocialFixture.h"
#include "ui/social/FriendList.h"

using namespace socialtest;

namespace {

// Key under which the row template is registered and looked up again; it needs no file behind it.
constexpr const char* RowPath = "Tests/FriendRow";

using testsupport::Child;

// Builds the screen with a bare row template and gives the fake service four players, one for each
// list. A table sent through the network event leads to profile requests, and the rows appear once
// those are answered.
class FriendListTest : public SocialTest {
protected:
    FriendListTest() {
        // The template may still be registered from an earlier test, so it is added only when the
        // lookup finds none.
        if (!engine::Resources::LoadTemplate(RowPath))
            engine::Resources::RegisterTemplate(RowPath, [](engine::GameObject& root) {
                auto* row = root.AddComponent<UserProfileUi>();
                row->Name = Child(root, "Name")->AddComponent<engine::ui::RichText>();
                row->OkBtn = Child(root, "Ok")->AddComponent<engine::ui::Button>();
                row->CancelBtn = Child(root, "Cancel")->AddComponent<engine::ui::Button>();
            });
        engine::GameObject* object = engine::BuildObject("FriendList", [](engine::GameObject& o) {
            auto* l = o.AddComponent<FriendListController>();
            l->UserProfileUiPrefab = engine::Resources::LoadTemplate(RowPath);
            l->FriendsList = Child(o, "Friends")->AddComponent<engine::ui::RectTransform>();
            l->BlackList = Child(o, "Blocked")->AddComponent<engine::ui::RectTransform>();
            l->IncommingList = Child(o, "Incoming")->AddComponent<engine::ui::RectTransform>();
            l->OutgoingList = Child(o, "Outgoing")->AddComponent<engine::ui::RectTransform>();
            l->AddFriendButton = Child(o, "Add")->AddComponent<engine::ui::Button>();
            l->AddFriendName = Child(o, "Name")->AddComponent<engine::ui::InputField>();
        });
        list = object->GetComponent<FriendListController>();
        // The third name contains markup on purpose, to see whether a player's own tags reach the
        // screen as plain text.
        online.accounts = {{"f", Player("f", "Fay", 1001)},
                           {"k", Player("k", "Kim", 1002)},
                           {"i", Player("i", "<i>Ian</i>", 1003)},
                           {"o", Player("o", "Olu", 1004)}};
    }
    // Collects the rows a player would still find in a list, including inactive ones. Rows already
    // marked for destruction are left out, since they can remain among the children for a while
    // after a rebuild and would be counted twice.
    static std::vector<UserProfileUi*> Rows(engine::ui::RectTransform& container) {
        std::vector<UserProfileUi*> rows;
        for (UserProfileUi* row : container.gameObject().GetComponentsInChildren<UserProfileUi>(true))
            if (!row->gameObject().IsDestroying()) rows.push_back(row);
        return rows;
    }
    // A different id in each list, so a row or request that ends up in the wrong list shows by its
    // name.
    static FriendsInfo Table() {
        FriendsInfo t;
        t.Friends = {"f"};
        t.BlackList = {"k"};
        t.InRequest = {"i"};
        t.OutRequest = {"o"};
        return t;
    }

    FriendListController* list = nullptr;
};

// Sends one table, answers the profiles and presses both buttons of each row, comparing the
// requests with the list the row stands in.
TEST_F(FriendListTest, EachListsRowsWireTheirButtons) {
    Events().OnGetFriendsTableUpdate.Invoke(Table());
    ASSERT_EQ(online.stored.size(), 1u) << "the table goes into the cache";
    online.AnswerProfiles();
    struct Case {
        engine::ui::RectTransform* container;
        const char* name;
        bool okShown;
        std::vector<std::string> okSends, cancelSends;
    };
    // The flags in the expected text tell the lists apart: refusing an incoming request sends
    // FriendRemove(i, 1, 0), while removing a friend sends FriendRemove(f, 0, 0). A friend's first
    // button is shown but sends no request, and cancelling an outgoing request sends nothing
    // either.
    const Case cases[] = {
        {list->FriendsList.Get(), "Fay#1001", true, {}, {"FriendRemove(f, 0, 0)"}},
        {list->BlackList.Get(), "Kim#1002", false, {}, {"RemoveFromBlackList(k)"}},
        {list->IncommingList.Get(), "<i>Ian</i>#1003", true, {"FriendAdd(i, 1)"}, {"FriendRemove(i, 1, 0)"}},
        {list->OutgoingList.Get(), "Olu#1004", false, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<UserProfileUi*> rows = Rows(*k.container);
        ASSERT_EQ(rows.size(), 1u);
        UserProfileUi& row = *rows.front();
        // Stripping the markup must still leave <i>Ian</i> with its tags, which is so only if the
        // row wrote the name as literal text.
        EXPECT_EQ(engine::ui::StripRichText(row.Name->text()), k.name);
        EXPECT_EQ(row.OkBtn->gameObject().activeSelf(), k.okShown);
        EXPECT_TRUE(row.CancelBtn->gameObject().activeSelf());
        online.sent.clear();
        if (k.okShown) row.OkBtn->onClick.Invoke();
        EXPECT_EQ(online.sent, k.okSends);
        // Both logs are emptied between the presses, so each check sees the effect of one button
        // alone.
        online.sent.clear();
        problems.clear();
        row.CancelBtn->onClick.Invoke();
        EXPECT_EQ(online.sent, k.cancelSends);
        if (k.cancelSends.empty()) {
            // The button of an outgoing request only reports this message, and the comparison
            // demands that it is the sole problem logged.
            EXPECT_EQ(problems, std::vector<std::string>{"Cencel friend request not implement yet"});
        }
    }
}

TEST_F(FriendListTest, RebuildReplacesRowsAndLateAnswersOfAnOlderTableAreDropped) {
    FriendsInfo three;
    three.Friends = {"f", "k", "o"};
    // One friend is offline, and must still get a row like the other two.
    online.accounts["k"].IsOnline = false;
    Events().OnGetFriendsTableUpdate.Invoke(three);
    online.AnswerProfiles();
    ASSERT_EQ(Rows(*list->FriendsList).size(), 3u);

    FriendsInfo one;
    one.Friends = {"i"};
    Events().OnGetFriendsTableUpdate.Invoke(one);
    // Takes the second table's requests out of the fake with their callbacks, so that
    // AnswerProfiles below answers only the third table.
    auto older = std::move(online.profileRequests);
    online.profileRequests.clear();
    Events().OnGetFriendsTableUpdate.Invoke(Table());
    online.AnswerProfiles();
    // The older answers arrive last and carry a name that no table has. If they were accepted, the
    // friends list would show Stale in place of Fay or beside her.
    for (auto& [ids, answer] : older) answer({Player("i", "Stale", 9999)});
    std::vector<UserProfileUi*> rows = Rows(*list->FriendsList);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->Name->text(), "Fay#1001");

    // An empty table must clear the rows of the previous one from all four lists.
    Events().OnGetFriendsTableUpdate.Invoke(FriendsInfo{});
    online.AnswerProfiles();
    for (auto* container : {list->FriendsList.Get(), list->BlackList.Get(), list->IncommingList.Get(),
                            list->OutgoingList.Get()})
        EXPECT_TRUE(Rows(*container).empty());
}

TEST_F(FriendListTest, ForcedUpdateRedrawsTheCachedTableAndAddSendsTheTypedName) {
    list->ForceUpdateTable();
    EXPECT_TRUE(online.profileRequests.empty()) << "no cached table: nothing to draw";
    // Set directly, without the network event, so the redraw can come only from the cache.
    online.cached = Table();
    list->ForceUpdateTable();
    online.AnswerProfiles();
    EXPECT_EQ(Rows(*list->IncommingList).size(), 1u);

    // The name has to contain a #, as the fake throws on one without it; the text reaches the
    // request exactly as typed.
    list->AddFriendName->SetText("Fay#1001");
    list->AddFriendButton->Press();
    EXPECT_EQ(online.sent, std::vector<std::string>{"FriendAddByName(Fay#1001)"});
}

}  // namespace
