// The defaults of every tuning value of the content: weapons, projectiles, speeds, the island.
#include "content/MatchContent.h"

namespace content {

using Modules::Core::ModuleConfig;
using Modules::Core::MoveType;
using Modules::Core::ProjectileConfig;

namespace {

// The rows of kWeapons are filled by position, so a new or moved field here must be matched in
// each row; swapping neighbours of the same type, such as Cooldown and Range, would still compile.
struct WeaponRow {
    ObjectType Type;
    const char* Name;
    float Cooldown;
    float Range;
    float Damage;
    float CritDamage;
    int CritChance;
    short BigAmmo;
    short DefaultAmmoCount;
    const char* Projectile;
    // Multiplies the damage of a shot: Shotgun deals 12 a projectile from 5 points, so up to 60
    // without crits.
    int FirePoints;
    bool InModuleLoot;
};

// One row per weapon module, ObjectType 100 to 116. Damage is per projectile; a shot fires one
// from each fire point. The shield, the healing and the teleport are not in the module loot.
constexpr WeaponRow kWeapons[] = {
    {ObjectType::Laser, "Laser", 0.30f, 12.0f, 20.0f, 35.0f, 20, 20, 40, BulletPath, 1, true},
    {ObjectType::AirMissiles, "AirMissiles", 1.20f, 12.0f, 45.0f, 60.0f, 10, 6, 12, RocketPath, 2, true},
    {ObjectType::EmmiExplosion, "EmmiExplosion", 2.00f, 6.0f, 70.0f, 90.0f, 10, 4, 8, RocketPath, 1, true},
    {ObjectType::MachineGun, "MachineGun", 0.08f, 10.0f, 8.0f, 16.0f, 15, 50, 100, BulletPath, 1, true},
    {ObjectType::MicrowaveGun, "MicrowaveGun", 0.25f, 7.0f, 18.0f, 28.0f, 15, 20, 40, BulletPath, 1, true},
    {ObjectType::Shield, "Shield", 0.50f, 5.0f, 5.0f, 10.0f, 0, 10, 20, BulletPath, 1, false},
    {ObjectType::Healing, "Healing", 0.50f, 5.0f, 5.0f, 10.0f, 0, 10, 20, BulletPath, 1, false},
    {ObjectType::Miner, "Miner", 1.50f, 6.0f, 50.0f, 70.0f, 10, 5, 10, ShellPath, 1, true},
    {ObjectType::TeslaCoil, "TeslaCoil", 0.40f, 8.0f, 20.0f, 30.0f, 15, 15, 30, BulletPath, 1, true},
    {ObjectType::Mortar, "Mortar", 1.80f, 14.0f, 70.0f, 90.0f, 10, 5, 10, ShellPath, 1, true},
    {ObjectType::Teleport, "Teleport", 1.00f, 5.0f, 5.0f, 10.0f, 0, 5, 10, BulletPath, 1, false},
    {ObjectType::Cannon, "Cannon", 1.00f, 12.0f, 45.0f, 60.0f, 10, 8, 16, RocketPath, 1, true},
    {ObjectType::SniperRifle, "SniperRifle", 1.20f, 18.0f, 60.0f, 90.0f, 30, 5, 15, BulletPath, 1, true},
    {ObjectType::Shotgun, "Shotgun", 0.80f, 6.0f, 12.0f, 20.0f, 10, 8, 16, BulletPath, 5, true},
    {ObjectType::RocketLauncher, "RocketLauncher", 1.00f, 8.0f, 100.0f, 100.0f, 0, 25, 60, RocketPath, 1, true},
    {ObjectType::Rifle, "Rifle", 0.11f, 10.0f, 15.0f, 30.0f, 0, 25, 60, BulletPath, 1, true},
    {ObjectType::Uzi, "Uzi", 0.07f, 7.0f, 6.0f, 12.0f, 15, 40, 80, BulletPath, 1, true},
};

// Allocates new configs on each call, so two results share none and changing one leaves the other
// alone.
Tuning DefaultTuning() {
    Tuning t;
    for (const WeaponRow& row : kWeapons) {
        auto config = std::make_shared<ModuleConfig>();
        config->ModuleType = row.Type;
        config->Cooldown = row.Cooldown;
        config->Range = row.Range;
        // Normal damage goes in x and critical damage in y; Laser becomes (20, 35).
        config->Damage = engine::Vector2(row.Damage, row.CritDamage);
        config->CritChance = row.CritChance;
        config->BigAmmo = row.BigAmmo;
        config->DefaultAmmoCount = row.DefaultAmmoCount;
        t.Weapons.push_back(WeaponTuning{row.Name, config, row.Projectile, row.FirePoints, row.InModuleLoot});
        // Rifle and RocketLauncher share the config object of their entries in Weapons, so a
        // change made through one shows in the other.
        if (row.Type == ObjectType::Rifle) t.Rifle = config;
        if (row.Type == ObjectType::RocketLauncher) t.RocketLauncher = config;
    }
    t.Bullet = std::make_shared<ProjectileConfig>();
    t.Rocket = std::make_shared<ProjectileConfig>();
    t.Rocket->DoRangeDamage = true;
    t.Rocket->Range = 5.0f;
    t.Shell = std::make_shared<ProjectileConfig>();
    t.Shell->MovingType = MoveType::Parabola;
    t.Shell->DoRangeDamage = true;
    t.Shell->Range = 4.0f;
    return t;
}

}  // namespace

// Returns the first entry of this type, skipping entries without a config, or null when there is
// none. The pointer leads into the Weapons vector, so don't keep it across a change to that vector
// or a ResetTuning.
const WeaponTuning* Tuning::Weapon(ObjectType type) const {
    for (const WeaponTuning& w : Weapons)
        if (w.Config && w.Config->ModuleType == type) return &w;
    return nullptr;
}

// The one shared Tuning, built on the first call and handed out by mutable reference, so an edit
// reaches later readers.
Tuning& CurrentTuning() {
    static Tuning tuning = DefaultTuning();
    return tuning;
}

// Assigns into the same object, so references from CurrentTuning stay valid, while a shared config
// taken earlier keeps its old values.
void ResetTuning() { CurrentTuning() = DefaultTuning(); }

}  // namespace content
