// The plain find-match menu and the search panel: the buttons following the search events,
// the searches the buttons send, the nickname following the account, the load of "Level_2"
// behind the slider once connected, the silence of a destroyed menu, and the panel's timer
// and simulated player counter.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "network/NetworkEventManager.h"
#include "tests/support/EngineTest.h"
#include "tests/ui/menu/FakeOnline.h"
#include "ui/menu/MenuManager.h"

namespace {

using GameSparks::NetworkFramework::Managers::NetworkEventManager;
using MainMenu::MenuManager;

// RequireRectTransform is called for its effect on the new object, before the widget is added; the
// returned reference is not needed.
template <class T>
T* Widget(const char* name) {
    engine::GameObject* o = engine::GameObject::Create(name);
    engine::ui::RequireRectTransform(*o);
    return o->AddComponent<T>();
}

class FindMatchMenuTest : public EngineTest {
protected:
    // The event manager and the account must be in place before a menu is made, because the menu
    // subscribes to both and shows the nickname at creation. The registered scene holds one named
    // object, by which the loading test recognises it.
    void SetUp() override {
        events = engine::GameObject::Create("NetworkEventManager")->AddComponent<NetworkEventManager>();
        online.account.record.DisplayName = "Bob";
        online.account.record.Tag = 1234;
        engine::Engine::RegisterScene(MenuManager::SceneName, [] { engine::GameObject::Create("Island"); });
    }

    MenuManager* MakeMenu() {
        // The build bracket holds back the creation step until EndBuild. Without it the menu would
        // start with its button, slider and nickname fields still null.
        engine.BeginBuild();
        engine::GameObject* object = engine::GameObject::Create("MenuManager");
        menu = object->AddComponent<MenuManager>();
        menu->_findMatchBtn = find = Widget<engine::ui::Button>("Find");
        menu->_cancelMatchBtn = cancel = Widget<engine::ui::Button>("Cancel");
        menu->_loadingSlider = slider = Widget<engine::ui::Slider>("Slider");
        menu->_nickname = nickname = Widget<engine::ui::RichText>("Nickname");
        slider->gameObject().SetActive(false);
        engine.EndBuild(*object);
        return menu;
    }
    std::pair<bool, bool> Buttons() const {
        return {find->gameObject().activeSelf(), cancel->gameObject().activeSelf()};
    }

    FakeOnline online;
    NetworkEventManager* events = nullptr;
    MenuManager* menu = nullptr;
    engine::ui::Button *find = nullptr, *cancel = nullptr;
    engine::ui::Slider* slider = nullptr;
    engine::ui::RichText* nickname = nullptr;
};

// Runs the events in sequence on one menu, so each step also checks that the state left by the one
// before is undone. A found match hides both buttons, and a failed connection brings the find
// button back so that the player can search again.
TEST_F(FindMatchMenuTest, ButtonsFollowTheSearch) {
    MakeMenu();
    struct Step {
        const char* event;
        std::pair<bool, bool> want;  // find, cancel shown
    };
    const Step steps[] = {{"start", {false, true}},          {"cancel", {true, false}}, {"start", {false, true}},
                          {"not found", {true, false}},      {"start", {false, true}},  {"found", {false, false}},
                          {"connected false", {true, false}}};
    for (const Step& s : steps) {
        const std::string e = s.event;
        // The events are raised directly and checked without running a frame, so the menu has to
        // switch its buttons inside the handlers.
        if (e == "start") events->OnStartSearchMatch.Invoke();
        if (e == "cancel") events->OnCancelSearchMatch.Invoke();
        if (e == "found") events->OnMatchFound.Invoke(backend::MatchFoundMessage{});
        if (e == "not found") events->OnMatchNotFound.Invoke(backend::MatchNotFoundMessage{});
        if (e == "connected false") events->OnRuntimeConnected.Invoke(false);
        EXPECT_EQ(Buttons(), s.want) << s.event;
    }
}

// Both presses must reach the fake in order and with the same match code; only the cancel flag
// tells a search from its withdrawal.
TEST_F(FindMatchMenuTest, ButtonsSendTheSearchAndItsCancel) {
    MakeMenu();
    find->Press();
    cancel->Press();
    ASSERT_EQ(online.searches.size(), 2u);
    EXPECT_EQ(online.searches[0].code, "QuorvexClassic");
    EXPECT_FALSE(online.searches[0].cancel);
    EXPECT_EQ(online.searches[1].code, "QuorvexClassic");
    EXPECT_TRUE(online.searches[1].cancel);
}

TEST_F(FindMatchMenuTest, NicknameFollowsTheAccount) {
    MakeMenu();
    EXPECT_EQ(nickname->text(), "Bob#1234");
    online.account.record.DisplayName = "Robert";
    // The record is changed in place, so the menu learns of it only through this update; the tag
    // after the # keeps its value from SetUp.
    online.account.ForceUpdate();
    EXPECT_EQ(nickname->text(), "Robert#1234");
}

// The event manager and the account outlive the menu, so a handler left behind would call into a
// destroyed object. The events are raised once more at the end to show that nothing answers.
TEST_F(FindMatchMenuTest, DestroyedMenuNoLongerListens) {
    MakeMenu();
    engine::Object::Destroy(&menu->gameObject());
    Frames(1);
    EXPECT_FALSE(events->OnStartSearchMatch.HasSubscribers());
    EXPECT_FALSE(events->OnRuntimeConnected.HasSubscribers());
    EXPECT_FALSE(online.account.OnDataUpdated().HasSubscribers());
    EXPECT_NO_THROW(events->OnStartSearchMatch.Invoke());
    EXPECT_NO_THROW(online.account.ForceUpdate());
}

// After the connection the menu waits about a second before it shows the slider and starts the
// load. One frame runs first, so that the menu has started before the event arrives.
TEST_F(FindMatchMenuTest, ConnectedRelayLoadsTheLevelBehindTheSlider) {
    MakeMenu();
    Frames(1);
    events->OnRuntimeConnected.Invoke(true);
    EXPECT_EQ(engine::Application::backgroundLoadingPriority(), engine::ThreadPriority::High);
    Frames(50);  // under a second of game time
    EXPECT_FALSE(slider->gameObject().activeSelf());
    EXPECT_EQ(menu->sceneLoad(), nullptr);
    // Together with the 50 frames before, these make 62 and carry the wait past the second.
    Frames(12);
    EXPECT_TRUE(slider->gameObject().activeSelf());
    ASSERT_NE(menu->sceneLoad(), nullptr);
    // Starting below zero lets a first slider value of 0 pass the comparison; after that the value
    // may stand still but never fall.
    float lastSlider = -1.0f;
    // The loop ends as soon as the new scene is active, since the slider belongs to the old one
    // and must not be read after the switch. The limit of 30 frames turns a load that never
    // finishes into a failure instead of an endless loop.
    for (int i = 0; i < 30 && engine.activeScene().name() != MenuManager::SceneName; ++i) {
        EXPECT_GE(slider->value(), lastSlider);
        lastSlider = slider->value();
        Frames(1);
    }
    EXPECT_EQ(engine.activeScene().name(), MenuManager::SceneName);
    EXPECT_NE(engine::FindGameObject("Island"), nullptr);
    // The priority is a setting of the whole application, so it is put back for the tests that
    // follow.
    engine::Application::SetBackgroundLoadingPriority(engine::ThreadPriority::Normal);
}

// Checks the bounds over 20 runs of 500 steps, from starts drawn out of Range(2, 16). The upper
// bound of 31 keeps the shown number below the 32 players the panel gives as its total. The fixed
// seed makes a failure repeatable.
TEST(SearchPanelCounter, StaysBetweenThreeAndThirtyOneAndNeverShowsThePlayerTotal) {
    engine::Random::InitState(2024);
    bool reachedTop = false;
    for (int run = 0; run < 20; ++run) {
        int count = engine::Random::Range(2, 16);
        for (int step = 0; step < 500; ++step) {
            count = MainMenu::SearchbattleInfoController::NextCount(count);
            if (step == 0) {
                EXPECT_LE(count, 17);
            }
            ASSERT_GE(count, 3);
            ASSERT_LE(count, 31);
            // Without this a counter that stayed near its start would pass both bounds; at least
            // one run has to climb to 27 or more.
            if (count >= 27) reachedTop = true;
        }
    }
    EXPECT_TRUE(reachedTop);
}

// Uses an engine of its own instead of the fixture, and sets the panel's fields while its object
// is inactive, because activation fills both texts at once.
TEST(SearchPanel, CountsSecondsAndPlayersWhileShown) {
    QuietLog quiet;
    engine::Engine engine;
    engine::GameObject* object = engine::GameObject::Create("SearchPanel");
    object->SetActive(false);
    auto* panel = object->AddComponent<MainMenu::SearchbattleInfoController>();
    panel->Timer = Widget<engine::ui::RichText>("Timer");
    panel->PlayersCount = Widget<engine::ui::RichText>("Players");
    object->SetActive(true);
    EXPECT_EQ(panel->Timer->text(), "0sec.");
    const std::string first = panel->PlayersCount->text();
    EXPECT_EQ(first.substr(first.find('/')), "/32");
    // stoi stops at the slash, so a text such as "9/32" gives 9. The bounds are those of a counter
    // after its first step.
    const int shown = std::stoi(first);
    EXPECT_GE(shown, 3);
    EXPECT_LE(shown, 17);
    // The frame counts stay clear of the full seconds so that rounding cannot decide the result:
    // 28 / 30 is 0.93 seconds, 31 / 30 is 1.03 and 61 / 30 is 2.03.
    engine::RunFrames(engine, 28, 1.0f / 30.0f);
    EXPECT_EQ(panel->Timer->text(), "0sec.");
    engine::RunFrames(engine, 3, 1.0f / 30.0f);
    EXPECT_EQ(panel->Timer->text(), "1sec.");
    engine::RunFrames(engine, 30, 1.0f / 30.0f);
    EXPECT_EQ(panel->Timer->text(), "2sec.");
    // Shown again it starts over.
    object->SetActive(false);
    // The timer stood at two seconds, and no frame runs before the check, so the reset has to
    // happen on activation.
    object->SetActive(true);
    EXPECT_EQ(panel->Timer->text(), "0sec.");
}

}  // namespace
