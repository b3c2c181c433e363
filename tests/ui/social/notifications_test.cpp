// Friend-request notices: one at a time, each button answers its request and shows the next.
#include <gtest/gtest.h>

#include "engine/ui/RichTextMarkup.h"
#include "tests/support/SceneObjects.h"
#include "tests/ui/social/SocialFixture.h"
#include "ui/social/Notifications.h"

using namespace socialtest;

namespace {

using testsupport::Child;

// Drives the notice canvas through friend tables and account answers. Each id in InRequest leads
// to an account request, and its answer queues a notice. The first notice is shown at once and the
// rest wait in Notifications, which does not count the one on screen. Accept and Decline send
// their call and move on to the next.
class NotificationsTest : public SocialTest {
protected:
    NotificationsTest() {
        engine::GameObject* object = engine::BuildObject("Notifications", [](engine::GameObject& o) {
            auto* n = o.AddComponent<NotificationCanvasController>();
            // The visible part is a child object of its own, so hiding a notice switches off the
            // child while the controller's object stays active.
            engine::GameObject* root = engine::GameObject::Create("Root");
            root->transform().SetParent(&o.transform(), false);
            n->NotificationRoot = root;
            n->MessageText = Child(*root, "Message")->AddComponent<engine::ui::RichText>();
            n->AcceptButton = Child(*root, "Accept")->AddComponent<engine::ui::Button>();
            n->DeclineButton = Child(*root, "Decline")->AddComponent<engine::ui::Button>();
            // Hidden at the start, so Showing() can turn true only when the controller itself
            // shows a notice.
            root->SetActive(false);
        });
        notices = object->GetComponent<NotificationCanvasController>();
        online.accounts = {{"a", Player("a", "Ann", 1111)}, {"b", Player("b", "Bob", 1234)},
                           {"c", Player("c", "<b>Cy</b>", 42)}};
    }
    // Fills only the incoming requests, leaving the other lists empty, so every account request
    // that follows comes from a notice.
    static FriendsInfo Incoming(std::vector<std::string> ids) {
        FriendsInfo table;
        table.InRequest = std::move(ids);
        return table;
    }
    bool Showing() const { return notices->NotificationRoot->activeSelf(); }
    std::string Shown() const { return engine::ui::StripRichText(notices->MessageText->text()); }

    NotificationCanvasController* notices = nullptr;
};

TEST_F(NotificationsTest, RequestMessageNamesThePlayerAsWritten) {
    EXPECT_EQ(NotificationCanvasController::RequestMessage(Player("b", "Bob", 1234)),
              "User: Bob<color=#a0a0a0ff>#1234</color> proposes to be friends");
    // The player's name is itself markup. After stripping, its tags must still be readable, which
    // holds only if the message escaped the name while leaving its own colour tag around "#7"
    // working.
    const std::string marked = NotificationCanvasController::RequestMessage(Player("x", "<size=90>Big</size>", 7));
    EXPECT_EQ(engine::ui::StripRichText(marked), "User: <size=90>Big</size>#7 proposes to be friends")
        << "markup in a stranger's name shows as text";
}

TEST_F(NotificationsTest, ThreeRequestsAreShownInAnswerOrderAndEachButtonAnswersOne) {
    Events().OnGetFriendsTableUpdate.Invoke(Incoming({"a", "b", "c"}));
    ASSERT_EQ(online.accountRequests.size(), 3u);
    EXPECT_FALSE(Showing()) << "nothing before the accounts are known";
    online.AnswerAccount("a");
    EXPECT_TRUE(Showing()) << "queued while hidden: shown at once";
    online.AnswerAccount("b");
    online.AnswerAccount("c");
    EXPECT_EQ(Shown(), "User: Ann#1111 proposes to be friends");
    // Three notices were queued and Ann's is on screen, so two remain: Bob's and Cy's.
    EXPECT_EQ(notices->Notifications.size(), 2u) << "queued while showing: waits";

    notices->AcceptButton->Press();
    EXPECT_EQ(online.sent, std::vector<std::string>{"FriendAdd(a, 1)"});
    EXPECT_TRUE(Showing());
    EXPECT_EQ(Shown(), "User: Bob#1234 proposes to be friends");

    notices->DeclineButton->Press();
    EXPECT_EQ(online.sent.back(), "FriendRemove(b, 1, 0)");
    EXPECT_EQ(Shown(), "User: <b>Cy</b>#42 proposes to be friends");

    notices->AcceptButton->Press();
    EXPECT_EQ(online.sent, (std::vector<std::string>{"FriendAdd(a, 1)", "FriendRemove(b, 1, 0)", "FriendAdd(c, 1)"}))
        << "each press ran only the shown notice's action, once";
    // The last press finds the queue empty and therefore hides the root instead of showing another
    // notice.
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(notices->Notifications.empty());
}

TEST_F(NotificationsTest, TablesWithoutIncomingRequestsQueueNothingAndRepeatsAreNotMerged) {
    // The handler takes an optional table, so the case of no table at all is passed to it directly
    // rather than through the event.
    notices->OnGetFriendsTableUpdateEvent(std::nullopt);
    FriendsInfo friendsOnly;
    friendsOnly.Friends = {"a"};
    friendsOnly.OutRequest = {"b"};
    Events().OnGetFriendsTableUpdate.Invoke(friendsOnly);
    EXPECT_TRUE(online.accountRequests.empty());
    EXPECT_FALSE(Showing());

    Events().OnGetFriendsTableUpdate.Invoke(Incoming({"b"}));
    // The same table arrives twice before any answer, which leaves two open requests for "b". One
    // answer is shown and the other waits, hence a count of 1.
    Events().OnGetFriendsTableUpdate.Invoke(Incoming({"b"}));
    online.AnswerAllAccounts();
    EXPECT_TRUE(Showing());
    EXPECT_EQ(notices->Notifications.size(), 1u) << "the second delivery waits as its own notice";
}

TEST_F(NotificationsTest, AnswersAfterTheCanvasIsGoneQueueNothing) {
    Events().OnGetFriendsTableUpdate.Invoke(Incoming({"a"}));
    engine::Object::Destroy(&notices->gameObject());
    // Destruction takes effect with the frame, so the canvas is really gone before the open
    // request for "a" is answered. That answer must not reach the dead object.
    Frames(1);
    online.AnswerAllAccounts();
    Events().OnGetFriendsTableUpdate.Invoke(Incoming({"b"}));
    // The earlier request was used up by AnswerAllAccounts, so an entry here could only come from
    // the second table reaching a listener.
    EXPECT_TRUE(online.accountRequests.empty()) << "a destroyed canvas no longer listens";
}

}  // namespace
