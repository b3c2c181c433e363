#include "units/visual/SmallUnitComponents.h"

#include "units/UnitBase.h"  // before Module.h, whose inline members need it
#include "units/modules/Module.h"

void SpeedByShootControl::Start() { _module = GetComponent<Modules::Core::Module>(); }
