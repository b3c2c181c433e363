/*
 * These tests drive a popup queue through a fake panel and a fake button, which raise by hand the
 * events that finished animations would raise. A press runs the front popup's click action, takes
 * that popup off the queue and starts the hide. The end of the hide brings up the next popup, if
 * one waits. The fixture wires the fakes to the component under test, and the popups it builds
 * write to a shared journal, so a test can check the order of actions as well as the texts on
 * screen.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "ui/hud/PopupNotification.h"

using ::testing::ElementsAre;

namespace {

// A panel whose show animation starts on activation and whose hide the test finishes.
class TestPanel : public engine::Component, public IPopupPanel {
public:
    engine::EventList<>& AnimationStartEvent() override { return _start; }
    engine::EventList<>& HideEndEvent() override { return _hideEnd; }
    void Hide() override { hiding = true; }
    void OnEnable() override { _start.Invoke(); }
    // The object is switched off before the event goes out, because the listener may show the next
    // popup at once. In the reverse order, the last step would switch off the popup that had just
    // come up.
    void FinishHide() {
        hiding = false;
        gameObject().SetActive(false);
        _hideEnd.Invoke();
    }
    bool hiding = false;

private:
    engine::EventList<> _start, _hideEnd;
};

class TestButton : public engine::Component, public IPopupButton {
public:
    engine::EventList<>& AnimationEndEvent() override { return _end; }
    void Press() { _end.Invoke(); }

private:
    engine::EventList<> _end;
};

class PopupNotificationTest : public EngineTest {
protected:
    PopupNotificationTest() {
        auto* root = engine::GameObject::Create("Popups");
        popups = root->AddComponent<PopupNotification>();
        auto* panelObject = engine::GameObject::Create("Panel");
        panelObject->transform().SetParent(&root->transform(), false);
        // Inactive before the panel component goes on, so adding it raises no start event while
        // the popup is still unwired.
        panelObject->SetActive(false);
        panel = panelObject->AddComponent<TestPanel>();
        auto* buttonObject = engine::GameObject::Create("Button");
        buttonObject->transform().SetParent(&panelObject->transform(), false);
        button = buttonObject->AddComponent<TestButton>();
        message = engine::GameObject::Create("Message")->AddComponent<engine::ui::Text>();
        caption = engine::GameObject::Create("Caption")->AddComponent<engine::ui::Text>();
        popups->PopupParent = panel;
        popups->PopupButton = button;
        popups->PopupText = message;
        popups->ButtonText = caption;
        // The references are set after the component is added, so one frame runs with them in
        // place before the test body.
        Frames(1);
    }

    // The text tells popups apart everywhere: "A" gives the message "A", the caption "OK A" and
    // the journal entries "show A" and "click A". The actions copy the text but hold the fixture
    // by pointer, so they must not outlive it.
    PopupNotification::PopupData Popup(const std::string& text) {
        PopupNotification::PopupData data;
        data.Message = text;
        data.ButtonText = "OK " + text;
        data.OnShow = [this, text] { journal.push_back("show " + text); };
        data.OnClick = [this, text] { journal.push_back("click " + text); };
        return data;
    }
    // Presses the button and lets the hide animation finish.
    void Dismiss() {
        button->Press();
        panel->FinishHide();
    }
    bool Showing() const { return panel->gameObject().activeInHierarchy(); }

    PopupNotification* popups = nullptr;
    TestPanel* panel = nullptr;
    TestButton* button = nullptr;
    engine::ui::Text* message = nullptr;
    engine::ui::Text* caption = nullptr;
    std::vector<std::string> journal;
};

TEST_F(PopupNotificationTest, QueuedMessagesShowOneAfterAnotherAndADuplicateIsDropped) {
    popups->AddPopup(Popup("A"));
    popups->AddPopup(Popup("B"));
    popups->AddPopup(Popup("A"));  // A is still queued
    EXPECT_TRUE(Showing());
    EXPECT_EQ(message->text(), "A");
    EXPECT_EQ(caption->text(), "OK A");
    // A popup on screen stays at the front of the queue until its button is pressed. That is why
    // the shown A still counts and the second A is refused.
    ASSERT_EQ(popups->PopupQuery.size(), 2u);

    Dismiss();
    EXPECT_TRUE(Showing());
    EXPECT_EQ(message->text(), "B");
    // Once A has left the queue it is accepted again.
    popups->AddPopup(Popup("A"));
    Dismiss();
    EXPECT_EQ(message->text(), "A");
    Dismiss();
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(popups->PopupQuery.empty());
    EXPECT_THAT(journal, ElementsAre("show A", "click A", "show B", "click B", "show A", "click A"));
}

TEST_F(PopupNotificationTest, APopupQueuedDuringTheHideComesUpWhenTheHideEnds) {
    popups->AddPopup(Popup("A"));
    button->Press();
    ASSERT_TRUE(panel->hiding);
    popups->AddPopup(Popup("B"));
    EXPECT_EQ(message->text(), "A");  // not before the hide has ended
    panel->FinishHide();
    EXPECT_TRUE(Showing());
    EXPECT_EQ(message->text(), "B");
}

TEST_F(PopupNotificationTest, TheClickRunsWhileItsPopupIsStillQueuedAndTheHeadLeavesBeforeTheHide) {
    auto a = Popup("A");
    // Replaces the journal's usual "click A" entry, so the size recorded below takes its place.
    a.OnClick = [this] {
        // Still queued: the same message is ignored.
        popups->AddPopup(Popup("A"));
        journal.push_back("queued " + std::to_string(popups->PopupQuery.size()));
    };
    popups->AddPopup(a);
    button->Press();
    // The click action saw one entry, yet the queue is empty while the panel still hides. The
    // removal therefore falls between the click action and the end of the hide.
    EXPECT_TRUE(popups->PopupQuery.empty());
    EXPECT_TRUE(panel->hiding);
    EXPECT_THAT(journal, ElementsAre("show A", "queued 1"));
}

TEST_F(PopupNotificationTest, ASecondPressDuringTheHideActsOnNothing) {
    popups->AddPopup(Popup("A"));
    button->Press();
    popups->AddPopup(Popup("B"));  // waits for the hide
    // B is now at the front though not yet shown, so a press that acted here would run B's click
    // and drop it unseen.
    button->Press();               // pressed again while A hides
    EXPECT_THAT(journal, ElementsAre("show A", "click A"));
    ASSERT_EQ(popups->PopupQuery.size(), 1u);
    panel->FinishHide();
    EXPECT_EQ(message->text(), "B");

    // With nothing queued a second press reads no empty queue.
    button->Press();
    button->Press();
    panel->FinishHide();
    EXPECT_THAT(journal, ElementsAre("show A", "click A", "show B", "click B"));
    EXPECT_FALSE(Showing());
}

TEST_F(PopupNotificationTest, ARecordWithoutSettingsShowsItsDefaultsAndLogsTheMissingActions) {
    std::vector<std::string> lines;
    engine::Log::MessageReceived().Subscribe(
        [&lines](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
    popups->AddPopup(PopupNotification::PopupData{});
    EXPECT_EQ(message->text(), "No Message \u00AF\\_(o_o)_/\u00AF");
    EXPECT_EQ(caption->text(), "RECONNECT");
    button->Press();
    EXPECT_THAT(lines, ElementsAre("OnShow Event Not Set!", "OnClick Event Not Set!"));

    // An action set to nothing is skipped.
    panel->FinishHide();
    PopupNotification::PopupData bare;
    bare.Message = "bare";
    bare.OnShow = nullptr;
    bare.OnClick = nullptr;
    popups->AddPopup(bare);
    Dismiss();
    // Still the two lines from the default record: a null action neither runs nor falls back to
    // the logging default.
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_FALSE(Showing());
}

}  // namespace
