#pragma once
// The local player's current body as the HUD reads it, through the match hub; null outside a
// match or before the body exists.
#include "foundation/GameControllers.h"
#include "units/registry/UnitsController.h"

inline UnitBase* HudActiveUnit() {
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    return registry ? registry->ActiveUnit() : nullptr;
}
