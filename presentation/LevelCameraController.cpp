/*
 * Registers the rig with the landing and visual hooks, then drives its transform from two places.
 * StartSequence finds the child camera, waits for an active unit, and only then listens to the
 * session and picks the first zoom. LateUpdate chooses what to follow and derives field of view,
 * position and rotation from it. MoveCameraToTarget slides the position in a coroutine; while
 * something is followed LateUpdate writes the position too, so the slide matters when nothing is.
 */
#include "presentation/LevelCameraController.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "foundation/GameControllers.h"
#include "match/CharacterFallAnimation.h"
#include "match/GameSessionManager.h"
#include "match/LandingHooks.h"
#include "units/hooks/VisualHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Vector3;

namespace {
UnitsController* Registry() {
    GameControllers* hub = GameControllers::Instance();
    return hub ? hub->UnitsController.Get() : nullptr;
}
}  // namespace

engine::Transform* LevelCameraController::Target() const {
    engine::GameObject* target = _target.Get();
    return target ? &target->transform() : nullptr;
}

void LevelCameraController::SetTarget(engine::Transform* target) { _target = target ? &target->gameObject() : nullptr; }

void LevelCameraController::Awake() {
    Singleton::Awake();
    // The landing and the vehicles point the rig, set its zoom and read its base view.
    LandingHooks& landing = LandingHooks::Current();
    // LateUpdate prefers ForDebug to the active unit, so a null target here hands the rig back to
    // the player's unit.
    landing.SetCameraTarget.Provide(
        *this, [this](engine::Transform* target) { ForDebug = target ? &target->gameObject() : nullptr; });
    landing.SetCameraZoomIn.Provide(*this, [this](bool zoomIn) { SetZoomIn(zoomIn); });
    landing.CameraFOV.Provide(*this, [this] { return FOV; });
    VisualHooks::Current().ClearCameraDebugTarget.Provide(*this, [this] { ForDebug = nullptr; });
}

void LevelCameraController::Start() { StartCoroutine(StartSequence()); }

// At 1920x1080 the aspect is 1.7778, so the zoomed-in goal is 9.777778 / 1.7778 = 5.5 degrees and
// the zoomed-out one 11. The zero for a missing camera never becomes a goal: LateUpdate makes the
// same check before it calls.
float LevelCameraController::FovGoal() const {
    engine::Camera* cam = _cam.Get();
    if (!cam || cam->pixelHeight() <= 0) return 0.0f;
    const float aspect = static_cast<float>(cam->pixelWidth()) / static_cast<float>(cam->pixelHeight());
    const float base = ZoomedInFovAtSquare / aspect;
    return _zoomIn ? base : 2.0f * base;
}

engine::Task LevelCameraController::StartSequence() {
    _cam = gameObject().GetComponentInChildren<engine::Camera>(true);
    if (engine::Camera* cam = _cam.Get(); cam && cam->pixelHeight() > 0)
        cam->fieldOfView =
            ZoomedInFovAtSquare / (static_cast<float>(cam->pixelWidth()) / static_cast<float>(cam->pixelHeight()));

    auto hasActiveUnit = [] {
        UnitsController* registry = Registry();
        return registry && registry->ActiveUnit();
    };
    co_await engine::WaitUntil(hasActiveUnit);

    // The session's start and end clear the zoom (the zoomed-out view). Nothing unsubscribes:
    // the rig lives as long as the match scene.
    GameControllers* hub = GameControllers::Instance();
    if (GameSessionManager* session = hub ? hub->GameSessionManager.Get() : nullptr) {
        session->AfterGameStartedEvent.AddListener(*this, [this] { OnStart(); });
        session->GameEndedEvent.AddListener(*this, [this] { OnEnd(); });
    }

    // Replaces whatever zoom was set during the wait: zoomed in unless a fall animation sits under
    // the rig.
    _zoomIn = gameObject().GetComponentInChildren<CharacterFallAnimation>(true) == nullptr;
}

void LevelCameraController::OnStart() { _zoomIn = false; }
void LevelCameraController::OnEnd() { _zoomIn = false; }

engine::Task LevelCameraController::Zoom() {
    co_await engine::WaitForSeconds(0.0f);
    _zoomIn = true;
}

Vector3 LevelCameraController::FollowPosition(const Vector3& point) const {
    return point + Vector3::up * Height - Vector3::forward * SideOffset + Vector3::right * SideOffset;
}

void LevelCameraController::LateUpdate() {
    engine::GameObject* followed = ForDebug.Get();
    if (!followed) {
        UnitsController* registry = Registry();
        UnitBase* unit = registry ? registry->ActiveUnit() : nullptr;
        followed = unit ? unit->Visual.Get() : nullptr;
    }
    // Stored before the early return, so Target() turns null once nothing is followed.
    _target = followed;
    if (!followed) return;

    const Vector3 p = followed->transform().position();
    // At 1.1 degrees per second the change from 5.5 to 11 at 1920x1080 takes five seconds.
    if (engine::Camera* cam = _cam.Get(); cam && cam->pixelHeight() > 0)
        cam->fieldOfView =
            engine::Mathf::MoveTowards(cam->fieldOfView, FovGoal(), FovSpeed * engine::Time::deltaTime());

    const Vector3 rig = FollowPosition(p);
    transform().SetPosition(rig);
    const Vector3 look = p - rig;
    if (look.sqrMagnitude() > 0.0f) transform().SetRotation(engine::Quaternion::LookRotation(look, Vector3::up));
}

void LevelCameraController::MoveCameraToTarget(const Vector3& toPos) {
    // Across to where the rig would stand to look at the point, at the rig's own height.
    const Vector3 q = toPos + Vector3::up * 0.75f;
    const Vector3 across = FollowPosition(q);
    const Vector3 goal(across.x, transform().position().y, across.z);
    // One move at a time: a new goal replaces the old one.
    if (_moveTask) StopCoroutine(_moveTask);
    _moveTask = StartCoroutine(MoveTo(goal));
}

// Takes the goal by value: the coroutine outlives the caller's local, and a reference would dangle
// after the first suspension.
engine::Task LevelCameraController::MoveTo(Vector3 newPos) {
    // From where the rig stands now (the follow step may have moved it since the last move).
    _worldPos = transform().position();
    float d = Vector3::Distance(_worldPos, newPos);
    // Each step covers a share of what is left, about a tenth at 60 frames per second, so the rig
    // slows down and would not land exactly; the loop ends within 0.1 of the goal. _worldPos
    // carries the slide between frames, so other writes to the transform do not shift it.
    while (d > 0.1f) {
        d = Vector3::Distance(_worldPos, newPos);
        _worldPos = Vector3::Lerp(_worldPos, newPos, engine::Time::deltaTime() * Smooth);
        transform().SetPosition(_worldPos);
        co_await engine::NextFrame();
    }
}
