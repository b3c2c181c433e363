/*
 * Runs two separate falls. Parachute lowers its object to just above the ground: a coroutine
 * blends it towards the opening height and scales the canopy up, while Update sinks it, steers it
 * and finally calls Land, which creates the player unit, gives it to the input controller and
 * destroys the parachute. ParachuteAnimation moves a character along a path laid out in front of
 * the main camera: Begin fixes the end points, Fall advances _alpha, and Update derives position,
 * rotation and scale from it.
 */
#include "match/Parachute.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/Camera.h"
#include "foundation/GameControllers.h"
#include "match/LandingHooks.h"
#include "match/Level.h"
#include "match/MapPlaceSelection.h"
#include "match/SpawnManager.h"
#include "units/hooks/VisualHooks.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kFoldDistance = 0.25f;
constexpr float kLandDistance = 0.1f;
constexpr float kCanopyFrom = 0.37f;
// The blend value in OpenCanopy approaches 1 without reaching it, so the loop needs an end below
// 1.
constexpr float kOpenUntil = 0.9f;
constexpr float kStickDeadZone = 0.1f;
constexpr float kDriftSpeed = 0.7f;
// How far from the touch-down point the unit looks for the navigation mesh.
constexpr float kLandingSnap = 5.0f;
const Vector3 kCanopyOpen(1.0f, 0.6274321f, 1.0f);

UnitsController* Registry() {
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->UnitsController.Get() : nullptr;
}
}  // namespace

float Parachute::GroundHeight() {
    GameControllers* hub = GameControllers::Instance();
    Level* level = hub ? hub->Level.Get() : nullptr;
    return level ? level->GetLevelHeight() : 0.0f;
}

void Parachute::AnimateParachute() { StartCoroutine(OpenCanopy()); }

engine::Task Parachute::OpenCanopy() {
    if (engine::Transform* canopy = transform().Find("parachute")) parachute = &canopy->gameObject();
    StartPos = transform().position();
    StartAnimation = true;
    float t = 0.0f;
    // The target keeps the starting x and z, so the opening blend goes straight up or down to 4
    // units above the ground.
    const Vector3 target(StartPos.x, GroundHeight() + kOpenHeight, StartPos.z);
    while (t < kOpenUntil) {
        const float dt = engine::Time::deltaTime();
        // The canopy stays unscaled for about the first 0.3 s, until t has passed 0.37.
        if (t > kCanopyFrom) {
            if (engine::GameObject* canopy = parachute.Get()) {
                canopy->transform().SetLocalScale(
                    Vector3::Lerp(canopy->transform().localScale(), kCanopyOpen, dt * ScaleSpeed));
                if (auto* animator = canopy->GetComponentInChildren<engine::Animator>(true)) animator->SetEnabled(true);
            }
        }
        // Closes a share of the remaining gap per frame, fast at first and then slower. With dt =
        // 0.02 the share is 0.03, so t runs 0, 0.03, 0.0591 and so on, and passes 0.9 after about
        // 1.5 s.
        t = engine::Mathf::Lerp(t, 1.0f, dt * 1.5f);
        transform().SetPosition(Vector3::Lerp(StartPos, target, t));
        co_await engine::NextFrame();
    }
}

void Parachute::Update() {
    const float dt = engine::Time::deltaTime();
    Vector3 position = transform().position();
    // Rebuilt on every frame because steering changes x and z. The goal is thus straight below,
    // and the distance to it is purely the height left to fall.
    EndPos = Vector3(position.x, GroundHeight() + kLandingHeight, position.z);
    // MoveTowards stops at the goal instead of passing it, so a long frame cannot push the
    // parachute below the landing height.
    position = Vector3::MoveTowards(position, EndPos, dt * FallSpeed);
    transform().SetPosition(position);
    const float left = Vector3::Distance(position, EndPos);
    // Folding has to start further out than landing (0.25 against 0.1), since Land destroys the
    // object together with its canopy.
    if (left < kFoldDistance) {
        StartAnimation = false;
        if (engine::GameObject* canopy = parachute.Get())
            canopy->transform().SetLocalScale(
                Vector3::Lerp(canopy->transform().localScale(), Vector3::zero, dt * ScaleSpeed * 2.0f));
    }
    if (left < kLandDistance) {
        Land();
        // Land has already asked for this object to be destroyed, so it is not steered any more.
        return;
    }
    Steer(dt);
}

void Parachute::Steer(float dt) {
    InputController* input = InputController::Instance();
    Joystick* stick = input ? input->PositionStick.Get() : nullptr;
    const engine::Vector2 axis = stick ? stick->Axis : engine::Vector2::zero;
    if (axis.magnitude() > kStickDeadZone) {
        // Turns the stick axis into a world direction. Only its direction matters, as LookRotation
        // ignores length. rot is a member, so the turn carries on towards the last heading after
        // the stick is released.
        rot = InputController::StickToWorld() * (Vector3::forward * axis.y * 10.0f + Vector3::right * axis.x * 10.0f);
        // Drifts along the current facing, not along the stick, so a new heading gives a curve.
        // The speed is the same for any deflection beyond the dead zone.
        transform().SetPosition(transform().position() + transform().forward() * kDriftSpeed * dt);
        MapPlaceSelection* selection = MapPlaceSelection::Instance();
        if (engine::GameObject* cube = selection ? selection->TestCube.Get() : nullptr) {
            Vector3 p = cube->transform().position();
            // Copies x and z but keeps the marker's own height.
            p.x = transform().position().x;
            p.z = transform().position().z;
            cube->transform().SetPosition(p);
        }
    }
    // A zero vector has no direction to look along, so the rotation is left alone while rot is
    // zero.
    if (rot != Vector3::zero)
        transform().SetRotation(
            Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(rot, transform().up()), dt * 2.0f));
}

void Parachute::Land() {
    Vector3 at = transform().position();
    engine::NavMeshHit hit;
    // Prefers a point on the navigation mesh so that the unit can stand and move there. If none
    // lies within 5 units, x and z are kept and the height becomes the level's ground.
    if (engine::NavMesh::SamplePosition(at, hit, kLandingSnap, engine::NavMesh::AllAreas))
        at = hit.position;
    else
        at.y = GroundHeight();

    UnitBase* unit = nullptr;
    if (SpawnManager* spawner = SpawnManager::Instance()) {
        // Filed and made the active unit by the spawner, and announced to the other clients.
        if (engine::GameObject* created = spawner->SpawnPlayerUnit(at))
            unit = created->GetComponentInChildren<UnitBase>(true);
    } else if (MainCharacterObject) {
        // A local unit does not pass through the spawner's setup, so it has to be filed in the
        // registry here.
        engine::GameObject* created = engine::Instantiate(*MainCharacterObject, at, transform().rotation());
        unit = created ? created->GetComponentInChildren<UnitBase>(true) : nullptr;
        if (UnitsController* registry = Registry(); registry && unit) registry->File(*unit, UnitOwner::Player);
    }
    if (!unit) engine::Log::Error("Parachute: no player unit could be created at the landing point");
    if (InputController* input = InputController::Instance(); input && unit) input->Character = unit;
    VisualHooks& hooks = VisualHooks::Current();
    if (hooks.ClearCameraDebugTarget) hooks.ClearCameraDebugTarget();
    // Runs even when no unit was created; otherwise Update would call Land again on the next
    // frame.
    engine::Object::Destroy(&gameObject());
}

// ---------------------------------------------------------------- camera-space fall

void ParachuteAnimation::Start() { StartCoroutine(Begin()); }

void ParachuteAnimation::StartAnimation() {
    // Before Begin has set the end points there is no path to follow, so the call does nothing. A
    // call during a running fall is turned away by Fall itself.
    if (_placed) StartCoroutine(Fall());
}

engine::Task ParachuteAnimation::Begin() {
    auto camera = [] { return engine::Camera::main() != nullptr; };
    // Both end points are computed from the main camera, so nothing can be placed until one
    // exists.
    co_await engine::WaitUntil(camera);
    engine::Camera* cam = engine::Camera::main();
    // Viewport y runs from 0 to 1 across the screen, so the path leads from half a screen below
    // the view to half a screen above it, 20 units in front of the camera.
    _startPos = cam->ViewportToWorldPoint(Vector3(0.4f, -0.5f, 20.0f));
    _endPos = cam->ViewportToWorldPoint(Vector3(0.6f, 1.5f, 20.0f)) + cam->transform().forward() * 2.0f;
    _placed = true;
    co_await engine::WaitForSeconds(1.0f);
    co_await Fall();
}

engine::Task ParachuteAnimation::Fall() {
    if (_falling) co_return;
    _falling = true;
    engine::Camera* cam = engine::Camera::main();
    LandingHooks& hooks = LandingHooks::Current();
    const float fov = hooks.CameraFOV ? hooks.CameraFOV() : (cam ? cam->fieldOfView : 60.0f);
    if (cam) cam->fieldOfView = 2.0f * fov;
    // Must start above zero, because t grows in proportion to itself and would stay at 0. From 0.1
    // it reaches 1 in about ln 10 = 2.3 s, slowly at first and then faster.
    float t = 0.1f;
    if (engine::GameObject* character = Character.Get()) character->SetActive(true);
    while (t < 1.0f) {
        const float dt = engine::Time::deltaTime();
        t += dt * t;
        _alpha = t;
        // Fetched again on every frame, since the main camera can change or vanish while the
        // coroutine is suspended. The field of view moves by at most 3 degrees per second towards
        // its target.
        if ((cam = engine::Camera::main()))
            cam->fieldOfView =
                engine::Mathf::MoveTowards(cam->fieldOfView, engine::Mathf::Lerp(2.0f * fov, fov, _alpha), 3.0f * dt);
        co_await engine::NextFrame();
    }
    _falling = false;
}

void ParachuteAnimation::Update() {
    engine::Camera* cam = engine::Camera::main();
    engine::GameObject* character = Character.Get();
    if (!_placed || !cam || !character) return;
    const float dt = engine::Time::deltaTime();
    const engine::Transform& view = cam->transform();
    // The path direction turned by 90 degrees about the view axis, which gives a sideways
    // direction for the sway.
    const Vector3 side = Quaternion::AngleAxis(-90.0f, -view.forward()) * (_endPos - _startPos).normalized();
    // The sway target goes out, back and out again over the fall: 0.3 at _alpha 0.1, 1 at one
    // third, 0 at two thirds and 1 at the end. The spring rounds off the sharp turns.
    _alphaLerp = UnitBase::SpringStep(_alphaLerp, engine::Mathf::PingPong(3.0f * _alpha, 1.0f), _alphaRef, 10.0f, dt);
    _curPos = Vector3::Lerp(_startPos, _endPos, _alpha) + side * _alphaLerp;
    engine::Transform& body = character->transform();
    body.SetPosition(UnitBase::SpringStep(body.position(), _curPos, _curPosRef, 10.0f, dt));
    const Quaternion from = Quaternion::LookRotation(view.forward() + view.up());
    const Quaternion to = Quaternion::LookRotation(view.forward() + view.up() / 2.0f + view.right() / 2.0f);
    body.SetRotation(Quaternion::Slerp(from, to, _alpha));
    body.SetLocalScale(Vector3::one * engine::Mathf::Lerp(25.0f, 10.0f, _alpha));
    // The flag makes the trigger fire once per component; a later Fall does not fire it again.
    if (_alpha > 0.15f && !_fromFreeToFast) {
        _fromFreeToFast = true;
        if (auto* animator = character->GetComponentInChildren<engine::Animator>(true))
            animator->SetTrigger("FromFreeToFast");
    }
}
