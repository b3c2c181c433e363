/*
 * Start looks the module up once and keeps it.
 */
#include "units/combat/WeaponTemplateData.h"

#include "units/combat/Module.h"
#include "units/kinds/UnitBase.h"

void SpeedByShootControl::Start() { _module = GetComponent<Modules::Core::Module>(); }
