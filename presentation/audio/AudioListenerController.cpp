#include "presentation/audio/AudioListenerController.h"

#include "engine/core/GameObject.h"
#include "foundation/GameControllers.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

// Update copies the active unit's position into _lastPos, then moves the listener's object only if
// it differs; without a hub, registry or unit, the stored position is used.
void AudioListenerController::Update() {
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    if (UnitBase* unit = registry ? registry->ActiveUnit() : nullptr) _lastPos = unit->transform().position();
    engine::GameObject* ears = listener.Get();
    if (ears && ears->transform().position() != _lastPos) ears->transform().SetPosition(_lastPos);
}
