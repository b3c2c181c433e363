/*
 * Gives other code one singleton through which to reach the scene's managers; it only stores
 * handles and has no logic of its own.
 */
#pragma once
// The match scene's service hub: one object holding the scene's main managers.
#include "engine/core/Object.h"
#include "foundation/Singleton.h"

// Forward declarations suffice for the handles below; code that uses a manager's members needs its
// full definition.
class LevelCameraController;
class TouchInputController;
class GameSessionManager;
class UnitsController;
class SpawnManager;
class UIController;
namespace Extentions::Pool {
class PoolManager;
}
class SoundManager;
class Level;
class TimeOfDay;

class GameControllers : public Extentions::Patterns::Singleton<GameControllers> {
public:
    // Set by the scene's setup.
    engine::Ref<::LevelCameraController> LevelCameraController;
    // The leading :: is needed because the field hides the class of the same name within this
    // scope.
    engine::Ref<::TouchInputController> TouchInputController;
    engine::Ref<::GameSessionManager> GameSessionManager;
    engine::Ref<::UnitsController> UnitsController;
    engine::Ref<::SpawnManager> SpawnManager;
    engine::Ref<::UIController> UIController;
    engine::Ref<Extentions::Pool::PoolManager> PoolManager;
    engine::Ref<::SoundManager> SoundManager;
    engine::Ref<::Level> Level;
    engine::Ref<::TimeOfDay> TimeOfDay;
};
