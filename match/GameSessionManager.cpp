/*
 * Drives a match through its start and end as coroutines and events. Start runs StartSequence,
 * which waits for the other players when a network stream exists, plays the panel's count-down and
 * finishes in StartGame. MatchEndEvent stores the result and calls EndGame, which tells both its
 * own listeners and those of the shared hooks, at once and again after a delay.
 */
#include "match/GameSessionManager.h"

#include "backend/relay/RelayRecordPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "match/RTPacketParsers.h"
#include "network/NetworkManager.h"
#include "units/hooks/CombatHooks.h"

using GameSparks::NetworkFramework::Managers::NetworkManager;

void GameSessionManager::Awake() {
    UnitHooks::Current().WatchTutorials.Provide(*this, [this] { return WatchTutorials; });
    CombatHooks::Current().GameEnded.Provide(*this, [this] { return GameEnded; });
}

void GameSessionManager::Start() { StartCoroutine(StartSequence()); }

void GameSessionManager::InjectImReady() {
    // Without the operation nothing is sent, yet StartSequence goes on and its wait is still
    // bounded by the timer.
    if (!RTPacketParsers::ImReady) {
        engine::Log::Error("ImReady: the match relay operations are not set up");
        return;
    }
    backend::PooledRecord record = backend::RelayRecordPool::Shared().Take();
    RTPacketParsers::ImReady->Inject(*record);
}

engine::Task GameSessionManager::StartSequence() {
    MatchHooks& hooks = MatchHooks::Current();
    if (hooks.EventLevelStart) hooks.EventLevelStart();

    NetworkManager* manager = NetworkManager::Instance();
    if (manager && manager->NetworkStream()) {
        InjectImReady();
        engine::TaskHandle waiting;
        // The panel's timer runs beside the wait below; its handle is kept because the players may
        // be ready before it ends.
        if (IBattlePrepare* panel = BattlePrepareMenu.Get())
            waiting = BattlePrepareMenu.component()->StartCoroutine(panel->WaitPlayersTimer(AwaitLoadingPlayerTime));
        // Looks the manager up on each test, since it may go away during the wait; a missing one
        // counts as not loaded.
        std::function<bool()> allLoaded = [] {
            NetworkManager* m = NetworkManager::Instance();
            return m && m->AllPlayersIsLoaded;
        };
        co_await WaitUntilWithTimer(AwaitLoadingPlayerTime, allLoaded);
        if (IBattlePrepare* panel = BattlePrepareMenu.Get()) {
            // Stopped before the next count-down starts, or two timers would drive the same panel.
            BattlePrepareMenu.component()->StopCoroutine(waiting);
            panel->SetPlayerCount(30);
        }
    }
    if (IBattlePrepare* panel = BattlePrepareMenu.Get()) {
        engine::Task countDown = panel->ReadyForBattleTimer(PrepareBattleTime);
        co_await RunPanelTimer(std::move(countDown));
    } else {
        engine::Log::Warning("GameSessionManager: no match-start panel, the match starts without a count-down");
    }

    if (engine::Component* panel = BattlePrepareMenu.component()) panel->gameObject().SetActive(false);
    if (hooks.SetMasterVolume) hooks.SetMasterVolume(0.0f);
    // Listeners here still see GameStarted as false; those of AfterGameStartedEvent see it as
    // true.
    BeforeGameStartedEvent.Invoke();
    StartGame();
}

// Needs a live panel, which the caller has checked. The Ref ends the wait if the panel is
// destroyed, when its timer could no longer be asked about.
engine::Task GameSessionManager::RunPanelTimer(engine::Task timer) {
    engine::Component* panel = BattlePrepareMenu.component();
    const engine::TaskHandle handle = panel->StartCoroutine(std::move(timer));
    const engine::Ref<engine::Component> owner(panel);
    auto ended = [owner, handle] { return !owner || !owner->IsRunning(handle); };
    co_await engine::WaitUntil(ended);
}

engine::Task GameSessionManager::WaitUntilWithTimer(float waitTime, std::function<bool()> condition) {
    float remaining = waitTime;
    for (;;) {
        // Lowered before the test, so 20 allows 20 tests with 19 waits between them, and a limit
        // of 1 or less never waits. The caller isn't told which condition ended it.
        remaining -= 1.0f;
        if (condition() || remaining <= 0.0f) co_return;
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

engine::Task GameSessionManager::PeriodicInjectImReady() {
    for (;;) {
        InjectImReady();
        co_await engine::WaitForSecondsRealtime(3.0f);
    }
}

void GameSessionManager::StartGame() {
    GameStarted = true;
    AfterGameStartedEvent.Invoke();
}

void GameSessionManager::EndGame() {
    // Set before the events so that their listeners already read the match as ended.
    GameEnded = true;
    MatchHooks& hooks = MatchHooks::Current();
    if (hooks.FadeMasterVolume) hooks.FadeMasterVolume(-10.0f, 1.0f);
    GameEndedEvent.Invoke();
    UnitHooks::Current().GameEndedEvent.Invoke();
    StartCoroutine(EndGameAfter1Second());
}

engine::Task GameSessionManager::EndGameAfter1Second() {
    co_await engine::WaitForSecondsRealtime(2.0f);
    GameEndedAfter1SecondEvent.Invoke();
    CombatHooks::Current().GameEndedAfter1SecondEvent.Invoke();
}

void GameSessionManager::MatchEndEvent(bool youWon) {
    // Stored first, because listeners raised by EndGame may ask VictoryOrNot.
    _endGameType = youWon ? EndGameType::Win : EndGameType::Lose;
    EndGame();
}
