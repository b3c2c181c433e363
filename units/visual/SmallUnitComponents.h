#pragma once
// Small components of unit and weapon templates: a timed self-destruction for short-lived
// effects, and data holders that nothing in the game reads.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"

namespace Modules::Core {
class Module;
}

// Destroys its own object deathTime seconds (game time) after its first activation, so a
// time set right after adding it counts.
class DestroyAfterTime : public engine::Component {
public:
    float deathTime = 0.0f;

protected:
    void Start() override { engine::Object::Destroy(&gameObject(), deathTime); }
};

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

enum class EnemyType : int { Normal, Flock, Boss };

class Enemy : public engine::Component {
public:
    EnemyType type = EnemyType::Normal;
    int health = 0;
    float speed = 0.0f;
    engine::Color color;
    bool canSwim = false;
    int spawnersMask = 0;

    void Instantiate() {}
};
