/*
 * Turns one finger's press, drag and release into Axis. OnPointerDown claims the pointer and moves
 * the base, OnDrag adds the finger's movement to _newPosition, and Update places the knob there,
 * limits it to a radius and derives Axis from the result. Release puts base and knob back but
 * leaves Axis to the next Update, so Axis stays as it is while the component is disabled.
 */
#include "units/input/Joystick.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"

using engine::Vector2;

void Joystick::Start() {
    // Saved before a press can move the base, since Release returns the base to this position.
    if (JoystickFolder) _startJoystickFolderPosition = JoystickFolder->anchoredPosition();
    Axis = Vector2::zero;
}

Vector2 Joystick::ScreenSize() const {
    // The interface system's screen is the one its pointers are measured on.
    if (engine::ui::UISystem* ui = engine::ui::UISystem::Get()) return ui->screenSize();
    return Vector2(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
}

Vector2 Joystick::CanvasSize() const {
    if (engine::ui::CanvasScaler* scaler = c.Get())
        if (auto* rect = scaler->gameObject().GetComponent<engine::ui::RectTransform>()) return rect->rect().size();
    // Without a scaler the canvas is the screen itself.
    return ScreenSize();
}

float Joystick::CanvasScaleFactor() const {
    if (engine::ui::CanvasScaler* scaler = c.Get())
        if (auto* canvas = scaler->gameObject().GetComponent<engine::ui::Canvas>()) return canvas->scaleFactor();
    return 1.0f;
}

engine::ui::RectTransform* Joystick::ParentTransform() const {
    engine::ui::RectTransform* dot = JoystickDot.Get();
    return dot ? dot->parentRect() : nullptr;
}

// The exact middle belongs to neither stick: on a screen 1920 wide, x = 960 returns 2 for both.
int Joystick::CheckSide(Vector2 pos, float) const {
    const float half = ScreenSize().x / 2.0f;
    if (!IsRight) return pos.x < half ? 1 : 2;
    return pos.x > half ? 0 : 2;
}

void Joystick::OnPointerDown(engine::ui::PointerEventData& data) {
    if (_onDrag) return;
    const int side = CheckSide(data.position, 0.0f);
    if (side == 2) return;
    const Vector2 screen = ScreenSize();
    const Vector2 size = CanvasSize();
    // A collapsed canvas has no scale to divide by; the press is not taken.
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // S is pixels per canvas unit: a screen 1920 wide over a canvas 960 wide gives 2, so a press
    // at pixel 400 lands at canvas x 200.
    S = Vector2(screen.x / size.x, screen.y / size.y);
    posit = Vector2(data.position.x / S.x, data.position.y / S.y);
    // The right stick's x is counted from the middle of the canvas: 700 on a canvas 960 wide
    // becomes 220.
    if (engine::ui::RectTransform* folder = JoystickFolder.Get())
        folder->SetAnchoredPosition(side == 0 ? posit - Vector2(size.x * 0.5f, 0.0f) : posit);
    _onDrag = true;
    fingerID = data.pointerId;
}

void Joystick::OnDrag(engine::ui::PointerEventData& data) {
    if (!ParentTransform() || !_onDrag || data.pointerId != fingerID) return;
    // The cap works on pixels, before the scale is divided out: ClampRange 5 at scale factor 2
    // allows 2.5 canvas units per event.
    _delta = ClampMagnitude ? Vector2::ClampMagnitude(data.delta, ClampRange) : data.delta;
    // The sum is not limited here, so a finger dragged past the rim must first come back by the
    // overshoot before the knob leaves the rim.
    _newPosition += _delta / CanvasScaleFactor();
}

void Joystick::OnEnable() {
    // A switched-off stick hears no release: a press that ended meanwhile ends here.
    if (!_onDrag) return;
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    const engine::ui::PointerEventData* pointer = events ? events->pointer(fingerID) : nullptr;
    if (!pointer || pointer->pointerDrag.Get() != &gameObject()) Release();
}

void Joystick::OnPointerUp(engine::ui::PointerEventData& data) {
    if (_onDrag && data.pointerId != fingerID) return;
    Release();
}

void Joystick::Release() {
    _onDrag = false;
    fingerID = -100;
    _newPosition = Vector2::zero;
    if (engine::ui::RectTransform* folder = JoystickFolder.Get())
        folder->SetAnchoredPosition(_startJoystickFolderPosition);
    if (engine::ui::RectTransform* dot = JoystickDot.Get()) dot->SetAnchoredPosition(Vector2::zero);
}

void Joystick::Update() {
    engine::ui::RectTransform* dot = JoystickDot.Get();
    engine::ui::RectTransform* area = ParentTransform();
    if (!dot || !area) return;
    const Vector2 areaSize = area->rect().size();
    const float pw = areaSize.x;
    const float dw = dot->rect().width;
    // A collapsed area or dot has no radius to divide by.
    if (pw <= 0.0f || dw <= 0.0f) {
        Axis = Vector2::zero;
        return;
    }
    const float k = 2.0f * pw / dw;
    // For a square area this comes to 0.707 times the dot's width: area 200 and dot 100 give k = 4
    // and r = 282.8 / 4 = 70.7.
    const float r = areaSize.magnitude() / k;
    if (_onDrag) dot->SetAnchoredPosition(_newPosition);
    dot->SetAnchoredPosition(Vector2::ClampMagnitude(dot->anchoredPosition(), r));
    if (!_onDrag) {
        Axis = Vector2::zero;
        return;
    }
    const Vector2 a = dot->anchoredPosition() / r;
    if (MinDragDistance == 0.0f) {
        Axis = a;
        return;
    }
    // Near the centre small wobbles are held back; from |a| of about 0.22 on every change passes.
    const float t = engine::Mathf::Clamp01(3.0f * a.magnitude());
    // At |a| = 0.1, t is 0.3 and the threshold about 0.24, so with _lastAxis at zero a push that
    // small leaves Axis at zero.
    const float threshold = 0.3f * (1.0f - engine::Mathf::Clamp01((1.5f * t) * (1.5f * t)));
    if (Vector2::Distance(_lastAxis, a) > threshold) _lastAxis = a;
    Axis = _lastAxis;
}
