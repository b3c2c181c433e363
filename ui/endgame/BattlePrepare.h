#pragma once
// The pre-battle panel the match session drives: a count-down while it waits for the players,
// then the big ready count-down before the start. Both count in real time, so slow motion
// leaves them alone.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/ui/Image.h"
#include "match/MatchHooks.h"
#include "units/visual/TextLabel.h"

namespace MainMenu {

class BattlePrepare : public engine::Component, public IBattlePrepare {
public:
    engine::Ref<TextLabel> BigTimer;
    engine::Ref<TextLabel> WaitingForPlayers;
    engine::Ref<TextLabel> ReadyForBattle;

    // Each shows time, time - 1, ..., 0, one a real-time second, and ends a second after the 0.
    engine::Task WaitPlayersTimer(float time) override;
    engine::Task ReadyForBattleTimer(float time) override;
    void SetPlayerCount(int) override {}
    // The images of the children of "PlayerIcons", in child order.
    void AddIcons();
    const std::vector<engine::Ref<engine::ui::Image>>& PlayerIcons() const { return _playerIcons; }

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<engine::ui::Image>> _playerIcons;
};

}  // namespace MainMenu
