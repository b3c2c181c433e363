#include "units/input/Joystick.h"

#include "engine/math/Mathf.h"

using engine::Vector2;

void Joystick::Start() {
    if (JoystickFolder) _startJoystickFolderPosition = JoystickFolder->anchoredPosition;
    Axis = Vector2::zero;
}

int Joystick::CheckSide(Vector2 pos, float) const {
    const float half = ScreenSize.x / 2.0f;
    if (!IsRight) return pos.x < half ? 1 : 2;
    return pos.x > half ? 0 : 2;
}

void Joystick::OnPointerDown(Vector2 position) {
    if (_onDrag) return;
    const int side = CheckSide(position, 0.0f);
    if (side == 2) return;
    const Vector2 c = CanvasSize;
    S = Vector2(ScreenSize.x / c.x, ScreenSize.y / c.y);
    posit = Vector2(position.x / S.x, position.y / S.y);
    if (JoystickFolder) JoystickFolder->anchoredPosition = side == 0 ? posit - Vector2(c.x * 0.5f, 0.0f) : posit;
    _onDrag = true;
}

void Joystick::OnDrag(Vector2 delta) {
    if (!Area || !_onDrag) return;
    _delta = ClampMagnitude ? Vector2::ClampMagnitude(delta, ClampRange) : delta;
    _newPosition += _delta / CanvasScaleFactor;
}

void Joystick::OnPointerUp() {
    _onDrag = false;
    _newPosition = Vector2::zero;
    if (JoystickFolder) JoystickFolder->anchoredPosition = _startJoystickFolderPosition;
    if (JoystickDot) JoystickDot->anchoredPosition = Vector2::zero;
}

void Joystick::Update() {
    if (!JoystickDot || !Area) return;
    const float pw = Area->size.x;
    const float dw = JoystickDot->size.x;
    // A collapsed area or dot has no radius to divide by.
    if (pw <= 0.0f || dw <= 0.0f) {
        Axis = Vector2::zero;
        return;
    }
    const float k = 2.0f * pw / dw;
    const float r = Area->size.magnitude() / k;
    if (_onDrag) JoystickDot->anchoredPosition = _newPosition;
    JoystickDot->anchoredPosition = Vector2::ClampMagnitude(JoystickDot->anchoredPosition, r);
    if (!_onDrag) {
        Axis = Vector2::zero;
        return;
    }
    const Vector2 a = JoystickDot->anchoredPosition / r;
    if (MinDragDistance == 0.0f) {
        Axis = a;
        return;
    }
    // Near the centre small wobbles are held back; from |a| of about 0.22 on every change passes.
    const float t = engine::Mathf::Clamp01(3.0f * a.magnitude());
    const float threshold = 0.3f * (1.0f - engine::Mathf::Clamp01((1.5f * t) * (1.5f * t)));
    if (Vector2::Distance(_lastAxis, a) > threshold) _lastAxis = a;
    Axis = _lastAxis;
}
