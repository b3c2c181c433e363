// Every scene the game loads, as its player sees it: each graphic a scene builds, and each that its
// templates make, lies under a canvas that the UI system draws, and a pointer resting on any
// control on the screen reaches that control through the event system. Checked once the scene has
// settled, and in the match again once the player has landed and the HUD is up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MatchRun.h"
#include "SceneWidgets.h"
#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/math/Random.h"
#include "engine/ui/Image.h"
#include "foundation/GameControllers.h"
#include "online/BackendConnection.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace contenttest {
namespace {

std::string Lines(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += "\n  " + f;
    return out;
}

class SceneWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Application::SetHeadless(true);
        content::RegisterAll();
        content::StartHeadless(eng);
        scope.emplace(eng);
        engine::Random::InitState(5);
        engine::ui::EventSystem::Ensure(eng).SetInputSource(&pointers);
    }
    void TearDown() override {
        content::ResetTuning();
        engine::Log::SetStderrEnabled(true);
    }
    void Step(float seconds) { engine::RunFrames(eng, static_cast<int>(seconds * 60.0f + 0.5f), 1.0f / 60.0f); }
    engine::Vector2 Screen() const { return engine::ui::UISystem::Get()->screenSize(); }
    // `controls`: whether the state has controls on the screen (a check over none proves nothing).
    void ExpectAllDrawnAndReachable(const std::string& when, bool controls = true) {
        EXPECT_EQ(!ControlsOnScreen(Screen()).empty(), controls) << when;
        const std::vector<std::string> undrawn = UndrawnGraphics();
        EXPECT_TRUE(undrawn.empty()) << when << ":" << Lines(undrawn);
        const std::vector<std::string> unreachable = UnreachableControls(pointers, Screen(), [this] { Step(1.0f / 60.0f); });
        EXPECT_TRUE(unreachable.empty()) << when << ":" << Lines(unreachable);
    }
    // Presses and lets go of the middle of a widget, as a finger would.
    void Tap(const char* name) {
        engine::GameObject* widget = engine::FindGameObject(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Vector2 at = engine::ui::RequireRectTransform(*widget).screenRect().center();
        pointers.Press(1, at);
        Step(1.0f / 60.0f);
        pointers.Release(1);
        Step(1.0f / 60.0f);
        pointers.RemovePointer(1);
    }

    OwnDataFolder data;
    engine::Engine eng;
    std::optional<engine::Engine::Scope> scope;
    engine::ui::ManualInputSource pointers;
};

// A scene and how long it is left to settle. The login signs in by its form here, so it waits
// there with its controls instead of moving on to the menu.
struct SceneAt {
    const char* name;
    float seconds;
    bool controls = true;  // whether it shows any then
};

class EveryScene : public SceneWidgets, public ::testing::WithParamInterface<SceneAt> {};

TEST_P(EveryScene, DrawsEveryGraphicAndLetsEveryControlBePressed) {
    engine::Settings::SetString(OnlineSettings::SignInPath, "desktop-form");
    eng.LoadScene(GetParam().name);
    Step(GetParam().seconds);
    ASSERT_EQ(eng.activeScene().name(), GetParam().name);
    ExpectAllDrawnAndReachable(GetParam().name, GetParam().controls);
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryScene,
                         ::testing::Values(SceneAt{"Login", 0.5f}, SceneAt{"MainMenu", 3.0f},
                                           SceneAt{"MainLevelMap", 3.0f}, SceneAt{"Empty", 1.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A login that fails puts its popup over the login screen, with the button that answers it.
TEST_F(SceneWidgets, TheLoginsPopup) {
    // A network check address that is no web address fails at once, as a dead network would.
    engine::Settings::SetString(OnlineSettings::NetworkCheckUrl, "no-network");
    eng.LoadScene("Login");
    engine::GameObject* popup = nullptr;
    for (int frame = 0; frame < 600 && !(popup && popup->activeInHierarchy()); ++frame) {
        Step(1.0f / 60.0f);
        popup = engine::FindGameObject("PopupParent");
    }
    ASSERT_TRUE(popup && popup->activeInHierarchy()) << "no popup";
    Step(1.5f);
    ExpectAllDrawnAndReachable("the failed login");
}

TEST_F(SceneWidgets, TheMatchHudOnceThePlayerHasLanded) {
    content::CurrentTuning().BotsTurnOn = false;
    eng.LoadScene("MainLevelMap");
    Step(1.0f);
    Tap("LandingMap");
    UnitBase* player = nullptr;
    for (int second = 0; second < 40 && !player; ++second) {
        Step(1.0f);
        if (UnitsController* units = GameControllers::Instance()->UnitsController.Get())
            if (UnitBase* unit = units->ActiveUnit(); unit && unit->IsPlayer() == UnitOwner::Player) player = unit;
    }
    ASSERT_NE(player, nullptr) << "the player never landed";
    Step(2.0f);
    ExpectAllDrawnAndReachable("after landing");

    // A press on the minimap opens the large zone map over everything, a press on it closes it.
    Tap("OpenZoneMap");
    engine::GameObject* map = engine::FindGameObject("ZoneMapPanel");
    ASSERT_TRUE(map && map->activeInHierarchy()) << "the large map did not open";
    Step(0.5f);
    ExpectAllDrawnAndReachable("the large map open");
    Tap("ZoneMapPanel");
    Step(0.5f);
    EXPECT_FALSE(map->activeInHierarchy());
}

// What each template makes, placed in the match scene as the spawner and the loot place them.
TEST_F(SceneWidgets, EveryTemplateDrawsItsGraphicsOnACanvas) {
    content::CurrentTuning().BotsTurnOn = false;
    content::CurrentTuning().PlayerLands = false;
    eng.LoadScene("MainLevelMap");
    Step(0.5f);
    const std::vector<const engine::Template*> templates = engine::Resources::LoadAllTemplates("");
    ASSERT_FALSE(templates.empty());
    for (const auto* made : templates) engine::Instantiate(*made, engine::Vector3(0, 0, 0), engine::Quaternion::identity);
    Step(0.5f);
    const std::vector<std::string> undrawn = UndrawnGraphics();
    EXPECT_TRUE(undrawn.empty()) << Lines(undrawn);
}

// The check itself: a widget built under a plain object is found.
TEST_F(SceneWidgets, AWidgetUnderAPlainObjectIsFound) {
    eng.LoadScene("Empty");
    Step(0.1f);
    engine::GameObject* plain = engine::GameObject::Create("Plain");
    plain->AddComponent<engine::ui::RectTransform>();
    engine::GameObject* widget = engine::GameObject::Create("Widget");
    widget->transform().SetParent(&plain->transform(), false);
    widget->AddComponent<engine::ui::Image>();
    Step(0.1f);
    const std::vector<std::string> undrawn = UndrawnGraphics();
    ASSERT_EQ(undrawn.size(), 1u) << Lines(undrawn);
    EXPECT_NE(undrawn[0].find("Plain/Widget"), std::string::npos) << undrawn[0];
}

// And a button that a picture laid over it hides from the pointer.
TEST_F(SceneWidgets, AButtonUnderAPictureIsFound) {
    eng.LoadScene("Empty");
    Step(0.1f);
    engine::GameObject* root = engine::GameObject::Create("Screen");
    engine::ui::RequireRectTransform(*root);
    root->AddComponent<engine::ui::Canvas>();
    engine::GameObject* button = engine::GameObject::Create("Button");
    button->transform().SetParent(&root->transform(), false);
    engine::ui::RequireRectTransform(*button).SetSizeDelta(engine::Vector2(200.0f, 80.0f));
    button->AddComponent<engine::ui::Image>();
    button->AddComponent<engine::ui::Button>();
    Step(0.1f);
    EXPECT_TRUE(UnreachableControls(pointers, Screen(), [this] { Step(1.0f / 60.0f); }).empty());
    engine::GameObject* picture = engine::GameObject::Create("Picture");
    picture->transform().SetParent(&root->transform(), false);
    engine::ui::RequireRectTransform(*picture).SetSizeDelta(engine::Vector2(300.0f, 100.0f));
    picture->AddComponent<engine::ui::Image>();
    Step(0.1f);
    const std::vector<std::string> unreachable = UnreachableControls(pointers, Screen(), [this] { Step(1.0f / 60.0f); });
    ASSERT_EQ(unreachable.size(), 1u) << Lines(unreachable);
    EXPECT_NE(unreachable[0].find("Screen/Button is covered by Screen/Picture"), std::string::npos) << unreachable[0];
}

}  // namespace
}  // namespace contenttest
