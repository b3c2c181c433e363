/*
 * Holds a unit's weapon, either in hand as ActiveModule or stowed as CashedModule, and drives it.
 * Update swaps between these two states, delays the first shot of an attack, then passes control
 * to the weapon's Action. Spare ammunition is counted in magazines and shared with Module, which
 * spends it per shot. The owning client sends weapon changes, spare counts and shots, and
 * OnNetworkPackage repeats them on the other clients. With no weapon in hand, FightHand strikes
 * nearby units and props instead.
 */
#include "units/combat/ModuleController.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "units/combat/Module.h"
#include "units/combat/WeaponBackHolder.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/UnitBase.h"

using engine::Vector3;

namespace Modules::Core {

namespace {

float AmmoStepOf(const Module* module) {
    // Without a configuration the step is that of the default BigAmmo of 25, or 0.04 magazines per
    // shot.
    return module && module->ModuleConfig ? module->ModuleConfig->AmmoStep() : 1.0f / 25.0f;
}

}  // namespace

bool ModuleController::HasActiveModule() const { return ActiveModule.Get() != nullptr; }

bool ModuleController::ActiveModuleOnAttackNow() const {
    const Module* m = ActiveModule.Get();
    return m && m->OnAttackNow();
}

Vector3 ModuleController::ActiveModuleTargeted() const {
    const Module* m = ActiveModule.Get();
    return m ? m->Targeted() : Vector3::zero;
}

void ModuleController::SetAdditiveAmmoCount(float value) {
    // Counted in magazines: with a BigAmmo of 25, a value of 2 covers about 50 shots. Negative
    // values become zero.
    _additiveAmmoCount = value > 0.0f ? value : 0.0f;
    // Offline nothing is sent anyway.
    if (!IsNetworkMatch() || !IsMine()) return;
    NetworkPackage package(backend::DeliveryIntent::Reliable, SpareAmmo);
    package.SetFloat(_additiveAmmoCount);
    SendNetworkPackage(package);
}

void ModuleController::SpawnModule(ObjectType moduleType) {
    // The IsMine test keeps a client that got here through a received Equip message from sending
    // it on again.
    if (IsNetworkMatch() && IsMine()) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, Equip);
        package.SetInt(static_cast<int>(moduleType));
        SendNetworkPackage(package);
    }

    // A weapon is either in hand or stowed, so one object to remove is enough.
    engine::GameObject* toRemove = ActiveModule ? &ActiveModule->gameObject() : nullptr;
    if (Module* cached = CashedModule.Get()) {
        // A stowed weapon is empty: its spare ammunition goes with it.
        _additiveAmmoCount = 0.0f;
        toRemove = &cached->gameObject();
    }
    if (toRemove) engine::Object::Destroy(toRemove);
    // Cleared before the returns below, so a type with no matching template leaves the slot empty,
    // the state in which FightHand can strike.
    ActiveModule = nullptr;
    CashedModule = nullptr;
    if (WeaponBackHolder* back = _weaponBackHolder.Get()) back->RemoveWeapon();

    if (ModulesToSpawn.empty() || !SpawnPoint || !ModuleParent) return;
    for (const ModuleTemplate& entry : ModulesToSpawn) {
        if (!entry.Source || !entry.Config || entry.Config->ModuleType != moduleType) continue;
        engine::GameObject* made = engine::Instantiate(*entry.Source, SpawnPoint->transform().position(),
                                                       engine::Quaternion::identity, &ModuleParent->transform());
        Module* module = made ? made->GetComponent<Module>() : nullptr;
        if (!module) {
            engine::Log::Warning("ModuleController: template of " + std::to_string(static_cast<int>(moduleType)) +
                                 " has no Module");
            continue;
        }
        const float unitScale = Unit ? Unit->transform().localScale().x : 1.0f;
        // Cancels the unit's scale: at a scale of 2 the weapon gets a local scale of 0.5. Only x
        // is read, so the unit is taken to be scaled evenly.
        if (unitScale != 0.0f) made->transform().SetLocalScale(Vector3::one / unitScale);
        made->transform().SetLocalRotation(engine::Quaternion::identity);
        // The module reaches this slot, and with it the spare ammunition, through its owner.
        module->SetUnitOwner(Unit.Get());
        module->CanBeRotated = ModulesCanBeRotated;
        ActiveModule = module;
        // A Ref instead of a plain pointer lets the listener notice that the module has been
        // destroyed.
        engine::Ref<Module> shooter(module);
        module->OnFirstShoot.AddListener(*this, [this, shooter] {
            Module* m = shooter.Get();
            // Shoot raises this event on remote copies too; the IsMine test stops them from
            // answering a shot message with another.
            if (!m || !IsNetworkMatch() || !Unit || !Unit->IsMine()) return;
            NetworkPackage package(backend::DeliveryIntent::Reliable, Shot);
            package.SetInt(m->AdditiveAmmoCount()).SetInt(m->ActionAmount());
            SendNetworkPackage(package);
        });
    }
}

void ModuleController::OnNetworkPackage(NetworkPackage& package, int index) {
    switch (index) {
        case Equip: SpawnModule(static_cast<ObjectType>(package.GetInt())); return;
        case SpareAmmo: {
            const float value = package.GetFloat();
            // An infinite count would pass the test for positive values and never run down, as
            // subtracting a step leaves it infinite.
            if (!std::isfinite(value)) {
                engine::Log::Warning("ModuleController: dropped a spare ammunition count that is not a number");
                return;
            }
            _additiveAmmoCount = value > 0.0f ? value : 0.0f;
            return;
        }
        case Shot: {
            // Read in the order in which the OnFirstShoot listener wrote them: additive count
            // first, then the magazine.
            const int additive = package.GetInt();
            const int actionAmount = package.GetInt();
            Module* module = ActiveModule.Get();
            if (!module) return;
            // The counts must be in place before Shoot runs, because it spends from them. A
            // received 30 becomes 29 when the magazine pays, as on the sender. With no weapon in
            // hand the message is dropped above.
            module->SetActionAmount(actionAmount);
            module->SetAdditiveAmmoCount(additive);
            module->StartCoroutine(module->Shoot());
            return;
        }
        default: return;
    }
}

void ModuleController::Update() {
    UnitBase* unit = Unit.Get();
    // Tried again each frame until a holder is found, inactive children included.
    if (!_weaponBackHolder && unit && unit->Visual)
        if (auto* back = unit->Visual->GetComponentInChildren<WeaponBackHolder>(true)) _weaponBackHolder = back;
    if (unit) IsPlayer = unit->IsPlayer();

    if (IsPlayer == UnitOwner::Player && ActiveModule && AmmoCountText)
        AmmoCountText->SetText(std::to_string(ActiveModule->ActionAmount()));
    if (!Controllable) return;
    // Runs before the active weapon is read, so a weapon unstowed now is driven in this same frame
    // and one just stowed is not.
    if (ActiveModule || CashedModule) StowOrUnstow();

    Module* active = ActiveModule.Get();
    if (!active) return;
    bool wish = false;
    if (IsPlayer == UnitOwner::Player || IsPlayer == UnitOwner::Enemy)
        wish = unit && unit->RotationStickAxis.magnitude() > 0.1f;
    else
        wish = active->OnAttackNow();
    // WaitBeforeShoot sets _startAttacking, which keeps the delay from being started again while
    // the wish lasts.
    if (wish && !_startAttacking) {
        StartCoroutine(WaitBeforeShoot());
        _isAttacking = true;
    }
    if (!wish && _startAttacking) {
        _isAttacking = false;
        // Ends a delay still running, so _canAttack cannot turn true after the release: letting go
        // halfway fires nothing, and the next attack waits the full time. Shoot runs on the
        // module, not on this component.
        StopAllCoroutines();
        _startAttacking = false;
        _canAttack = false;
    }
    active->Action(_canAttack);
}

engine::Task ModuleController::WaitBeforeShoot() {
    _startAttacking = true;
    co_await engine::WaitForSeconds{WaitTimeBeforeShoot};
    _canAttack = true;
}

void ModuleController::StowOrUnstow() {
    Module* active = ActiveModule.Get();
    Module* cached = CashedModule.Get();
    _weaponAmmoStep = AmmoStepOf(active ? active : cached);
    WeaponBackHolder* back = _weaponBackHolder.Get();
    // Stows only when neither source can pay. With a step of 0.04, an empty magazine and 0.03
    // spare put the weapon away, and raising the spare to 1 brings it back. Its magazine is still
    // empty then, so shots are paid from the spare count.
    if (_additiveAmmoCount < _weaponAmmoStep && !cached && active && active->ActionAmount() <= 0) {
        CashedModule = active;
        if (back && active->ModuleConfig) back->SetWeapon(active->ModuleConfig->ModuleType);
        active->gameObject().SetActive(false);
        _isAttacking = false;
        ActiveModule = nullptr;
    } else if (_additiveAmmoCount >= _weaponAmmoStep && cached) {
        ActiveModule = cached;
        if (back) back->RemoveWeapon();
        cached->gameObject().SetActive(true);
        CashedModule = nullptr;
    }
}

void ModuleController::FightHand(int) {
    UnitBase* striker = Unit.Get();
    // Fists need an empty hand and a pushed stick; a stowed weapon does not prevent the strike.
    if (ActiveModule || !striker || striker->RotationStickAxis.magnitude() < 0.1f) return;
    const Vector3 here = striker->transform().position();
    const Vector3 forward = striker->transform().forward();
    // Triggers are part of the query so that the walk below can stop at the first one.
    const std::vector<engine::Collider*> colliders = engine::Physics::OverlapSphere(
        here, HandRadius, engine::LayerMask::GetMask("Player"), engine::QueryTriggerInteraction::Collide);
    // Raised even when the strike finds nobody to hit.
    FightHandAction.Invoke();
    for (engine::Collider* c : colliders) {
        if (!engine::IsAlive(c)) continue;
        if (c->isTrigger()) return;
        UnitBase* unit = c->gameObject().GetComponentInChildren<UnitBase>();
        IDestructParent* prop = c->gameObject().GetComponentInChildren<IDestructParent>();
        if (!unit && !prop) continue;
        if (unit) {
            if (unit == striker || !unit->Health()) continue;
            // HandAngle is measured from the facing direction to either side, so the cone is twice
            // as wide in total.
            if (Vector3::Angle(forward, unit->transform().position() - here) >= HandAngle) continue;
            unit->Health()->ApplyDamage(unit->transform().position(), HandDamage, false, striker, false);
            // A strike ends at the first target hit, but an object that is both unit and prop goes
            // on to take the damage as a prop too.
            if (!prop) return;
        }
        // The interface gives no position, so the prop is cast to its component to test the angle;
        // a prop that is not a component is skipped.
        auto* propComponent = dynamic_cast<engine::Component*>(prop);
        if (!propComponent) continue;
        if (Vector3::Angle(forward, propComponent->transform().position() - here) < HandAngle) {
            prop->ApplyDamage(HandDamage, striker->gameObject());
            return;
        }
    }
}

}  // namespace Modules::Core
