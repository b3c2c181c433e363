#pragma once
// A weapon. Every weapon is this one class, made distinct by its ModuleConfig and by its
// template (fire points, projectile template, aim line, effects). The weapon slot creates it
// and calls Action each frame; the module decides whether it attacks, turns toward its aim
// point and fires: each shot uses one round, shakes the camera and vibrates the device for
// the local player, and launches one projectile per fire point with a normal or critical
// damage roll. The owner's shots reach the other clients through the slot's shot message,
// on which their copies fire the same shot.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "units/combat/ModuleConfig.h"
#include "units/hooks/CombatHooks.h"
#include "units/hooks/UnitHooks.h"

class UnitBase;

namespace Modules::Core {

class ModuleController;
class Projectile;

class Module : public engine::Component {
public:
    std::shared_ptr<const Core::ModuleConfig> ModuleConfig;
    // Raised at the start of every shot; the slot's listener sends the shot message.
    engine::EventList<> OnFirstShoot;
    // Raised for each fire point of a shot, with its index.
    engine::EventList<int> OnEveryShoot;
    // The module may fire on its own (bots, remote copies); cleared at the end of the match
    // and at the unit's death.
    bool IsEnable = true;
    bool CanBeRotated = true;
    // Muzzles: each shot launches one projectile per point, in list order.
    std::vector<engine::Ref<engine::GameObject>> FirePoints;
    // The projectile template.
    const engine::Template* Projectile = nullptr;
    HookRef<IAimLine> Line;
    // Muzzle effects shown while attacking.
    std::vector<engine::Ref<engine::GameObject>> Effects;
    engine::EventList<> OnStartAttack;
    engine::EventList<> OnEndAttack;

    // Called each frame by the slot.
    void Action(bool canAttack);

    // The world point to fire at; zero: none.
    engine::Vector3 Targeted() const { return _targeted; }
    void SetTargeted(const engine::Vector3& point) { _targeted = point; }
    // Rounds left in the magazine.
    int ActionAmount() const { return _actionAmount; }
    void SetActionAmount(int amount) { _actionAmount = amount; }
    // Set only by a received shot message.
    int AdditiveAmmoCount() const { return _additiveAmmoCount; }
    void SetAdditiveAmmoCount(int count) { _additiveAmmoCount = count; }
    bool OnAttackNow() const { return _onAttackNow; }
    UnitBase* UnitOwner() const { return _unitOwner.Get(); }
    void SetUnitOwner(UnitBase* owner);

    // The shot sequence.
    engine::Task Shoot();
    // Sets the two counters and starts a shot.
    void ShootInvoke(int additive, short actionsLeft);
    // The first idle projectile of this module's own list.
    Core::Projectile* GetFromPool() const;
    const std::vector<engine::Ref<Core::Projectile>>& Projectiles() const { return _projectiles; }

    // Editor display conditions.
    bool ShowDelayRate() const { return FirePoints.size() > 1; }
    bool ShowSecondProporties() const { return !FirePoints.empty(); }

    // Whether a roll r in [0, 1] is a critical hit with a chance in percent.
    static bool IsCriticalRoll(float roll, int critChance);
    // Spread angle of fire point i of `count` in a fan of `fanDegrees`; a single muzzle fires
    // along the aim.
    static float FanSpread(int index, int count, float fanDegrees);
    // Where fire point i of the local player's weapon aims: `range` along the aim stick's
    // world direction, turned by the fan spread.
    static engine::Vector3 StickAimPoint(const engine::Vector3& firePoint, engine::Vector2 stick, float spread,
                                         float range);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

    // Fires when the cooldown has passed.
    virtual void ModuleAction();
    virtual bool InRange() const;
    virtual void RotateModule();

private:
    const Core::ModuleConfig& Config() const;
    ModuleController* Slot() const;
    bool IsLocalPlayer() const;

    float _nextFire = 0.0f;
    std::vector<engine::Ref<Core::Projectile>> _projectiles;
    engine::Vector3 _targeted;
    engine::Ref<UnitBase> _unitOwner;
    bool _onAttackNow = false;
    int _actionAmount = 100;
    int _additiveAmmoCount = 0;
};

}  // namespace Modules::Core
