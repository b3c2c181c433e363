/*
 * Each time the panel is enabled, OnEnable fills in the result at once and then starts the timed
 * reveal. The result comes from the session's VictoryOrNot and picks both the header key and the
 * experience amount. Labels, button and managers are each checked separately, so a missing one
 * leaves only its own part unfilled.
 */
#include "ui/endgame/GameWinLosePanel.h"

#include <string>

#include "engine/core/Engine.h"
#include "foundation/GameControllers.h"
#include "match/GameSessionManager.h"
#include "match/LoadingManager.h"
#include "ui/menu/Localization.h"
#include "ui/menu/MenuButtons.h"

void GameWinLosePanel::OnEnable() {
    UpdateInfo();
    StartCoroutine(Reveal());
}

void GameWinLosePanel::UpdateInfo() {
    GameControllers* hub = GameControllers::Instance();
    const GameSessionManager* session = hub ? hub->GameSessionManager.Get() : nullptr;
    // Without a session there is no result to claim.
    const GameSessionManager::EndGameType result =
        session ? session->VictoryOrNot() : GameSessionManager::EndGameType::Draw;
    if (const MainMenu::LocalizationManager* texts = MainMenu::LocalizationManager::Instance()) {
        if (TextLabel* header = HeaderText.Get()) {
            header->SetFont(texts->CurrentFont());
            header->SetText(texts->GetLocalizedValue(result == GameSessionManager::EndGameType::Win    ? "victory"
                                                     : result == GameSessionManager::EndGameType::Lose ? "lose"
                                                                                                       : "draw"));
        }
    }
    // A win reads "+3", a loss or a draw "+0"; the tag colours only the unit after the number.
    if (TextLabel* xp = XpPlusCountText.Get())
        xp->SetText("+" + std::to_string(result == GameSessionManager::EndGameType::Win ? 3 : 0) +
                    " <color=#C516EFFF>XP</color>");
    if (MainMenu::CustomMenuButton* button = toMainMenu.Get(); button && !_menuListenerAdded) {
        // Set only once a button was found, so a panel enabled without one tries again the next
        // time.
        _menuListenerAdded = true;
        button->OnClick.AddListener(*this, [] { engine::Engine::Current().LoadScene(LoadingManager::MenuScene); });
    }
}

// The waits add up: the groups appear 0.15, 0.30, 0.45 and 0.80 s after enabling. Objects are only
// switched on here, so a group has to be inactive beforehand for its step to be seen.
engine::Task GameWinLosePanel::Reveal() {
    auto show = [](const std::vector<engine::Ref<engine::GameObject>>& objects) {
        for (const auto& object : objects)
            if (engine::GameObject* o = object.Get()) o->SetActive(true);
    };
    co_await engine::WaitForSeconds(0.15f);
    show(FirstShowObjects);
    co_await engine::WaitForSeconds(0.15f);
    show(SecondShowObjects);
    co_await engine::WaitForSeconds(0.15f);
    show(ThirdShowObjects);
    co_await engine::WaitForSeconds(0.35f);
    show(FourShowObjects);
}
