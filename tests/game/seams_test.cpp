// The match scene reached as the game reaches it (login against the backend in this process,
// the menu, its way into the match): every seam the lower parts left has its provider there.
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "foundation/Service.h"
#include "match/ArenaHooks.h"
#include "match/LandingHooks.h"
#include "match/LoadingManager.h"
#include "match/MatchHooks.h"
#include "network/DebugRemotePosition.h"
#include "network/ScriptMessageParser.h"
#include "online/LoginSystem.h"
#include "presentation/PresentationHooks.h"
#include "tests/online/OnlineFixture.h"
#include "ui/hooks/OnlineHooks.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/UnitHooks.h"
#include "units/hooks/VisualHooks.h"

namespace {

class WholeGameTest : public onlinetest::OnlineTest {
protected:
    void SetUp() override {
        engine::Application::SetHeadless(true);
        content::RegisterAll();
        content::CurrentTuning().PlayerLands = false;
        app::InstallEngineModules(engine, true);
        engine::Screen::SetResolution(1920, 1080, false);
        engine::Settings::SetString(OnlineSettings::SignInUserId, "g123");
        engine::Settings::SetString(OnlineSettings::SignInUserName, "Alice");
    }
    void TearDown() override { content::ResetTuning(); }

    std::string Scene() { return engine.activeScene().name(); }

    // Every table of seams of this engine, so each one's services are made and listed.
    static void TouchEveryTable() {
        (void)UnitHooks::Current();
        (void)CombatHooks::Current();
        (void)VisualHooks::Current();
        (void)MatchHooks::Current();
        (void)LandingHooks::Current();
        (void)ArenaHooks::Current();
        (void)PresentationHooks::Current();
        (void)OnlineHooks::Current();
        (void)GameSparks::NetworkFramework::Parser::ScriptMessageParserCore::ScriptMessageHooks::Current();
    }

    // From the login into the match, as a player gets there.
    void PlayIntoTheMatch() {
        engine.LoadScene("Login");
        ASSERT_TRUE(RunUntil([&] { return Scene() == "MainMenu"; }, 1200)) << "stuck in " << Scene();
        Frames(30);
        engine::GameObject* offline = engine::FindGameObject("OfflineMatch");
        ASSERT_NE(offline, nullptr);
        offline->GetComponent<engine::ui::Button>()->Press();
        ASSERT_TRUE(RunUntil([&] { return Scene() == LoadingManager::BattleScene; }, 1200)) << "stuck in " << Scene();
        // Long enough for the start sequence, the bots and the HUD to be up.
        Frames(600);
    }
};

TEST_F(WholeGameTest, EverySeamHasItsProviderInTheMatch) {
    PlayIntoTheMatch();
    if (HasFatalFailure()) return;
    TouchEveryTable();
    std::vector<std::string> empty;
    for (const auto* service : Extentions::Patterns::ServiceEntry::Live())
        if (!service->IsServed()) empty.push_back(service->name());
    EXPECT_TRUE(empty.empty()) << "nothing provides: " << testing::PrintToString(empty);
    EXPECT_TRUE(GameSparks::NetworkFramework::Extention::DebugRemotePosition::CurrentPing().has_value())
        << "nothing provides the backend ping";
    for (const std::string& line : problems) EXPECT_EQ(line.find("nothing provides"), std::string::npos) << line;
}

}  // namespace
