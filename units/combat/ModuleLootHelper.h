#pragma once
// Marks a weapon model (a loot model or a back model) with the weapon kind it stands for.
#include "engine/core/Component.h"
#include "units/kinds/UnitTypes.h"

class ModuleLootHelper : public engine::Component {
public:
    ObjectType Type = ObjectType::Null;
};
