/*
 * Draws a straight aiming line from the active unit's weapon slot while the rotation stick is
 * pushed. Each frame Update picks the line for the unit's kind, sets its two points from the
 * module's range and turns its transform. Without AutoAim the stick alone gives the rotation; with
 * it, GetTargetForAim may pull the line towards a unit, and the turn is eased.
 */
#include "ui/hud/FirePathVisualize.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "foundation/GameControllers.h"
#include "match/LootBase.h"
#include "ui/hud/HudUnit.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/combat/Projectile.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/CharacterUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

void Empty(engine::LineRenderer* line) {
    if (line) line->SetPositionCount(0);
}

}  // namespace

// The stick's angle is negated into a yaw and offset by 45 degrees: axis (1, 0) gives yaw 45, axis
// (0, 1) gives 315.
Quaternion FirePathVisualize::AimRotation(engine::Vector2 axis) {
    const float a = std::atan2(axis.y, axis.x) * 57.29578f;
    return Quaternion::AngleAxis(45.0f, Vector3::up) * Quaternion::AngleAxis(360.0f - a, Vector3::up);
}

void FirePathVisualize::Update() {
    InputController* input = InputController::Instance();
    UnitBase* unit = HudActiveUnit();
    if (!input || !unit) return;
    if (dynamic_cast<CharacterUnit*>(unit)) {
        _line = LineCharacter;
        // The other kind's line is emptied every frame, or it would stay on screen after the
        // player changes between character and vehicle.
        Empty(LineVehicle.Get());
    } else {
        _line = LineVehicle;
        Empty(LineCharacter.Get());
    }
    engine::LineRenderer* drawn = _line.Get();
    if (!drawn) return;
    auto* slot = dynamic_cast<Modules::Core::ModuleController*>(unit->ModuleController.Get());
    Modules::Core::Module* module = slot ? slot->ActiveModule.Get() : nullptr;
    if (!module || !module->ModuleConfig) {
        drawn->SetPositionCount(0);
        return;
    }
    Joystick* stick = input->RotationStick.Get();
    const engine::Vector2 axis = stick ? stick->Axis : engine::Vector2::zero;
    // Inside a dead zone of 0.1 the line has no points, which hides it without disabling the
    // renderer.
    const int n = axis.magnitude() > 0.1f ? 2 : 0;
    if (drawn->positionCount() != n) {
        drawn->SetPositionCount(n);
        _lookRotation = AimRotation(axis);
    }
    if (n == 0) return;

    const float range = module->ModuleConfig->Range;
    const Vector3 origin = slot->transform().position() + Vector3::up * 0.15f;
    // The points are local, from zero to forward times range, so moving and turning the transform
    // below aims the whole line.
    drawn->useWorldSpace = false;
    drawn->SetPosition(0, Vector3::zero);
    drawn->SetPosition(1, Vector3::forward * range);
    engine::Transform& t = drawn->transform();
    t.SetPosition(origin);
    const Quaternion q = AimRotation(axis);
    if (!AutoAim) {
        _lookRotation = q;
        t.SetRotation(_lookRotation);
        return;
    }
    // Auto-aim shows its eased rotation: the stored one would freeze the line at the moment the
    // stick was first pushed.
    Quaternion target = q;
    // Halfway between stick and target: with the stick at yaw 0 and a unit at yaw 40, the line
    // heads for 20.
    if (engine::Transform* aimed = GetTargetForAim(range))
        target = Quaternion::Slerp(q, Quaternion::LookRotation(aimed->position() - origin, Vector3::up), 0.5f);
    // Starts from the rotation left by the previous frame; a 0.02 s frame covers a fifth of the
    // remaining turn.
    t.SetRotation(Quaternion::Slerp(t.rotation(), target, engine::Time::deltaTime() * 10.0f));
}

// Returns the first match in the order the overlap query lists colliders, not the nearest, or null
// when none fits.
engine::Transform* FirePathVisualize::GetTargetForAim(float maxDst) const {
    UnitBase* active = HudActiveUnit();
    if (!active) return nullptr;
    const Vector3 from = active->transform().position();
    const Vector3 forward = active->transform().forward();
    const int mask = engine::LayerMask::GetMask("Default");
    for (engine::Collider* collider :
         engine::Physics::OverlapSphere(from, maxDst, mask, engine::QueryTriggerInteraction::Ignore)) {
        if (!collider || collider->isTrigger()) continue;
        UnitBase* unit = collider->gameObject().GetComponentInChildren<UnitBase>();
        if (!unit || unit == active) continue;
        if (!unit->Health()) continue;
        const Vector3 to = (collider->transform().position() - from).normalized();
        // Measured from the unit's own facing, not the stick, so the cone spans 60 degrees to
        // either side of it.
        if (Vector3::Angle(to, forward) < 60.0f) return &collider->transform();
    }
    return nullptr;
}

// `to` is used as the ray's direction, not as an end point.
float FirePathVisualize::GetLineLength(const Vector3& from, const Vector3& to, float maxDst) {
    engine::RaycastHit hit;
    // Projectiles and loot count as no obstacle: if the ray meets one first, the full maxDst is
    // returned. With maxDst 10, a wall at 4 gives 4.
    if (!engine::Physics::Raycast(from, to, hit, maxDst) || !hit.collider ||
        hit.collider->gameObject().GetComponent<Modules::Core::Projectile>() ||
        hit.collider->gameObject().GetComponent<LootBase>()) {
        _lastDst = maxDst;
    } else {
        _lastDst = std::fmin(Vector3::Distance(from, hit.point), maxDst);
    }
    return _lastDst;
}
