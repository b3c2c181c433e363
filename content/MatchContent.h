#pragma once
// The match's content: unit, weapon, projectile and vehicle templates by resource path, the
// tuning they carry, and the match scene "MainLevelMap".
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "units/combat/ModuleConfig.h"
#include "units/combat/ProjectileConfig.h"
#include "units/kinds/UnitTypes.h"

class SpawnLoot;

namespace content {

inline constexpr const char* CharacterPlayerUnitPath = "Prefabs/Units/CharacterPlayerUnit";
inline constexpr const char* CharacterBotUnitPath = "Prefabs/Units/CharacterBotUnit";
inline constexpr const char* VehicleFlyPath = "Prefabs/Units/Vehicle/Vehicle_Fly";
inline constexpr const char* ModulePathPrefix = "Prefabs/Modules/";
inline constexpr const char* RiflePath = "Prefabs/Modules/Rifle";
inline constexpr const char* RocketLauncherPath = "Prefabs/Modules/RocketLauncher";
inline constexpr const char* BulletPath = "Prefabs/Projectiles/Bullet";
inline constexpr const char* RocketPath = "Prefabs/Projectiles/Rocket";
inline constexpr const char* MissilePath = "Prefabs/Projectiles/Missile";
inline constexpr const char* ShellPath = "Prefabs/Projectiles/Shell";
// The loot: one template per loot kind, the loot point used for death drops, the weapon models
// of the module loot under LootModelPathPrefix + weapon name.
inline constexpr const char* SmallArmorLootPath = "Prefabs/Loots/SmallArmor";
inline constexpr const char* BigArmorLootPath = "Prefabs/Loots/BigArmor";
inline constexpr const char* SmallHealthLootPath = "Prefabs/Loots/SmallHealth";
inline constexpr const char* BigHealthLootPath = "Prefabs/Loots/BigHealth";
inline constexpr const char* SmallAmmoLootPath = "Prefabs/Loots/SmallAmmo";
inline constexpr const char* BigAmmoLootPath = "Prefabs/Loots/BigAmmo";
inline constexpr const char* ModuleLootPath = "Prefabs/Loots/ModuleLoot";
inline constexpr const char* VehicleFlyLootPath = "Prefabs/Loots/Vehicle_FlyLoot";
inline constexpr const char* SpawnLootPath = "Prefabs/Loots/SpawnLoot";
inline constexpr const char* LootModelPathPrefix = "Prefabs/Loots/Models/";
// The skin models, by index: "Prefabs/Skins/Skin0" and on.
inline constexpr const char* SkinPathPrefix = "Prefabs/Skins/Skin";
inline constexpr const char* DamageTextPath = "Prefabs/UI/DamageText";
inline constexpr const char* ParachutePath = "Prefabs/Parachute";
// The grass patches and the characters' grass sense meet only each other: no other contact
// (the bodies, the bots' sensing volumes, the shots) reaches the grass or the sense.
inline constexpr int GrassLayer = 18;
inline constexpr int GrassSenseLayer = 19;
inline constexpr const char* CharacterAnimatorPath = "Animators/Character";
inline constexpr const char* FallAnimatorPath = "Animators/Fall";

// A weapon: its module template "Prefabs/Modules/<Name>", its loot model
// "Prefabs/Loots/Models/<Name>" when it lies in module loot, its tuning and what it fires.
struct WeaponTuning {
    std::string Name;
    std::shared_ptr<Modules::Core::ModuleConfig> Config;
    // One of the projectile templates below.
    std::string ProjectilePath;
    int FirePoints = 1;
    bool InModuleLoot = true;
};

// The island of "MainLevelMap": a disc of ground at height 0 in the sea, the safe zone at its
// centre.
struct IslandTuning {
    float Radius = 48.0f;
    // Spawn points (Tuning::SpawnPointCount) on two rings: this many on the inner one, the rest
    // on the outer one.
    int InnerSpawnPoints = 10;
    float InnerSpawnRadius = 22.0f;
    float OuterSpawnRadius = 40.0f;
    // Loot points on rings (count, radius), each ring turned by half a step against the last.
    std::vector<std::pair<int, float>> LootRings{{5, 7.0f}, {10, 15.0f}, {14, 30.0f}, {18, 44.0f}};
    // Crates and barrels on rings (count, radius) between the spawn and loot rings.
    std::vector<std::pair<int, float>> PropRings{{6, 11.0f}, {10, 35.0f}};
    // The UFO pad, the rocket stand and the wind turbine, on one ring.
    float ActionPropRadius = 18.5f;
    float PropHealth = 100.0f;
    // Grass patches (stealth) on one ring.
    int GrassPatches = 8;
    float GrassRadius = 26.0f;
    float GrassSize = 6.0f;
    // Seconds a unit stands in a loot to take it, and the vehicle loot's fall.
    float LootPickUpTime = 1.0f;
    float VehicleLootFallTime = 3.0f;
    float VehicleLootRandomRange = 2.0f;
    // The safe zone at the centre (tests that place their own units may leave it out); its radii
    // and steps (the zone's own defaults) and the segments of its circles.
    bool Zone = true;
    float ZoneOverallRadius = 50.0f;
    float ZoneStartRadius = 50.0f;
    float ZoneEndRadius = 5.0f;
    int ZoneSteps = 6;
    int CircleSegments = 64;
};

// What the templates and the match scene carry: every value a designer tunes is here, its
// default set in DefaultTuning (Tuning.cpp). The weapon and projectile configurations are shared
// by every copy; a test may change them (and the speeds) before it instantiates, and calls
// ResetTuning() afterwards.
struct Tuning {
    // Every weapon module, ObjectType 100 to 116 in order.
    std::vector<WeaponTuning> Weapons;
    // The rifle's and the rocket launcher's configurations (also in Weapons).
    std::shared_ptr<Modules::Core::ModuleConfig> Rifle;
    std::shared_ptr<Modules::Core::ModuleConfig> RocketLauncher;
    std::shared_ptr<Modules::Core::ProjectileConfig> Bullet;
    std::shared_ptr<Modules::Core::ProjectileConfig> Rocket;
    std::shared_ptr<Modules::Core::ProjectileConfig> Missile;
    std::shared_ptr<Modules::Core::ProjectileConfig> Shell;
    int RifleFirePoints = 1;
    float CharacterSpeed = 6.0f;
    float BotSpeed = 6.0f;
    float VehicleSpeed = 5.0f;
    IslandTuning Island;
    // The island's spawn points: one for each of the 20 units and one more.
    int SpawnPointCount = 24;
    // Whether the match scene's bot spawner runs.
    bool BotsTurnOn = true;
    // Whether the local player comes down by parachute once the match has started.
    bool PlayerLands = true;

    // The weapon of a type, or none.
    const WeaponTuning* Weapon(ObjectType type) const;
};

Tuning& CurrentTuning();
void ResetTuning();

// Called by RegisterAll.
void RegisterTemplates();
void RegisterLootTemplates();
void RegisterAnimators();

// The colour of the weapon at `index` of the tuning's weapons: its loot model's and its HUD icon's.
engine::Color WeaponColour(std::size_t index);

// Gives a loot point the loot template of each kind.
void FillLootPoint(SpawnLoot& point);
void RegisterScenes();
// Names the grass layers and keeps them to each other in the physics world now running.
void SetUpGrassLayers();

}  // namespace content
