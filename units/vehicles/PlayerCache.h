#pragma once
// Lets the vehicle loot find the unit inside a freshly created vehicle object.
#include "engine/core/Component.h"

class UnitBase;

class PlayerCache : public engine::Component {
public:
    engine::Ref<::UnitBase> UnitBase;
};
