#pragma once
// The trigger a vehicle carries: it flattens the props it runs into and pushes their debris
// aside.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

class UnitBase;
namespace engine {
class Collider;
}

class DestroyByVehicle : public engine::Component {
public:
    // The vehicle unit carrying this trigger.
    engine::Ref<::UnitBase> UnitBase;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    // (v + jittered v) for the other collider, v pointing from the trigger to it.
    engine::Vector3 Push(const engine::Collider& other) const;
};
