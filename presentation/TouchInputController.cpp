/*
 * Turns the raw pointer into gesture events, in one pass per frame. Sample reads the mouse or the
 * touches, finds the press and release edges by comparing with the previous frame, and hands them
 * to GestureStep, which casts a ray into the scene, tracks dragging and raises the press, release
 * and tap events; ZoomStep then updates the wheel or pinch value. FixedUpdate raises the hold
 * event itself, after Sample has refreshed _isStay and _mainCondition.
 */
#include "presentation/TouchInputController.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "presentation/PresentationHooks.h"

using engine::Input;
using engine::Vector2;
using engine::Vector3;

void TouchInputController::FixedUpdate() {
    Sample();
    if (_isStay && _mainCondition) _stay.Invoke(Vector3(_touchPos.x, _touchPos.y, 0.0f));
}

void TouchInputController::Update() { Sample(); }

void TouchInputController::Sample() {
    const long long frame = engine::Time::frameCount();
    // A second pass in the same frame would add the same touch movement to the drag sum twice.
    if (_sampledFrame == frame) return;
    _sampledFrame = frame;

    _isMobile = true;
    const std::optional<HudCanvas> hud = PresentationHooks::Current().CurrentHud();
    const float scaleFactor = hud && hud->ScaleFactor > 0.0f ? hud->ScaleFactor : 1.0f;

    // The mouse becomes the pointer for good at its first press.
    if (!_previouslyMousePresented && Input::mousePresent() && Input::GetButtonDown("Fire1"))
        _previouslyMousePresented = true;
    // No touches also means the mouse, so the touch branch can count on GetTouch(0).
    const bool mouseMode = _previouslyMousePresented || Input::touchCount() == 0;

    const Vector2 lastPos = _touchPos;
    bool down = false;
    bool moved = false;
    Vector2 movedPixels;
    if (mouseMode) {
        const Vector3 mouse = Input::mousePosition();
        _touchPos = Vector2(mouse.x, mouse.y);
        _deltaTouchPos = Vector2(Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y"));
        // A click that went down and up within one frame still counts as a press.
        down = Input::GetButton("Fire1") || (Input::GetButtonDown("Fire1") && !_previouslyBegan);
        movedPixels = _touchPos - lastPos;
        moved = _deltaTouchPos.x != 0.0f || _deltaTouchPos.y != 0.0f;
    } else {
        const engine::Touch touch = Input::GetTouch(0);
        _touchPos = touch.position;
        _deltaTouchPos = touch.deltaPosition;
        // Any finger still down keeps the press going, so lifting the first of two is not a
        // release.
        for (int i = 0; i < Input::touchCount(); ++i) {
            const engine::TouchPhase phase = Input::GetTouch(i).phase;
            if (phase != engine::TouchPhase::Ended && phase != engine::TouchPhase::Canceled) down = true;
        }
        movedPixels = touch.deltaPosition;
        moved = touch.phase == engine::TouchPhase::Moved;
    }

    if (hud && hud->CanvasTemp) {
        engine::ui::Canvas& canvas = *hud->CanvasTemp;
        Vector2 local;
        if (engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvas.rectTransform(), _touchPos,
                                                                                 local)) {
            const Vector2 reference = hud->MainCanvasScaler ? hud->MainCanvasScaler->referenceResolution()
                                                            : canvas.rectTransform().rect().size();
            // Shifts the origin from the centre to the lower left corner: with a centred pivot and
            // a 1920x1080 reference, (100, 50) becomes (1060, 590). If the conversion fails the
            // last value stays.
            _touchPosOnCanvas = Vector2(engine::Mathf::Clamp(local.x + reference.x * 0.5f, 0.0f, reference.x),
                                        engine::Mathf::Clamp(local.y + reference.y * 0.5f, 0.0f, reference.y));
        }
    }

    _previouslyOnGUI = IsPointerOverUIObject();

    // Frames that are up, down, down, up give pressed on the second and released on the fourth
    // only.
    const bool pressed = down && !_previouslyBegan;
    const bool released = !down && !_previouslyEnded;
    _previouslyBegan = down;
    _previouslyEnded = !down;
    if (pressed) _isEnter = true;
    if (released) _isExit = true;
    if (pressed || released) StartCoroutine(ClearEdgeFlags());

    _isStay = down && (!_isStayControlledByMoving || moved);

    // The press frame passes no movement, since the jump from the old pointer position is not a
    // drag. At scale 1.5, 30 pixels count as 20 units.
    GestureStep(pressed, released, pressed ? Vector2::zero : movedPixels / scaleFactor);
    ZoomStep();
}

void TouchInputController::GestureStep(bool pressed, bool released, Vector2 moved) {
    engine::GameObject* tapped = nullptr;
    _hit = engine::RaycastHit{};
    _positionHit = Vector3::zero;
    if (engine::Camera* cam = engine::Camera::main()) {
        const engine::Ray ray = cam->ScreenPointToRay(Vector3(_touchPos.x, _touchPos.y, 0.0f));
        if (engine::Physics::Raycast(ray.origin, ray.direction, _hit, engine::Mathf::Infinity, Layers) && _hit.collider)
            tapped = &_hit.collider->gameObject();
        float enter = 0.0f;
        if (_plane.Raycast(ray, enter)) _positionHit = ray.origin + ray.direction * enter;
    }

    _mainCondition = !_dontWork && (!_dontWorkOnGUI || !_previouslyOnGUI);

    if (pressed) {
        _prevMoving = false;
        _prevMovingDelta = Vector2::zero;
        if (_mainCondition) _began.Invoke(Vector3(_touchPos.x, _touchPos.y, 0.0f));
    }

    if (_isStay) {
        // A drag once the press has moved a hundredth of the reference canvas on either axis.
        _prevMovingDelta += moved;
        const std::optional<HudCanvas> hud = PresentationHooks::Current().CurrentHud();
        const Vector2 reference = hud && hud->MainCanvasScaler ? hud->MainCanvasScaler->referenceResolution()
                                                               : Vector2(static_cast<float>(engine::Screen::width()),
                                                                         static_cast<float>(engine::Screen::height()));
        // The sum is signed: 10 units right and 10 back add up to zero. On a 1920x1080 reference
        // the limits are 19.2 and 10.8, and once one is passed the flag holds until the next
        // press, so the release still sees it.
        if (!_prevMoving && (std::fabs(_prevMovingDelta.x) > reference.x / 100.0f ||
                             std::fabs(_prevMovingDelta.y) > reference.y / 100.0f))
            _prevMoving = true;
    }

    if (released) {
        // Raised before the tap events, so a listener that calls SetSpawnUnitNow(true) here still
        // suppresses them.
        _ended.Invoke(Vector3(_touchPos.x, _touchPos.y, 0.0f));
        if (!_prevMoving && _mainCondition) {
            if (!_spawnUnitNow && !tapped) _end.Invoke(_positionHit);
            // Called for empty ground too, because TapCheck records the tap time.
            TapCheck(tapped);
        }
        _prevMovingDelta = Vector2::zero;
    }
}

void TouchInputController::TapCheck(engine::GameObject* tapped) {
    const float now = engine::Time::time();
    // A double tap raises the single event first; its listener may destroy the object, hence the
    // alive test below. With the default window of 0.25 s, taps at 5.0 and 5.2 s make a double.
    if (tapped && !_spawnUnitNow) _endGameObjectSingleTap.Invoke(tapped);
    // The object of the first tap is not compared.
    if (now - _lastTap < _tapTime && tapped && engine::IsAlive(tapped) && !_spawnUnitNow)
        _endGameObjectDoubleTap.Invoke(tapped);
    _lastTap = now;
}

void TouchInputController::ZoomStep() {
    if (_previouslyMousePresented || Input::touchCount() == 0) {
        _deltaMagnitudeDiff = Input::GetAxis("Mouse ScrollWheel");
        return;
    }
    _deltaMagnitudeDiff = 0.0f;
    if (Input::touchCount() != 2) return;
    const engine::Touch a = Input::GetTouch(0);
    const engine::Touch b = Input::GetTouch(1);
    if (a.phase != engine::TouchPhase::Moved || b.phase != engine::TouchPhase::Moved) return;
    // Subtracting the deltas gives last frame's positions without storing them. Fingers going from
    // 200 to 260 pixels apart give -60, so spreading is negative.
    const float previous = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    const float current = Vector2::Distance(a.position, b.position);
    _deltaMagnitudeDiff = previous - current;
}

bool TouchInputController::IsPointerOverUIObject() const {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    if (!events) return false;
    Vector2 point;
    if (Input::touchCount() > 0) {
        point = Input::GetTouch(0).position;
    } else {
        const Vector3 mouse = Input::mousePosition();
        point = Vector2(mouse.x, mouse.y);
    }
    return events->IsPointerOverUI(point);
}

// Waiting for the end of the frame lets other components read the flags during the frame they were
// set in.
engine::Task TouchInputController::ClearEdgeFlags() {
    co_await engine::WaitForEndOfFrame();
    _isEnter = false;
    _isExit = false;
}

// Stopping the old timer keeps it from ending a newer block early: set at 0 and again at 0.08 s,
// the flag clears at about 0.18 s, not 0.1.
void TouchInputController::SetSpawnUnitNow(bool v) {
    _spawnUnitNow = v;
    if (_spawnUnitNowTask) StopCoroutine(_spawnUnitNowTask);
    _spawnUnitNowTask = StartCoroutine(ClearSpawnUnitNow());
}

engine::Task TouchInputController::ClearSpawnUnitNow() {
    co_await engine::WaitForSeconds(0.1f);
    _spawnUnitNow = false;
}
