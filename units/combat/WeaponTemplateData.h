#pragma once
// Components of weapon templates that only hold data: nothing in the game reads them.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace Modules::Core {
class Module;
}

// Remembers the module on its object; nothing calls OnBuildingDamage.
class SpeedByShootControl : public engine::Component {
public:
    void OnBuildingDamage() { _newSpeed = 0.0f; }
    float NewSpeed() const { return _newSpeed; }

protected:
    void Start() override;

private:
    engine::Ref<Modules::Core::Module> _module;
    float _newSpeed = 1.0f;
};

class EmiRangeModule : public engine::Component {
public:
    float RangeRadius = 3.5f;
};
