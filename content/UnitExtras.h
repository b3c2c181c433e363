#pragma once
// What the unit and weapon templates carry beyond their mechanics: the weapons' animations and
// beams, the flying vehicle's crash, drop and unit cache, the damage number's end.
#include "units/kinds/UnitTypes.h"

namespace engine {
class GameObject;
}
namespace Modules::Core {
class Module;
}
class UnitBase;

namespace content {

// The animator controllers the weapon and vehicle animations drive.
void RegisterUnitExtraAnimators();

// On a weapon module's object: the machine gun's, missile pods' and cannon's animations, the
// beam weapons' lines that reach their range while they fire.
void AddWeaponVisuals(engine::GameObject& root, Modules::Core::Module& module, ObjectType type);

// On the flying vehicle: the wreck that crashes when it dies (its hull and spinning rotor), the
// cache the vehicle loot finds its unit by, and the drop whose end shows the entry circle.
void AddVehicleExtras(engine::GameObject& root, engine::GameObject& body, UnitBase& unit,
                      engine::GameObject& enterCircle);

}  // namespace content
