/*
 * Ends the match for the local client along two routes, each offered to the combat code as a hook
 * and each guarded by its own flag so that it acts once. EndGameManager::End marks a loss on the
 * session, clears the input and starts EndQueue, a coroutine that shows one screen after another.
 * EndGameMenu::End works out the final place and calls the session's MatchEndEvent, whose
 * GameEndedEvent gives SlowMoController its new target. The time scale then moves towards that
 * target frame by frame.
 */
#include "match/EndGameManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "foundation/GameControllers.h"
#include "match/GameSessionManager.h"
#include "units/combat/HealthBase.h"
#include "units/hooks/CombatHooks.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace {

UnitsController* Registry() {
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->UnitsController.Get() : nullptr;
}

void Deactivate(engine::Component* screen) {
    if (screen) screen->gameObject().SetActive(false);
}

}  // namespace

// ---------------------------------------------------------------- EndGameManager

void EndGameManager::Awake() {
    Singleton::Awake();
    // Captures this, not the value, so a caller gets the flag as it stands at the moment of
    // asking.
    UnitHooks::Current().EndGameIsFinish.Provide(*this, [this] { return std::optional<bool>(IsFinish); });
    CombatHooks::Current().EndGameManagerEnd.Provide(
        *this, [this](UnitBase* killer, int kills, bool isWinner, int rank) { End(killer, kills, isWinner, rank); });
}

void EndGameManager::End(UnitBase* killer, int kills, bool isWinner, int rank) {
    if (IsFinish) {
        engine::Log::Warning("EndGameManager: the match has ended already");
        return;
    }
    MatchHooks& hooks = MatchHooks::Current();
    if (hooks.EventLevelEnd) hooks.EventLevelEnd();
    IsFinish = true;
    // Only a loss is written here. A win reaches the session through EndGameMenu, and SetLost
    // raises no event, so this route alone starts no slow motion.
    if (!isWinner) {
        GameControllers* hub = GameControllers::Instance();
        if (GameSessionManager* session = hub ? hub->GameSessionManager.Get() : nullptr) session->SetLost();
    }
    for (const auto& object : ObjectsToDisable)
        if (engine::GameObject* o = object.Get()) o->SetActive(false);
    // The killer goes in as a Ref because the queue runs over many frames and the unit may be
    // destroyed before its turn comes.
    StartCoroutine(EndQueue(engine::Ref<UnitBase>(killer), kills, isWinner, rank));
    // A stick held at this moment would otherwise leave its last value standing in the controller.
    if (InputController* input = InputController::Instance()) {
        if (Joystick* stick = input->PositionStick.Get()) stick->Axis = engine::Vector2::zero;
        if (Joystick* stick = input->RotationStick.Get()) stick->Axis = engine::Vector2::zero;
        input->InputDir = input->MoveDir = input->RotationDir = engine::Vector3::zero;
    }
}

engine::Task EndGameManager::EndQueue(engine::Ref<UnitBase> killer, int kills, bool isWinner, int rank) {
    // Counted before the first wait, so units that die while the screens are up don't change the
    // number shown at the end.
    const UnitsController* registry = Registry();
    const int playersLeft = registry ? static_cast<int>(registry->EnemyUnits.size()) : 0;

    if (IPostScreen* post = PostScreen.Get()) {
        post->Show(rank);
        // The predicate holds its own copy of the reference. If the screen is destroyed while it
        // is showing, the reference tests false, which counts as finished, and the queue moves on
        // instead of waiting forever.
        const HookRef<IPostScreen> screen = PostScreen;
        auto done = [screen] { return !screen || screen->IsFinish(); };
        co_await engine::WaitUntil(done);
    }
    Deactivate(PostScreen.component());

    // Tested after the rank screen, not before it: the killer may have died or vanished meanwhile.
    // A null killer, or health that is no HealthBase, skips the observation too.
    const HealthBase* killerHealth = killer ? dynamic_cast<const HealthBase*>(killer->Health()) : nullptr;
    if (killerHealth && !killerHealth->IsDead) {
        if (IObservation* observation = Observation.Get()) {
            observation->Show(killer.Get());
            const HookRef<IObservation> screen = Observation;
            auto done = [screen] { return !screen || screen->IsFinish(); };
            co_await engine::WaitUntil(done);
        }
    }
    Deactivate(Observation.component());

    if (IAfterMatch* after = AfterMatch.Get()) {
        after->Show(kills, playersLeft, isWinner, rank);
        const HookRef<IAfterMatch> screen = AfterMatch;
        auto done = [screen] { return !screen || screen->IsFinish(); };
        co_await engine::WaitUntil(done);
    }
}

// ---------------------------------------------------------------- EndGameMenu

void EndGameMenu::Awake() {
    Singleton::Awake();
    CombatHooks::Current().EndGameMenuEnd.Provide(*this, [this](bool win) { End(win); });
}

void EndGameMenu::End(bool youWon) {
    if (_end) return;
    _end = true;
    GameControllers* hub = GameControllers::Instance();
    if (!hub) {
        engine::Log::Error("EndGameMenu: no GameControllers in the scene");
        return;
    }
    // The place is the number of enemies left plus one: none left gives "#1", four left give "#5".
    // Without a registry the count keeps its former value.
    if (const UnitsController* registry = hub->UnitsController.Get())
        CountInQueue = static_cast<int>(registry->EnemyUnits.size()) + 1;
    if (TextLabel* text = CountInQueueText.Get()) text->SetText("#" + std::to_string(CountInQueue));
    if (GameSessionManager* session = hub->GameSessionManager.Get())
        session->MatchEndEvent(youWon);
    else
        engine::Log::Error("EndGameMenu: no GameSessionManager on the hub");
}

// ---------------------------------------------------------------- SlowMoController

void SlowMoController::Start() {
    GameControllers* hub = GameControllers::Instance();
    GameSessionManager* session = hub ? hub->GameSessionManager.Get() : nullptr;
    if (!session) {
        engine::Log::Warning("SlowMoController: no GameSessionManager to follow");
        return;
    }
    // Changes the target only; the scale itself is moved in Update.
    session->GameEndedEvent.AddListener(*this, [this] { NewTime = 0.3f; });
}

void SlowMoController::Update() {
    // Starts from the engine's current scale, not from CurrentTimeScale, so a change made
    // elsewhere is eased from as well. The velocity member carries the motion from one frame to
    // the next and must not be reset in between.
    const float scale = engine::Mathf::SmoothDamp(engine::Time::timeScale(), NewTime, _newTimeVelocity, 0.5f,
                                                  engine::Time::deltaTime());
    engine::Time::SetTimeScale(scale);
    CurrentTimeScale = scale;
}

void SlowMoController::OnDestroy() {
    if (engine::Time::timeScale() != 1.0f) engine::Time::SetTimeScale(1.0f);
}
