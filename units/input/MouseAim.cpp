/*
 * Drives the aim stick from the mouse by writing its Axis, so the rest of the input path sees a
 * pushed stick. Update casts the cursor onto a level plane at the unit's height, and AxisTowards
 * turns that point into an axis. _aiming records that this component holds the stick, and Stop
 * gives the stick back only then.
 */
#include "units/input/MouseAim.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "foundation/GameControllers.h"
#include "units/input/Joystick.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Vector2;
using engine::Vector3;

Vector2 MouseAim::AxisTowards(const Vector3& from, const Vector3& at) {
    Vector3 w = at - from;
    w.y = 0.0f;
    if (w.sqrMagnitude() < 1e-8f) return Vector2::zero;
    // A target straight along world forward gives the axis (0.71, 0.71), which
    // InputController::StickToWorld turns back to forward.
    const Vector3 s = engine::Quaternion::AngleAxis(45.0f, Vector3::up) * w;
    return Vector2(s.x, s.z).normalized();
}

void MouseAim::Update() {
    Joystick* stick = Stick.Get();
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    UnitBase* unit = registry ? registry->ActiveUnit() : nullptr;
    engine::Camera* camera = engine::Camera::main();
    const bool held = engine::Input::GetMouseButton(1) || engine::Input::GetKey(engine::KeyCode::Space);
    const bool free = stick && stick->gameObject().activeInHierarchy() && (_aiming || !stick->IsDragging());
    if (!held || !free || !unit || !camera) {
        Stop();
        return;
    }
    // The ground under the cursor, at the unit's height.
    const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
    const Vector3 from = unit->transform().position();
    // This bound also keeps the divisor in the next line away from zero.
    if (ray.direction.y > -1e-4f) return;  // the cursor is above the horizon: keep the last aim
    const Vector3 ground = ray.GetPoint((from.y - ray.origin.y) / ray.direction.y);
    const Vector2 axis = AxisTowards(from, ground);
    if (axis == Vector2::zero) return;
    // Switched off so that the stick's own Update, which sees no drag, does not set Axis back to
    // zero.
    stick->SetEnabled(false);
    stick->Axis = axis;
    _aiming = true;
}

void MouseAim::OnDisable() { Stop(); }

void MouseAim::Stop() {
    if (!_aiming) return;
    _aiming = false;
    if (Joystick* stick = Stick.Get()) {
        stick->Axis = Vector2::zero;
        stick->SetEnabled(true);
    }
}
