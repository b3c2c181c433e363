#pragma once
// Turns and moves its object at fixed rates every frame (a spinning or drifting prop).
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class ConstantMotion : public Component {
public:
    // Degrees per second about each local axis, and units per second.
    Vector3 rotationSpeed = Vector3::zero;
    Vector3 translationSpeed = Vector3::zero;
    bool worldSpace = false;

protected:
    void Update() override;
};

}  // namespace engine
