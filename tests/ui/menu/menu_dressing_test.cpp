// The main menu's finish as the "MainMenu" scene draws it: the search panel's pop, flash and
// fades, the drag watch on the skins list under a finger; and the loading screen's spinning icon,
// which takes the clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "match/LoadingManager.h"
#include "network/NetworkEventManager.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempSettingsFolder.h"
#include "ui/menu/InterfaceComponents.h"
#include "ui/menu/MenuButtons.h"
#include "ui/menu/MovableContent.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using GameSparks::NetworkFramework::Managers::NetworkEventManager;

// Searches depth first, testing a child before its own descendants, so the first match in that
// order wins when names repeat. The root itself is not tested. Active state is not looked at,
// which lets a test find the search panel while it is still hidden. Returns null when nothing
// matches.
GameObject* Under(GameObject& root, const std::string& name) {
    for (engine::Transform* child : root.transform().children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (GameObject* found = Under(child->gameObject(), name)) return found;
    }
    return nullptr;
}

// The graphics the UI system collects for drawing, as a set to test membership in. The set is
// empty when there is no UI system. The pointers serve for identity only.
std::set<const engine::ui::Graphic*> Drawn() {
    std::set<const engine::ui::Graphic*> drawn;
    if (auto* ui = engine::ui::UISystem::Get())
        for (const auto& entry : ui->CollectGraphics()) drawn.insert(entry.graphic);
    return drawn;
}

// Each test calls Open first: it builds the content, the engine modules, the event hub and the
// menu scene in that order, and sets the events and menu pointers the other helpers and tests rely
// on.
class MenuDressing : public EngineTest {
protected:
    void Open() {
        // The locale is pinned before the menu loads, so the run doesn't depend on the machine's
        // own; TearDown removes it again.
        setenv("LC_ALL", "en_US.UTF-8", 1);
        content::RegisterAll();
        content::CurrentTuning().PlayerLands = false;
        content::CurrentTuning().BotsTurnOn = false;
        app::InstallEngineModules(engine, true);
        engine::Screen::SetResolution(1920, 1080, false);
        // The framework's event hub, which the login brings along.
        GameObject* hub = GameObject::Create("NetworkEventManager");
        // Without this the scene load would destroy the hub and leave the events pointer dangling.
        engine::Object::DontDestroyOnLoad(hub);
        events = hub->AddComponent<NetworkEventManager>();
        engine.LoadScene("MainMenu");
        Frames(2);
        menu = engine::FindGameObject("MainMenuCanvas");
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        content::ResetTuning();
        unsetenv("LC_ALL");
    }
    // A missing name records a failure but still yields a valid reference, the menu's canvas, so
    // the caller has an object to go on with.
    GameObject& Named(const std::string& name) const {
        GameObject* found = Under(*menu, name);
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : *menu;
    }
    engine::ScriptedInput& Script() { return engine.GetSystem<engine::InputSystem>()->script(); }

    TempSettingsFolder folder{"quorvex-menu-dressing"};
    NetworkEventManager* events = nullptr;
    GameObject* menu = nullptr;
};

TEST_F(MenuDressing, TheSearchPanelPopsInFlashesAndFadesItsNumbersIn) {
    Open();
    GameObject& panel = Named("SearchPanel");
    EXPECT_FALSE(panel.activeSelf());
    // The panel is driven through the hub's event, as a real search would do it, and must be up
    // before another frame runs.
    events->OnStartSearchMatch.Invoke();
    ASSERT_TRUE(panel.activeInHierarchy());
    auto* glow = Named("SearchGlow").GetComponent<engine::ui::Image>();
    auto* timer = Named("Timer").GetComponent<engine::ui::RichText>();
    // The peaks are gathered frame by frame because the overshoot and the flash are over by the
    // end of the loop. firstTimer starts at -1, below any real alpha, to mark that no sample has
    // been taken.
    float maxScale = 0.0f, maxGlow = 0.0f, firstTimer = -1.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        maxScale = std::max(maxScale, panel.transform().localScale().x);
        maxGlow = std::max(maxGlow, glow->color().a);
        // Only the first frame's alpha is kept; once it is zero or more, this no longer runs.
        if (firstTimer < 0.0f) firstTimer = timer->color().a;
    }
    EXPECT_GT(maxScale, 1.03f) << "the panel overshoots as it pops in";
    EXPECT_NEAR(panel.transform().localScale().x, 1.0f, 1e-3f) << "and rests at its size";
    EXPECT_GT(maxGlow, 0.4f) << "the glow flashes";
    EXPECT_LT(glow->color().a, 0.01f) << "and is gone";
    EXPECT_LT(firstTimer, 0.3f) << "the numbers fade in";
    EXPECT_NEAR(timer->color().a, 1.0f, 1e-3f);
    const auto drawn = Drawn();
    // The glow is still collected for drawing although its alpha has faded to almost nothing.
    EXPECT_TRUE(drawn.count(timer) && drawn.count(glow));

    // Shown again, it plays again from the start.
    events->OnCancelSearchMatch.Invoke();
    Frames(1);
    EXPECT_FALSE(panel.activeSelf());
    events->OnStartSearchMatch.Invoke();
    Frames(2);
    // The first showing ended with scale and alpha both at 1, so lower values two frames in prove
    // that both were set back.
    EXPECT_LT(panel.transform().localScale().x, 0.95f);
    EXPECT_LT(timer->color().a, 0.5f);
}

TEST_F(MenuDressing, ADragAcrossTheSkinsIsToldFromATap) {
    Open();
    // True takes in inactive objects, so lists on pages not showing are checked as well.
    auto scrolls = engine::FindObjectsOfType<engine::ui::ScrollRect>(true);
    ASSERT_FALSE(scrolls.empty());
    for (auto* scroll : scrolls) EXPECT_NE(scroll->GetComponent<MainMenu::LockScrollViewByVelocity>(), nullptr);

    // The skins list on the profile page.
    engine::FindGameObject("menu_profile")->GetComponent<engine::ui::Button>()->Press();
    // Time for the menu to move to the profile page, so that the rectangle read below is where the
    // list comes to rest.
    Frames(90);
    GameObject* skins = nullptr;
    for (auto* scroll : scrolls)
        if (scroll->horizontal() && Under(*engine::FindGameObject("Page0"), scroll->gameObject().name()))
            skins = &scroll->gameObject();
    ASSERT_NE(skins, nullptr);
    auto* watch = skins->GetComponent<MainMenu::LockScrollViewByVelocity>();
    const engine::Rect at = engine::ui::RequireRectTransform(*skins).screenRect();
    const Vector2 middle = at.center();

    // A tap: no drag.
    long long f = engine::Time::frameCount() + 1;
    // Touches are scheduled by absolute frame number. With f as the next frame, the finger goes
    // down at f and up at f + 3: two frames later it is still down, and four more take it past the
    // release.
    Script().TouchDown(0, middle, f);
    Script().TouchUp(0, middle, f + 3);
    Frames(2);
    EXPECT_TRUE(watch->OnDrag);
    Frames(4);
    EXPECT_FALSE(watch->OnDrag);
    EXPECT_FALSE(watch->PrevMoved);

    // A drag across a third of the list: the list moves, and it is a drag until the release.
    f = engine::Time::frameCount() + 1;
    // The finger goes from 80% to 30% of the list's width at one height, so the movement is purely
    // horizontal.
    Script().Drag(0, Vector2(at.x + at.width * 0.8f, middle.y), Vector2(at.x + at.width * 0.3f, middle.y), f, 20);
    bool dragged = false;
    // One frame fewer than the drag's 20, so Ds is read before the drag has run its course.
    // PrevMoved is gathered over the loop, since it need not be set from the first frame.
    for (int i = 0; i < 19; ++i) {
        Frames(1);
        dragged = dragged || watch->PrevMoved;
    }
    EXPECT_TRUE(dragged);
    EXPECT_GT(watch->Ds, 0.05f);
    Frames(10);
    EXPECT_FALSE(watch->OnDrag);
    EXPECT_FALSE(watch->PrevMoved);
}

TEST_F(MenuDressing, TheLoadingScreenSpinsItsIconAndTakesTheClicks) {
    Open();
    LoadingManager* loader = LoadingManager::Instance();
    ASSERT_NE(loader, nullptr);
    Frames(90);  // the pages settle on the play page
    // Kept by value, so the button's place can still be aimed at once the loading screen covers
    // it.
    const engine::Rect offline = engine::ui::RequireRectTransform(Named("OfflineMatch")).screenRect();
    GameObject* circle = loader->LoadingCircle.Get();
    ASSERT_NE(circle, nullptr);
    auto* icon = circle->GetComponent<engine::ui::Image>();

    auto* offlineButton = Named("OfflineMatch").GetComponent<engine::ui::Button>();
    int clicks = 0;
    // The counter proves a negative: it must still be zero after a tap on the button's own centre.
    offlineButton->onClick.AddListener(*offlineButton, [&clicks] { ++clicks; });

    // The menu again, behind the loading screen.
    loader->AsyncLoad(LoadingManager::SceneType::Menu);
    Frames(1);
    ASSERT_TRUE(circle->activeInHierarchy());
    // A click where the offline match's button is drawn lands on the loading screen, and a tap
    // there presses nothing beneath it.
    auto* events = engine::ui::EventSystem::current();
    // This is the UI's event system; inside this test the name hides the fixture's network hub.
    ASSERT_NE(events, nullptr);
    // The hits come front to back, so the first one is what a click at that point would land on.
    const auto hits = events->RaycastAll(offline.center());
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().gameObject, loader->LoadingBg.Get());
    EXPECT_NE(loader->LoadingBg->GetComponent<MainMenu::OverloadRaycastUI>(), nullptr);
    const long long f = engine::Time::frameCount() + 1;
    Script().TouchDown(0, offline.center(), f);
    Script().TouchUp(0, offline.center(), f + 2);
    std::set<const engine::Sprite*> pictures;
    // Stops early if the load finishes and the circle goes, since the icon is only expected to be
    // drawn while its object is active.
    for (int i = 0; i < 20 && circle->activeInHierarchy(); ++i) {
        EXPECT_TRUE(Drawn().count(icon));
        // The icon turns by changing its sprite, so distinct sprites are counted: more than 3
        // means at least four pictures were shown.
        pictures.insert(icon->sprite().get());
        Frames(1);
    }
    EXPECT_GT(pictures.size(), 3u) << "the icon turns";
    EXPECT_EQ(clicks, 0);

}

}  // namespace
