#pragma once
// Seams between the match flow and the parts built on top of it: the match-start panel and the
// end-of-match screens (interface), the sound manager's master volume, the time of day, and
// analytics. The match runs without any of them; each fills its service in its own creation
// step (bound to its life) or implements an interface below on its component.
#include "engine/core/Engine.h"
#include "engine/core/Task.h"
#include "foundation/Service.h"

class UnitBase;

// The pre-battle panel the start sequence drives: both timers count down one real-time second
// a step, from `time` to 0.
class IBattlePrepare {
public:
    virtual ~IBattlePrepare() = default;
    virtual engine::Task WaitPlayersTimer(float time) = 0;
    virtual engine::Task ReadyForBattleTimer(float time) = 0;
    virtual void SetPlayerCount(int count) = 0;
};

// The end-of-match screens, played in turn; each sets IsFinish when the player is done with it.
class IPostScreen {
public:
    virtual ~IPostScreen() = default;
    virtual void Show(int rank) = 0;
    virtual bool IsFinish() const = 0;
};

class IObservation {
public:
    virtual ~IObservation() = default;
    virtual void Show(UnitBase* killer) = 0;
    virtual bool IsFinish() const = 0;
};

class IAfterMatch {
public:
    virtual ~IAfterMatch() = default;
    virtual void Show(int kills, int usersLeft, bool isWinner, int rank) = 0;
    virtual bool IsFinish() const = 0;
};

struct MatchHooks {
    template <class S>
    using Service = Extentions::Patterns::Service<S>;

    // The master volume in dB: at once, and faded over seconds of real time.
    Service<void(float)> SetMasterVolume{"SetMasterVolume"};
    Service<void(float newValue, float seconds)> FadeMasterVolume{"FadeMasterVolume"};
    // The time of day from relay operation 152, 0 to 1.
    Service<void(float currentTime)> InitializeTimeOfDay{"InitializeTimeOfDay"};
    // Analytics level start and end.
    Service<void()> EventLevelStart{"EventLevelStart"};
    Service<void()> EventLevelEnd{"EventLevelEnd"};

    static MatchHooks& Current() { return engine::Engine::Current().SingletonSlot<MatchHooks>(); }
};
