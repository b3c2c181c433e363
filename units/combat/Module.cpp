/*
 * Turns an aim into shots. Action settles _onAttackNow and _targeted, and Update acts on them
 * through ModuleAction, which keeps the cooldown and starts the Shoot coroutine. Shoot pays for
 * one shot, then launches projectiles taken from _projectiles or created under the unit's root. In
 * a network match, Update returns early for a unit owned elsewhere, so cooldown, effects, aim line
 * and turning are skipped there.
 */
#include "units/combat/Module.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Handheld.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "network/NetworkManager.h"
#include "units/combat/ModuleController.h"
#include "units/combat/Projectile.h"
#include "units/input/InputController.h"
#include "units/kinds/UnitBase.h"
#include "units/kinds/UnitRoot.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using GameSparks::NetworkFramework::Managers::NetworkManager;

namespace Modules::Core {

void Module::SetUnitOwner(UnitBase* owner) { _unitOwner = owner; }

namespace {

// The aim stick's world direction, turned as the input controller turns it.
Vector3 StickDirection(Vector2 stick) {
    // Each axis is clamped on its own, so a full diagonal can be longer than 1. RotateModule
    // normalizes the result, so the length does not affect turning.
    const Vector2 a(engine::Mathf::Clamp(stick.x, -1.0f, 1.0f), engine::Mathf::Clamp(stick.y, -1.0f, 1.0f));
    return InputController::StickToWorld() * (Vector3::forward * a.y + Vector3::right * a.x);
}

}  // namespace

const ModuleConfig& Module::Config() const {
    // Stands in when no configuration is set; being static, it outlives every reference returned
    // here.
    static const Core::ModuleConfig defaults;
    return ModuleConfig ? *ModuleConfig : defaults;
}

ModuleController* Module::Slot() const {
    UnitBase* owner = UnitOwner();
    return owner ? dynamic_cast<ModuleController*>(owner->ModuleController.component()) : nullptr;
}

bool Module::IsLocalPlayer() const {
    UnitBase* owner = UnitOwner();
    // The leading :: is needed because inside this class UnitOwner names the method, not the enum.
    return owner && owner->IsPlayer() == ::UnitOwner::Player;
}

bool Module::IsCriticalRoll(float roll, int critChance) {
    // A chance of 25 needs a roll above 0.75. At 0 no roll up to 1 passes, and at 100 every roll
    // but exactly 0 does.
    return roll > 1.0f - static_cast<float>(critChance) / 100.0f;
}

float Module::FanSpread(int index, int count, float fanDegrees) {
    if (count <= 1) return 0.0f;
    // The divisor is count, so three points in a 45 degree fan get about -22.5, -7.5 and +7.5
    // degrees.
    const float t =
        engine::Mathf::Clamp01((static_cast<float>(index) * 1.00001f / static_cast<float>(count)) * 1.00001f);
    return engine::Mathf::Lerp(-fanDegrees / 2.0f, fanDegrees / 2.0f, t);
}

Vector3 Module::StickAimPoint(const Vector3& firePoint, Vector2 stick, float spread, float range) {
    // Only the stick's direction counts, not how far it is pushed. A stick at (0, 1) gives a = 90,
    // so the turn about the up axis is 45 + 270 = 315 degrees plus the spread.
    const float a = std::atan2(stick.y, stick.x) * engine::Mathf::Rad2Deg;
    const Quaternion r =
        Quaternion::AngleAxis(spread + 45.0f, Vector3::up) * Quaternion::AngleAxis(360.0f - a, Vector3::up);
    return firePoint + r * Vector3::forward * range;
}

void Module::Awake() {
    if (ModuleConfig) _actionAmount = ModuleConfig->DefaultAmmoCount;
}

void Module::Start() {
    engine::GameObject& root = UnitRootOf(transform()).gameObject();
    gameObject().SetName(gameObject().name() + "_" + root.name() + "_" + std::to_string(transform().GetSiblingIndex()));
}

void Module::Action(bool canAttack) {
    const bool wasAttacking = _onAttackNow;
    UnitBase* owner = UnitOwner();
    if (owner && owner->IsPlayer() == ::UnitOwner::Player && InputController::Instance()) {
        const float m = owner->RotationStickAxis.magnitude();
        ModuleController* slot = Slot();
        const float spare = slot ? slot->AdditiveAmmoCount() : 0.0f;
        // The magazine or one shot's share of spare ammunition must cover the shot. The aim below
        // is kept from 0.05 but firing needs more than 0.1, so a stick at 0.07 turns the weapon
        // without firing.
        _onAttackNow = (_actionAmount > 0 || spare >= Config().AmmoStep()) && m > 0.1f && canAttack;
        // A world point along the aim, as bots aim at points.
        _targeted =
            m > 0.05f ? owner->transform().position() + StickDirection(owner->RotationStickAxis) : Vector3::zero;
    } else {
        // Without a local player the aim point decides through InRange; canAttack and the
        // ammunition play no part here.
        _onAttackNow = InRange();
    }
    // Comparing with the previous frame raises the events once per change, not on every frame of
    // an attack.
    if (_onAttackNow != wasAttacking) {
        if (_onAttackNow)
            OnStartAttack.Invoke();
        else
            OnEndAttack.Invoke();
    }
}

bool Module::InRange() const {
    if (UnitHooks::Current().IsWatchingTutorials()) return false;
    // Zero is reserved for "no target", so a point exactly at the world origin is not fired at.
    // Height is ignored in the distance below, and a target exactly at Range still counts.
    if (_targeted == Vector3::zero) return false;
    const Vector3 here = transform().position();
    const float dx = _targeted.x - here.x;
    const float dz = _targeted.z - here.z;
    return std::sqrt(dx * dx + dz * dz) <= Config().Range && IsEnable;
}

void Module::Update() {
    UnitBase* owner = UnitOwner();
    NetworkManager* manager = NetworkManager::Instance();
    // Remote copies fire only on their owner's shot message.
    if (manager && manager->NetworkStream() && owner && !owner->IsMine()) return;
    if (CombatHooks::Current().IsGameEnded()) IsEnable = false;
    if (_onAttackNow) {
        ModuleAction();
        for (const auto& effect : Effects)
            if (engine::GameObject* e = effect.Get(); e && !e->activeSelf()) e->SetActive(true);
    } else {
        for (const auto& effect : Effects)
            if (engine::GameObject* e = effect.Get(); e && e->activeSelf()) e->SetActive(false);
    }
    if (IAimLine* line = Line.Get(); line && line->IsFiring() != _onAttackNow) line->SetIsFiring(_onAttackNow);
    if (CanBeRotated) RotateModule();
}

void Module::ModuleAction() {
    const float now = engine::Time::time();
    if (now < _nextFire) return;
    // The cooldown runs from the start of a shot. With a Cooldown of 0.1 and four points 0.1
    // apart, the next shot begins while this one is still running.
    _nextFire = now + Config().Cooldown;
    StartCoroutine(Shoot());
}

void Module::RotateModule() {
    UnitBase* owner = UnitOwner();
    if (!owner) return;
    Quaternion goal = owner->transform().rotation();
    if (_targeted != Vector3::zero) {
        const Vector3 d = (_targeted - owner->transform().position()).normalized();
        const Vector3 flat(d.x, 0.0f, d.z);
        // A target straight above or below the owner leaves no horizontal direction to look along,
        // so the goal stays the owner's own rotation.
        if (flat.normalized() != Vector3::zero) goal = Quaternion::LookRotation(flat, owner->transform().up());
    }
    // At 60 frames per second this covers about 27% of the remaining turn per frame; from 1/16
    // second per frame it reaches the goal at once.
    const float t = engine::Mathf::Clamp01(engine::Time::deltaTime() * 16.0f);
    transform().SetRotation(Quaternion::Slerp(transform().rotation(), goal, t));
}

Projectile* Module::GetFromPool() const {
    for (const auto& p : _projectiles)
        if (Core::Projectile* projectile = p.Get(); projectile && !projectile->enabled()) return projectile;
    return nullptr;
}

void Module::ShootInvoke(int additive, short actionsLeft) {
    // Both counters must be set before the shot starts, because Shoot spends from _actionAmount.
    // The cooldown is not consulted.
    _additiveAmmoCount = additive;
    _actionAmount = actionsLeft;
    StartCoroutine(Shoot());
}

engine::Task Module::Shoot() {
    // Raised before the round is paid, so the slot's message carries the count from before the
    // shot and the receiving copy can subtract the same round itself.
    OnFirstShoot.Invoke();

    // Spare magazines pay first; a shot neither can pay for still goes.
    if (ModuleController* slot = Slot(); slot && slot->AdditiveAmmoCount() >= Config().AmmoStep())
        slot->SetAdditiveAmmoCount(slot->AdditiveAmmoCount() - Config().AmmoStep());
    else if (_actionAmount > 0)
        --_actionAmount;

    if (IsLocalPlayer()) {
        const ShakeSettings& shake = Config().CameraShakeSettings;
        UnitHooks::Current().Shake(shake.Magnitude, shake.Roughness, shake.FadeIn, shake.FadeOut);
    }
    // A weapon without fire points has already paid its round by now.
    if (FirePoints.empty()) co_return;

    const int count = static_cast<int>(FirePoints.size());
    for (int i = 0; i < count; ++i) {
        OnEveryShoot.Invoke(i);
        // The fire point and owner are looked up again for each point, since either may be
        // destroyed during the wait between points.
        engine::GameObject* firePoint = FirePoints[static_cast<std::size_t>(i)].Get();
        UnitBase* owner = UnitOwner();
        if (firePoint) {
            Core::Projectile* projectile = GetFromPool();
            if (!projectile && Projectile && owner) {
                engine::GameObject* made =
                    engine::Instantiate(*Projectile, firePoint->transform().position(),
                                        firePoint->transform().rotation(), &UnitRootOf(owner->transform()));
                projectile = made ? made->GetComponent<Core::Projectile>() : nullptr;
                if (projectile)
                    _projectiles.emplace_back(projectile);
                else
                    engine::Log::Warning("Module " + gameObject().name() + ": projectile template has no Projectile");
            }
            if (projectile) {
                const Core::ModuleConfig& config = Config();
                // A reused projectile still stands where its last flight left it, so it is moved
                // to the muzzle first.
                projectile->transform().SetPositionAndRotation(firePoint->transform().position(),
                                                               firePoint->transform().rotation());
                Vector3 aim = firePoint->transform().position() + firePoint->transform().forward() * config.Range;
                // A true result means the owner exists, so the aim code below can use it without
                // another test.
                const bool local = IsLocalPlayer();
                if (local)
                    aim =
                        StickAimPoint(firePoint->transform().position(), owner->RotationStickAxis,
                                      FanSpread(i, count, static_cast<float>(config.BulletsAngledArea)), config.Range);
                // Rolled per fire point, so one shot can mix normal and critical projectiles.
                const bool crit = IsCriticalRoll(engine::Random::value(), config.CritChance);
                const float damage = crit ? config.Damage.y : config.Damage.x;
                if (local && engine::Handheld::canVibrate()) engine::Handheld::Vibrate(static_cast<int>(damage) / 2);
                // Aim, damage and range are set before the projectile is enabled, so it does not
                // start on values from its last flight.
                projectile->SetupProjectile(aim, damage, owner, config.Range, crit, config.ControlDamageByDistance);
                projectile->SetEnabled(true);
            }
        }
        // The wait also follows the last point: three points at 0.05 launch at about 0, 0.05 and
        // 0.1 seconds, and the loop ends at about 0.15.
        if (count >= 2 && Config().DelayBetweenShoots > 0.0f)
            co_await engine::WaitForSeconds{Config().DelayBetweenShoots};
    }
    co_await engine::NextFrame{};
}

}  // namespace Modules::Core
