#pragma once
// The match camera rig. After the frame's updates it stands at a fixed world offset from the
// unit the local player controls (or from ForDebug when that is set), looks at it, and eases
// the camera's vertical field of view towards a zoomed-in or zoomed-out value chosen so that
// the horizontal view angle is the same on every screen shape. Before anything is followed
// it stands still unless MoveCameraToTarget moves it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/Vector3.h"
#include "foundation/Singleton.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class LevelCameraController : public Extentions::Patterns::Singleton<LevelCameraController> {
public:
    // Vertical field of view, in degrees, that gives the zoomed-in horizontal angle at aspect 1.
    static constexpr float ZoomedInFovAtSquare = 9.777778f;
    // Degrees per second the field of view moves by.
    static constexpr float FovSpeed = 1.1f;
    // Offset of the rig from the followed object on the ground plane, in world axes.
    static constexpr float SideOffset = 2.5f;

    // Tuning.
    float Height = 10.0f;
    // Read by the parachute; the rig itself does not use it.
    float FOV = 6.0f;
    // Followed instead of the player's unit when set (the object whose transform is followed).
    engine::Ref<engine::GameObject> ForDebug;
    // Rate of MoveTo's easing, a fraction per second.
    float Smooth = 6.0f;

    float CurZoom() const { return _curZoom; }
    void SetCurZoom(float zoom) { _curZoom = zoom; }
    engine::Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const engine::Vector3& p) { _localPosition = p; }
    bool ZoomIn() const { return _zoomIn; }
    void SetZoomIn(bool zoomIn) { _zoomIn = zoomIn; }
    bool IsEnabled() const { return _zoomIn; }
    void SetIsEnabled(bool zoomIn) { _zoomIn = zoomIn; }
    engine::Transform* Target() const;
    void SetTarget(engine::Transform* target);
    // The rig's own object (not the camera under it).
    engine::GameObject* MainCamera() const { return &gameObject(); }

    // Eases the rig across to where it would stand to look at `toPos`.
    void MoveCameraToTarget(const engine::Vector3& toPos);
    engine::Task MoveTo(engine::Vector3 newPos);
    // Sets the zoom flag after a zero-second wait; nothing starts it.
    engine::Task Zoom();
    void OnStart();
    void OnEnd();

    // The rig position that looks at a point.
    engine::Vector3 FollowPosition(const engine::Vector3& point) const;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Task StartSequence();
    // The zoom goal for the camera's current pixel size.
    float FovGoal() const;

    engine::Ref<engine::Camera> _cam;
    float _curZoom = 2.75f;
    engine::Vector3 _localPosition;
    engine::Vector3 _worldPos;
    bool _zoomIn = false;
    engine::Ref<engine::GameObject> _target;
    engine::TaskHandle _moveTask;
};
