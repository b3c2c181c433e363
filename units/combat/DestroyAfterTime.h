#pragma once
// A timed self-destruction for short-lived objects such as the damage numbers.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// Destroys its own object deathTime seconds (game time) after its first activation, so a
// time set right after adding it counts.
class DestroyAfterTime : public engine::Component {
public:
    float deathTime = 0.0f;

protected:
    void Start() override { engine::Object::Destroy(&gameObject(), deathTime); }
};
