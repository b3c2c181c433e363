#pragma once
// A unit's weapon slot. It equips weapon modules by kind, holds the unit's spare ammunition
// (counted in magazines), decides each frame whether the unit attacks and, after a short
// delay, lets its module fire; it stows an empty weapon on the character's back until more
// ammunition arrives, strikes with the bare hand when the unit has no weapon, counts the
// unit's kills and replicates weapon changes, spare ammunition and shots.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "network/NetworkBehaviour.h"
#include "units/combat/ModuleConfig.h"
#include "units/hooks/UnitHooks.h"
#include "units/kinds/UnitTypes.h"
#include "units/visual/TextLabel.h"

class UnitBase;

namespace Modules::Core {

class Module;
class WeaponBackHolder;

// One weapon kind the slot can equip: the template and the configuration its module carries.
struct ModuleTemplate {
    const engine::Template* Source = nullptr;
    std::shared_ptr<const ModuleConfig> Config;
};

class ModuleController : public NetworkBehaviour, public IWeaponSlot {
public:
    // Message kinds of the slot.
    enum Message : int { Equip = 0, SpareAmmo = 1, Shot = 2 };

    std::vector<ModuleTemplate> ModulesToSpawn;
    // Where new modules are created, and under which object.
    engine::Ref<engine::GameObject> SpawnPoint;
    engine::Ref<engine::GameObject> ModuleParent;
    // Optional magazine counter of the local player.
    engine::Ref<TextLabel> AmmoCountText;
    engine::Ref<Module> ActiveModule;
    // The stowed empty weapon; never set while a module is active.
    engine::Ref<Module> CashedModule;
    UnitOwner IsPlayer = UnitOwner::Player;
    bool ModulesCanBeRotated = true;
    // While false the slot only updates its counter (a vehicle without driver).
    bool Controllable = true;
    engine::Ref<UnitBase> Unit;
    float WaitTimeBeforeShoot = 0.5f;
    // Raised at every hand strike.
    engine::Event<> FightHandAction;

    // Spare ammunition in magazines: stores max(value, 0); the owner (or an offline client)
    // tells the others.
    float AdditiveAmmoCount() const { return _additiveAmmoCount; }
    void SetAdditiveAmmoCount(float value);
    void SetIsAttacking(bool value) { _isAttacking = value; }

    // Equips the weapon of a kind, replacing the active or stowed one.
    void SpawnModule(ObjectType moduleType);
    // One bare-hand strike (the animation's strike event); the hand index is not used.
    void FightHand(int handIndex);
    bool DisableVar() const { return true; }
    // Whether the attack delay has passed.
    bool CanAttack() const { return _canAttack; }

    // IWeaponSlot.
    bool IsAttacking() const override { return _isAttacking; }
    bool HasActiveModule() const override;
    bool ActiveModuleOnAttackNow() const override;
    engine::Vector3 ActiveModuleTargeted() const override;
    int DestroyedEnemiesCount() const override { return _destroyedEnemiesCount; }
    void SetDestroyedEnemiesCount(int count) override { _destroyedEnemiesCount = count; }
    void SetControllable(bool controllable) override { Controllable = controllable; }

    void OnNetworkPackage(NetworkPackage& package, int index) override;

    // The strike's reach and angle.
    static constexpr float HandRadius = 0.5f;
    static constexpr float HandAngle = 85.0f;
    static constexpr float HandDamage = 5.0f;

protected:
    void Update() override;

private:
    engine::Task WaitBeforeShoot();
    void StowOrUnstow();

    engine::Ref<WeaponBackHolder> _weaponBackHolder;
    int _destroyedEnemiesCount = 0;
    bool _canAttack = false;
    bool _startAttacking = false;
    float _additiveAmmoCount = 0.0f;
    bool _isAttacking = false;
    float _weaponAmmoStep = 0.04f;
};

}  // namespace Modules::Core
