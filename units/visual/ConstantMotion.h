#pragma once
// Turns and moves its object at fixed rates while enabled (rotor blades, a spinning wreck).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Vector3.h"

class ConstantMotion : public engine::Component {
public:
    // Degrees per second about the object's own axes.
    engine::Vector3 RotationSpeed;
    // Metres per second along the object's own axes.
    engine::Vector3 TranslationSpeed;

protected:
    void Update() override {
        const float dt = engine::Time::deltaTime();
        if (RotationSpeed != engine::Vector3::zero) transform().Rotate(RotationSpeed * dt, false);
        if (TranslationSpeed != engine::Vector3::zero) transform().Translate(TranslationSpeed * dt, false);
    }
};
