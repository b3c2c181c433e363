#pragma once
// A data holder of unit templates: nothing in the game reads it.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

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
