#pragma once
// The match's content: unit, weapon, projectile and vehicle templates by resource path, the
// tuning they carry, and the match scene "MainLevelMap".
#include <memory>

#include "units/combat/ModuleConfig.h"
#include "units/combat/ProjectileConfig.h"

namespace content {

inline constexpr const char* CharacterPlayerUnitPath = "Prefabs/Units/CharacterPlayerUnit";
inline constexpr const char* CharacterBotUnitPath = "Prefabs/Units/CharacterBotUnit";
inline constexpr const char* VehicleFlyPath = "Prefabs/Units/Vehicle/Vehicle_Fly";
inline constexpr const char* RiflePath = "Prefabs/Modules/Rifle";
inline constexpr const char* RocketLauncherPath = "Prefabs/Modules/RocketLauncher";
inline constexpr const char* BulletPath = "Prefabs/Projectiles/Bullet";
inline constexpr const char* RocketPath = "Prefabs/Projectiles/Rocket";
inline constexpr const char* DamageTextPath = "Prefabs/UI/DamageText";
inline constexpr const char* ParachutePath = "Prefabs/Parachute";

// What the templates carry. The weapon and projectile configurations are shared by every
// copy; a test may change them (and the speeds) before it instantiates, and calls
// ResetTuning() afterwards.
struct Tuning {
    std::shared_ptr<Modules::Core::ModuleConfig> Rifle;
    std::shared_ptr<Modules::Core::ModuleConfig> RocketLauncher;
    std::shared_ptr<Modules::Core::ProjectileConfig> Bullet;
    std::shared_ptr<Modules::Core::ProjectileConfig> Rocket;
    int RifleFirePoints = 1;
    float CharacterSpeed = 5.0f;
    float BotSpeed = 6.0f;
    float VehicleSpeed = 5.0f;
    // Spawn points of the match scene, on a ring round its centre.
    int SpawnPointCount = 21;
    float SpawnRingRadius = 30.0f;
    // Whether the match scene's bot spawner runs.
    bool BotsTurnOn = true;
    // Whether the local player comes down by parachute once the match has started.
    bool PlayerLands = true;
};

Tuning& CurrentTuning();
void ResetTuning();

// Called by RegisterAll.
void RegisterTemplates();
void RegisterScenes();

}  // namespace content
