// The social canvas and the match search in the "MainMenu" scene as the game builds it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "tests/support/TempSettingsFolder.h"
#include "tests/ui/menu/FakeOnline.h"
#include "tests/ui/social/SocialFixture.h"
#include "ui/social/FriendsTab.h"
#include "ui/social/Notifications.h"
#include "ui/social/SocialCanvases.h"

using namespace socialtest;

namespace {

// Runs the real menu scene against two fakes, one for the social service and one for the match
// search. Tests press buttons by object name, let frames pass, then read what the controllers show
// or what the fakes recorded.
class SocialSceneTest : public EngineTest {
protected:
    void SetUp() override {
        setenv("LC_ALL", "en_US.UTF-8", 1);
        content::RegisterAll();
        content::CurrentTuning().PlayerLands = false;
        content::CurrentTuning().BotsTurnOn = false;
        app::InstallEngineModules(engine, true);
        // Both fakes and the cached table are in place before LoadScene, so whatever the scene
        // asks for as it starts is already there.
        online.emplace();
        menuOnline.emplace();
        FriendsInfo table;
        table.Friends = {"f"};
        table.InRequest = {"r"};
        online->cached = table;
        online->accounts = {{"f", Player("f", "Fay", 1001)}, {"r", Player("r", "Rex", 2002)}};
        engine.LoadScene("MainMenu");
        Frames(2);
    }
    void TearDown() override {
        menuOnline.reset();
        online.reset();
        content::ResetTuning();
        unsetenv("LC_ALL");
    }
    // Null when no object has the name, and also when the object found has no Button on it.
    static engine::ui::Button* ButtonNamed(const char* name) {
        engine::GameObject* o = engine::FindGameObject(name);
        return o ? o->GetComponent<engine::ui::Button>() : nullptr;
    }

    TempSettingsFolder folder{"quorvex-social-scene"};
    std::optional<FakeSocial> online;
    std::optional<FakeOnline> menuOnline;
};

TEST_F(SocialSceneTest, PlayPageButtonsSearchAndCancel) {
    auto* main = engine::FindObjectOfType<MainCanvasController>();
    ASSERT_NE(main, nullptr);
    main->_findMatchBtn->Press();
    // Sixty frames pass before the check, so a repeated search within that time would also show as
    // a second entry.
    Frames(60);
    ASSERT_EQ(menuOnline->searches.size(), 1u);
    EXPECT_EQ(menuOnline->searches[0].code, "QuorvexClassic");
    EXPECT_FALSE(menuOnline->searches[0].cancel);
}

TEST_F(SocialSceneTest, SocialCanvasOpensOverTheMenuWithTheCachedFriendsAndRequests) {
    // Looked up while the menu is showing; the same pointer is then checked when the menu is
    // hidden and when it is back.
    engine::GameObject* menuCanvas = engine::FindGameObject("MainMenuCanvas");
    ASSERT_NE(menuCanvas, nullptr);
    online->AnswerAllAccounts();
    ButtonNamed("SocialOpen")->Press();
    engine::GameObject* social = engine::FindGameObject("SocialCanvasRoot");
    ASSERT_NE(social, nullptr);
    EXPECT_TRUE(social->activeSelf());
    EXPECT_FALSE(menuCanvas->activeSelf());

    auto* tab = FriendsTabController::Instance();
    ASSERT_NE(tab, nullptr) << "made with the scene, though hidden";
    // Both "f" and "r" have accounts, but only the friend counts as a loaded profile; the request
    // shows through the notification root below.
    ASSERT_EQ(tab->LoadedProfiles().size(), 1u);
    EXPECT_EQ(tab->LoadedProfiles().front()->AccountInfo.GameSparksId, "f");
    auto* notices = NotificationCanvasController::Instance();
    ASSERT_NE(notices, nullptr);
    EXPECT_TRUE(notices->NotificationRoot->activeSelf()) << "the cached request is shown";

    ButtonNamed("SocialClose")->Press();
    EXPECT_FALSE(social->activeSelf());
    EXPECT_TRUE(menuCanvas->activeSelf());
}

}  // namespace
