#pragma once
// The plain find-match menu: find and cancel buttons that start or stop the match search,
// the player's name, and once the relay is connected a load of "Level_2" behind a slider;
// and the panel shown during a search, with its elapsed seconds and a player counter that
// is a simulation (it moves by chance, not by what the server knows).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/hooks/OnlineHooks.h"

namespace MainMenu {

class MenuManager : public engine::Component {
public:
    static constexpr const char* BattleShortCode = "QuorvexClassic";
    static constexpr const char* SceneName = "Level_2";

    engine::Ref<engine::ui::Button> _findMatchBtn;
    engine::Ref<engine::ui::Button> _cancelMatchBtn;
    engine::Ref<engine::ui::Slider> _loadingSlider;
    engine::Ref<engine::ui::RichText> _nickname;

    const std::shared_ptr<engine::AsyncOperation>& sceneLoad() const { return _sceneAo; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowButtons(bool find, bool cancel);
    void WriteNickname();
    engine::Task LoadLevel();

    std::shared_ptr<engine::AsyncOperation> _sceneAo;
    engine::SubscriptionId _onStart = 0, _onCancel = 0, _onFound = 0, _onNotFound = 0, _onConnected = 0;
    OnlineHooksData::IAccountData* _account = nullptr;
    engine::SubscriptionId _onAccount = 0;
};

class SearchbattleInfoController : public engine::Component {
public:
    static constexpr int MaxPlayers = 32;

    engine::Ref<engine::ui::RichText> PlayersCount;
    engine::Ref<engine::ui::RichText> Timer;

    // One step of the simulated counter: up by 1 or 2; from 32 on, down by 2 to 5.
    static int NextCount(int count);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task CountSeconds();
    engine::Task CountPlayers();
};

}  // namespace MainMenu
