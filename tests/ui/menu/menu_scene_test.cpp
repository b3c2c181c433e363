// The "MainMenu" scene as the game loads it, headless: its texts in the system language,
// the pages turned by the tabs and by a swipe, the deck built, a setting toggled from its
// button, and the way into the offline match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "presentation/audio/MenuSounds.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempSettingsFolder.h"
#include "ui/hooks/OnlineHooks.h"
#include "ui/menu/AnimateButton.h"
#include "ui/menu/CardsChoosing.h"
#include "ui/menu/Localization.h"
#include "ui/menu/MovableContent.h"
#include "ui/menu/Setting.h"

namespace {

// Loads the real menu scene into a headless engine, drives it by pressing buttons or scripting
// touches, runs frames and reads the outcome back from the scene's components. SetUp registers the
// content, installs the modules, loads the scene and only then looks up the page strip. The page
// tests read the strip's x, which moves left by one 1920-wide screen per page: 0 for the profile,
// -1920 for play, -3840 for the cards.
class MenuSceneTest : public EngineTest {
protected:
    void SetUp() override {
        // Set before the scene loads, because a test below compares a label with its English text.
        setenv("LC_ALL", "en_US.UTF-8", 1);
        content::RegisterAll();
        content::CurrentTuning().PlayerLands = false;
        content::CurrentTuning().BotsTurnOn = false;
        app::InstallEngineModules(engine, true);
        // The page offsets and the touch positions in the tests are counted for this size; another
        // width would break both.
        engine::Screen::SetResolution(1920, 1080, false);
        engine.LoadScene("MainMenu");
        Frames(2);
        pages = engine::FindObjectOfType<MainMenu::MoveContent>();
        // A fatal failure here makes gtest skip the test body, so the tests can use the pages
        // without checking them again.
        ASSERT_NE(pages, nullptr);
    }
    void TearDown() override {
        content::ResetTuning();
        unsetenv("LC_ALL");
    }
    // Gives null both for a missing object and for one without a button, so one assertion covers
    // the two.
    engine::ui::Button* ButtonNamed(const char* name) const {
        engine::GameObject* o = engine::FindGameObject(name);
        return o ? o->GetComponent<engine::ui::Button>() : nullptr;
    }

    // A member, so it is in place before SetUp loads the scene and stays until after TearDown.
    TempSettingsFolder folder{"quorvex-menu-scene"};
    MainMenu::MoveContent* pages = nullptr;
};

TEST_F(MenuSceneTest, OpensOnThePlayPageWithItsTextsAndDeck) {
    // Leaves the strip time to come to rest before its position is read.
    Frames(90);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, -1920.0f, 1.0f);
    auto* manager = MainMenu::LocalizationManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsReady());
    engine::GameObject* offline = engine::FindGameObject("OfflineMatch");
    ASSERT_NE(offline, nullptr);
    // The caption is the first child of the button object, not a component of the button itself.
    EXPECT_EQ(offline->transform().GetChild(0)->gameObject().GetComponent<engine::ui::Text>()->text(),
              "Play with bots");
    for (const auto* label : engine::FindObjectsOfType<engine::ui::Text>())
        EXPECT_NE(label->text(), MainMenu::LocalizationManager::MissingText) << label->gameObject().name();
    auto* cards = MainMenu::CardsChoosing::Instance();
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->DeckCards.size(), 11u);
}

// A press pops a button once: no button of the menu or its social canvas carries two pops.
TEST_F(MenuSceneTest, EveryAnimatedButtonPopsOnce) {
    int buttons = 0;
    for (auto* pop : engine::FindObjectsOfType<MainMenu::AnimateButton>(true)) {
        ++buttons;
        EXPECT_EQ(pop->gameObject().GetComponents<MainMenu::AnimateButton>().size(), 1u) << pop->gameObject().name();
    }
    // Without this count the test would pass when the search finds no animated button at all.
    EXPECT_GT(buttons, 10);
}

TEST_F(MenuSceneTest, TabsAndSwipesTurnThePages) {
    ASSERT_NE(ButtonNamed("menu_cards"), nullptr);
    // Calls the button directly, with no touch involved; the next test but one of the tabs goes
    // through the input.
    ButtonNamed("menu_cards")->Press();
    Frames(90);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, -3840.0f, 1.0f);
    ButtonNamed("menu_profile")->Press();
    Frames(90);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, 0.0f, 1.0f);
    // A leftward flick goes back to the play page.
    const long long f = engine::Time::frameCount() + 1;
    engine::ScriptedInput& script = engine.GetSystem<engine::InputSystem>()->script();
    // The strip stands at 0 here, so 500 pixels to the left must advance it by exactly one page,
    // to -1920, and not on to the cards.
    script.Drag(0, engine::Vector2(1500, 600), engine::Vector2(1000, 600), f, 8);
    Frames(100);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, -1920.0f, 1.0f);
}

TEST_F(MenuSceneTest, TappedTabClicksPopsAndTurnsThePage) {
    engine::GameObject* tab = engine::FindGameObject("menu_cards");
    ASSERT_NE(tab, nullptr);
    auto* sounds = engine::FindObjectOfType<MenuSounds>();
    ASSERT_NE(sounds, nullptr);
    auto* source = sounds->GetComponent<engine::AudioSource>();
    // Copied before the tap, as the reference for both the grown and the restored size.
    const engine::Vector2 size = engine::ui::RequireRectTransform(*tab).sizeDelta();
    // The cards tab: 420 right of the centre in the bar at the top.
    const long long f = engine::Time::frameCount() + 1;
    engine::ScriptedInput& script = engine.GetSystem<engine::InputSystem>()->script();
    // With a 1920-wide screen the centre is at 960, and 960 + 420 = 1380. The release comes two
    // frames later, so the single frame run next sees the finger still down.
    script.TouchDown(0, engine::Vector2(1380, 1015), f);
    script.TouchUp(0, engine::Vector2(1380, 1015), f + 2);
    Frames(1);  // pressed: the click and the pop
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GT(engine::ui::RequireRectTransform(*tab).sizeDelta().x, size.x);
    Frames(90);
    // Compared exactly: a pop that came back only nearly to its size would let the tab drift with
    // repeated taps.
    EXPECT_TRUE(engine::ui::RequireRectTransform(*tab).sizeDelta() == size);
    EXPECT_NEAR(pages->content()->anchoredPosition().x, -3840.0f, 1.0f);
}

TEST_F(MenuSceneTest, SettingButtonFlipsItsSetting) {
    engine::ui::Button* sound = ButtonNamed("setting_sound");
    ASSERT_NE(sound, nullptr);
    // The fallback of -1 is neither on nor off, so a key that was never stored fails here instead
    // of passing for a value.
    EXPECT_EQ(engine::Settings::GetInt("SoundSetting", -1), 1);
    sound->Press();
    EXPECT_EQ(engine::Settings::GetInt("SoundSetting", -1), 0);
}

// The match loads at once whether or not a backend takes the offline ticket request: an offline
// player plays uncounted.
TEST_F(MenuSceneTest, PlayWithBotsLoadsTheOfflineMatch) {
    struct Case {
        const char* what;
        bool backend;
    };
    for (const Case c : {Case{"no backend hub", false}, Case{"a backend that cannot be reached", true}}) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh menu, since the one before it ended in the match scene.
        engine.LoadScene("MainMenu");
        Frames(2);
        std::vector<backend::EventRequest> sent;
        OnlineHooks::Current().SendEventRequest = nullptr;
        if (c.backend) {
            OnlineHooks::Current().SendEventRequest = [&sent](const backend::EventRequest& request,
                                                              std::function<void(const backend::Answer&)> onAnswer) {
                sent.push_back(request);
                // The failure is answered inside the call, before the press returns, and the match
                // still has to load.
                if (onAnswer) onAnswer(backend::Answer::NotReceived("not connected"));
            };
        }
        engine::ui::Button* offline = ButtonNamed("OfflineMatch");
        ASSERT_NE(offline, nullptr);
        offline->Press();
        // Stops as soon as the match scene is active; the limit of 600 frames turns a load that
        // never comes into a failure instead of a hang.
        for (int i = 0; i < 600 && engine.activeScene().name() != "MainLevelMap"; ++i) Frames(1);
        EXPECT_EQ(engine.activeScene().name(), "MainLevelMap");
        if (c.backend) {
            // Fatal, because the next lines index the first request.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].EventKey(), "OfflineMatchRequest");
            EXPECT_EQ(sent[0].Attributes().value("matchShortCode", ""), "QuorvexClassic");
        }
    }
    // The hook refers to a vector local to the loop, which no longer exists, so it must not stay
    // callable.
    OnlineHooks::Current().SendEventRequest = nullptr;
}

}  // namespace
