#pragma once
// The beginning and the end of a match in the match scene. At the start it reports the level
// start, online tells the relay server that this client is ready and waits (at most
// AwaitLoadingPlayerTime checks, one a real-time second) for the answer that every player has
// loaded, lets the match-start panel count down, restores the master volume and raises the
// start events. At the end (the last enemy died) it marks the match ended, fades the master
// volume, raises the end event and, 2 s of real time later, the delayed end event. Every wait
// is in real time, so slow motion stretches none of them.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "match/MatchHooks.h"
#include "units/hooks/UnitHooks.h"

class GameSessionManager : public engine::Component {
public:
    enum class EndGameType : int { Win = 0, Lose = 1, Draw = 2 };

    bool GameStarted = false;
    bool GameEnded = false;
    // Editor-set; agents stand still and weapons stay out of range while it is set.
    bool WatchTutorials = false;
    engine::EventList<> BeforeGameStartedEvent;
    engine::EventList<> AfterGameStartedEvent;
    engine::EventList<> GameEndedEvent;
    // Raised 2 s of real time after the end, whatever its name says.
    engine::EventList<> GameEndedAfter1SecondEvent;
    HookRef<IBattlePrepare> BattlePrepareMenu;
    float AwaitLoadingPlayerTime = 20.0f;
    float PrepareBattleTime = 5.0f;

    EndGameType VictoryOrNot() const { return _endGameType; }
    // The local player's own death: the session runs on for the others, but this client lost.
    void SetLost() { _endGameType = EndGameType::Lose; }

    void StartGame();
    void EndGame();
    void MatchEndEvent(bool youWon);

    // Passes: lower the remaining time by 1, test the condition; done when it holds or no time
    // is left, else wait 1 s of real time and pass again.
    engine::Task WaitUntilWithTimer(float waitTime, std::function<bool()> condition);
    // Sends ImReady every 3 s of real time without end; nothing starts it.
    engine::Task PeriodicInjectImReady();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task StartSequence();
    engine::Task EndGameAfter1Second();
    // Runs one of the panel's timers on the panel and waits for its end (or the panel's).
    engine::Task RunPanelTimer(engine::Task timer);
    static void InjectImReady();

    EndGameType _endGameType = EndGameType::Win;
};
