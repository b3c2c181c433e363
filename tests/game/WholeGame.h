#pragma once
// The whole game on a fresh headless engine: the login against the backend in this process,
// the menu, and its way into the match, as a player goes through them.
#include <string>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "match/LoadingManager.h"
#include "online/BackendConnection.h"
#include "tests/online/OnlineFixture.h"

namespace gametest {

class WholeGameTest : public onlinetest::OnlineTest {
protected:
    void SetUp() override {
        engine::Application::SetHeadless(true);
        content::RegisterAll();
        app::InstallEngineModules(engine, true);
        engine::Screen::SetResolution(1920, 1080, false);
        engine::Settings::SetString(OnlineSettings::SignInUserId, "g123");
        engine::Settings::SetString(OnlineSettings::SignInUserName, "Alice");
    }
    void TearDown() override { content::ResetTuning(); }

    std::string Scene() { return engine.activeScene().name(); }

    // From the login through the menu into the match, as a player gets there.
    void PlayIntoTheMatch() {
        engine.LoadScene(LoadingManager::LoginScene);
        ASSERT_TRUE(RunUntil([&] { return Scene() == LoadingManager::MenuScene; }, 1200)) << "stuck in " << Scene();
        Frames(30);
        engine::GameObject* offline = engine::FindGameObject("OfflineMatch");
        ASSERT_NE(offline, nullptr);
        offline->GetComponent<engine::ui::Button>()->Press();
        ASSERT_TRUE(RunUntil([&] { return Scene() == LoadingManager::BattleScene; }, 1200)) << "stuck in " << Scene();
    }
};

}  // namespace gametest
