/*
 * Looks up the weapon module once, when the component starts.
 */
#include "units/visual/SmallUnitComponents.h"

#include "units/UnitBase.h"
#include "units/modules/Module.h"

void SpeedByShootControl::Start() { _module = GetComponent<Modules::Core::Module>(); }
