// A whole offline match as the game plays it: from the login into the match, through the end
// screens, and back to the menu on the same login.
#include <string>

#include "engine/core/Log.h"
#include "online/GameSparksManager.h"
#include "tests/game/WholeGame.h"
#include "ui/menu/AnimateButton.h"

namespace {

using gametest::WholeGameTest;

// Presses every end screen's close button that is up; true when one was.
bool PressCloseButtons() {
    bool pressed = false;
    for (MainMenu::AnimateButton* button : engine::FindObjectsOfType<MainMenu::AnimateButton>()) {
        if (button->gameObject().name() != "CloseButton" || !button->gameObject().activeInHierarchy()) continue;
        button->Press();
        pressed = true;
    }
    return pressed;
}

TEST_F(WholeGameTest, LoginMenuMatchEndScreensAndBackToTheMenu) {
    std::vector<std::string> exceptions;
    std::vector<std::string> errors;
    engine::Log::MessageReceived().Subscribe([&](const std::string& text, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Exception) exceptions.push_back(text);
        if (type == engine::LogType::Error) errors.push_back(text);
    });
    PlayIntoTheMatch();
    if (HasFatalFailure()) return;
    GameSparksManager* hub = GameSparksManager::Instance();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(hub->FullAccountData->StatisticsInfo().has_value()) << "the login loads the statistics";
    const int battles = hub->FullAccountData->StatisticsInfo()->Battles;

    // The idle player falls to the bots or the zone; its end screens come up in turn.
    int presses = 0;
    const bool back = RunUntil(
        [&] {
            if (engine.time().frameCount % 30 == 0 && PressCloseButtons()) ++presses;
            return Scene() == LoadingManager::MenuScene;
        },
        60 * 60 * 20, 1.0f / 30.0f);
    ASSERT_TRUE(back) << "still in " << Scene() << " after " << presses << " presses";
    EXPECT_GE(presses, 1);
    Frames(30);
    EXPECT_EQ(GameSparksManager::Instance(), hub) << "the login holds across the match";
    EXPECT_NE(engine::FindGameObject("OfflineMatch"), nullptr) << "the menu is built again";
    // The match with bots counts: the backend took its result.
    EXPECT_TRUE(RunUntil([&] { return hub->FullAccountData->StatisticsInfo()->Battles == battles + 1; }, 120))
        << "battles " << hub->FullAccountData->StatisticsInfo()->Battles << ", before the match " << battles;
    for (const std::string& e : exceptions) ADD_FAILURE() << "logged: " << e;
    for (const std::string& e : errors) {
        EXPECT_EQ(e.find("no match to report"), std::string::npos) << "logged: " << e;
    }
}

}  // namespace
