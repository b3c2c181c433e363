#pragma once
// Stand-ins for the match-start panel and the three end-of-match screens until the interface
// builds them: they keep the timing and the completion rules the match flow waits on, and show
// their texts, without layout, animation or experience. A close button is the Close() call.
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "match/MatchHooks.h"
#include "units/visual/TextLabel.h"

class BattlePrepareStandIn : public engine::Component, public IBattlePrepare {
public:
    engine::Ref<TextLabel> BigTimer;
    engine::Ref<TextLabel> WaitingForPlayers;
    engine::Ref<TextLabel> ReadyForBattle;

    // Each shows time, time - 1, ..., 0, one a real-time second, and ends a second after the 0.
    engine::Task WaitPlayersTimer(float time) override;
    engine::Task ReadyForBattleTimer(float time) override;
    void SetPlayerCount(int) override {}

protected:
    void Awake() override;
};

// Closes by itself 5 s of real time after it is shown.
class PostScreenStandIn : public engine::Component, public IPostScreen {
public:
    engine::Ref<TextLabel> RankText;

    void Show(int rank) override;
    bool IsFinish() const override { return _isFinish; }
    void Close() { _isFinish = true; }

private:
    engine::Task CloseLater();
    bool _isFinish = false;
};

// Closes when the killer dies, or 5 s of game time after it is shown.
class ObservationStandIn : public engine::Component, public IObservation {
public:
    engine::Ref<TextLabel> Name;

    void Show(UnitBase* killer) override;
    bool IsFinish() const override { return _isFinish; }
    void Close() { _isFinish = true; }

private:
    engine::Task Watch(engine::Ref<UnitBase> killer);
    bool _isFinish = false;
};

// Never finishes: its close button leaves the match for the main menu.
class AfterMatchStandIn : public engine::Component, public IAfterMatch {
public:
    engine::Ref<TextLabel> Header;
    engine::Ref<TextLabel> Kills;

    void Show(int kills, int usersLeft, bool isWinner, int rank) override;
    bool IsFinish() const override { return false; }
    bool Shown() const { return _shown; }
    // Drops the relay session and loads the main menu (when both the replication manager and
    // the scene loader exist).
    void Close();

private:
    bool _shown = false;
};
