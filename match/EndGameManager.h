#pragma once
// The end of the match for the local player. EndGameMenu catches the victory once and ends the
// match session; EndGameManager reports the level end, stops all unit input and plays the end
// screens in turn (rank, killer camera while the killer lives, after-match); SlowMoController
// slows the game down once the session has ended.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "foundation/Singleton.h"
#include "match/MatchHooks.h"
#include "units/hooks/UnitHooks.h"
#include "units/visual/TextLabel.h"

class UnitBase;

class EndGameManager : public Utilities::Patterns::Singleton<EndGameManager> {
public:
    std::vector<engine::Ref<engine::GameObject>> ObjectsToDisable;
    HookRef<IPostScreen> PostScreen;
    HookRef<IObservation> Observation;
    HookRef<IAfterMatch> AfterMatch;
    // Set once the end has begun; units read no input from then on.
    bool IsFinish = false;

    // Runs once per match: a second call (the player dying after a victory) is ignored.
    void End(UnitBase* killer, int kills, bool isWinner, int rank);

protected:
    void Awake() override;

private:
    engine::Task EndQueue(engine::Ref<UnitBase> killer, int kills, bool isWinner, int rank);
};

class EndGameMenu : public Extentions::Patterns::Singleton<EndGameMenu> {
public:
    engine::Ref<TextLabel> CountInQueueText;
    int CountInQueue = 0;

    // The victory hook: ends the match session, once.
    void End(bool youWon);
    bool DisableVar() const { return true; }

protected:
    void Awake() override;

private:
    bool _end = false;
};

class SlowMoController : public engine::Component {
public:
    float NewTime = 1.0f;
    float CurrentTimeScale = 1.0f;

    void SetNewTimeScale(float newTime) { NewTime = newTime; }

    void Update() override;

protected:
    void Start() override;
    // The time scale is the engine's, not the scene's: leaving the match gives it back.
    void OnDestroy() override;

private:
    float _newTimeVelocity = 0.0f;
};
