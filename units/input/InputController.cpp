/*
 * Turns the move and aim sticks, or the keyboard axes in place of the move stick, into world
 * directions once a frame and leaves them in public fields. UnitBase::CopyPlayerInput picks them
 * up from the singleton, together with the raw stick axes. What MoveDir means depends on the
 * active unit, so without one Update stops before it writes anything.
 */
#include "units/input/InputController.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/navigation/NavMeshAgent.h"
#include "foundation/GameControllers.h"
#include "units/hooks/UnitHooks.h"
#include "units/input/Joystick.h"
#include "units/kinds/UnitBase.h"
#include "units/kinds/UnitRoot.h"
#include "units/registry/UnitsController.h"

#if __has_include("engine/input/Input.h")
#include "engine/input/Input.h"
#define QUORVEX_HAS_KEYBOARD_AXES 1
#endif

using engine::Vector2;
using engine::Vector3;

namespace {

// Gives zero when the engine has no input header, so Update then never takes the move stick over.
float KeyboardAxis(const char* name) {
#ifdef QUORVEX_HAS_KEYBOARD_AXES
    return engine::Input::GetAxis(name);
#else
    (void)name;
    return 0.0f;
#endif
}

UnitBase* ActiveUnit() {
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    return registry ? registry->ActiveUnit() : nullptr;
}

}  // namespace

engine::Quaternion InputController::StickToWorld() {
    static const engine::Quaternion r = engine::Quaternion::AngleAxis(-45.0f, Vector3::up);
    return r;
}

void InputController::Start() {
    UnitHooks::Current().GameEndedEvent.Subscribe(*this, [this] { EndGame(); });
}

void InputController::Update() {
    UnitBase* unit = ActiveUnit();
    if (!unit) return;

    const float h = KeyboardAxis("Horizontal");
    const float v = KeyboardAxis("Vertical");
    MoveDir = Vector3::zero;
    Joystick* move = PositionStick.Get();
    // The stick is switched off while a key is down, because its own Update would overwrite Axis;
    // once the keys are up it is switched on again.
    if (h != 0.0f || v != 0.0f) {
        if (move) {
            move->SetEnabled(false);
            move->Axis = Vector2(h, v);
        }
    } else if (move && !move->enabled()) {
        move->SetEnabled(true);
    }

    // A navigation unit gets a point near itself; a physics unit a pure direction.
    engine::NavMeshAgent* agent = unit->Agent();
    const Vector3 base = agent && agent->isActiveAndEnabled() ? unit->transform().position() : Vector3::zero;
    const Vector2 moveAxis = move ? move->Axis : Vector2::zero;
    InputDir = Vector3(moveAxis.x, 0.0f, moveAxis.y);
    const Vector3 n = InputDir.normalized();
    // Normalizing makes the distance 1.5 for a slight push as well as a full one. Stick (0, 1)
    // gives base + (-1.06, 0, 1.06); a released stick gives base itself.
    MoveDir = base + StickToWorld() * (Vector3::forward * n.z * 1.5f + Vector3::right * n.x * 1.5f);

    Joystick* aim = RotationStick.Get();
    const Vector2 aimAxis = aim ? aim->Axis : Vector2::zero;
    if (aimAxis.magnitude() > 0.1f) {
        const Vector2 a(engine::Mathf::Clamp(aimAxis.x, -1.0f, 1.0f), engine::Mathf::Clamp(aimAxis.y, -1.0f, 1.0f));
        RotationDir = StickToWorld() * (Vector3::forward * a.y + Vector3::right * a.x);
    } else {
        RotationDir = Vector3::zero;
    }
}

void InputController::ShowEmotion(const std::string& name) {
    UnitBase* unit = ActiveUnit();
    if (!unit) return;
    std::string emote;
    // Only these spellings pass; another name is dropped before the hook is called.
    if (name == "Peace" || name == "peace")
        emote = "Peace";
    else if (name == "HaHa" || name == "haha")
        emote = "HaHa";
    else
        return;
    UnitHooks& hooks = UnitHooks::Current();
    if (hooks.ShowEmotion) hooks.ShowEmotion(UnitRootOf(unit->transform()).gameObject(), emote);
}

void InputController::EndGame() {
    // MouseAim treats a stick on an inactive object as not free, so mouse aiming ends with this
    // too.
    if (Joystick* move = PositionStick.Get()) move->gameObject().SetActive(false);
    if (Joystick* aim = RotationStick.Get()) aim->gameObject().SetActive(false);
}
