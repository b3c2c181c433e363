#pragma once
// Tuning of a weapon kind; every weapon is one Module made distinct by its configuration.
#include "engine/math/Vector2.h"
#include "units/kinds/UnitTypes.h"

namespace Modules::Core {

// The camera shake of the local player's shot.
struct ShakeSettings {
    float Magnitude = 1.0f;
    float Roughness = 1.0f;
    float FadeIn = 0.1f;
    float FadeOut = 0.5f;
};

struct ModuleConfig {
    ObjectType ModuleType = ObjectType::Null;
    // Seconds between shots.
    float Cooldown = 0.1f;
    // Pause between the fire points of one shot (two or more fire points).
    float DelayBetweenShoots = 0.0f;
    // Aim range of bots and flight distance of the projectiles, in metres.
    float Range = 10.0f;
    // Nothing reads it.
    short SmallAmmo = 10;
    // Rounds per spare magazine: a shot costs 1 / BigAmmo of spare ammunition.
    short BigAmmo = 25;
    // The magazine a new module starts with.
    short DefaultAmmoCount = 60;
    // x: normal damage, y: critical damage.
    engine::Vector2 Damage;
    // Percent chance of a critical hit.
    int CritChance = 50;
    // Spread fan in degrees across the fire points of the local player's weapon.
    int BulletsAngledArea = 45;
    // Projectiles lose damage over their flight.
    bool ControlDamageByDistance = false;
    ShakeSettings CameraShakeSettings;

    // One shot's share of a spare magazine.
    float AmmoStep() const { return BigAmmo > 0 ? 1.0f / static_cast<float>(BigAmmo) : 1.0f; }
};

}  // namespace Modules::Core
