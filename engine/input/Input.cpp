/*
 * Answers static input queries by turning names into key codes or axes and then reading the
 * current InputState. State() picks that state anew on each call, so no result is tied to an
 * engine that has since been replaced. String overloads, buttons and mouse buttons all end in the
 * KeyCode versions of GetKey, GetKeyDown and GetKeyUp. Nothing here changes the input.
 */
#include "engine/input/Input.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "engine/input/InputSystem.h"

namespace engine {

namespace {

// The fallback state is built once and never fed, so callers need no null check. GetTouch() still
// throws on it, because its touch count is 0.
const InputState& State() {
    static const InputState idle;
    InputSystem* system = InputSystem::Current();
    return system ? system->state() : idle;
}

KeyCode NamedKey(std::string_view name) {
    if (auto key = KeyCodeFromName(name)) return *key;
    throw std::invalid_argument("Input Key named: " + std::string(name) + " is unknown");
}

struct Button {
    std::string_view name;
    KeyCode keys[2];
};

// A button with a single key fills its second slot with KeyCode::None. InputState rejects that
// code as invalid, so the slot reads as not pressed and needs no special case.
constexpr Button kButtons[] = {
    {"Fire1", {KeyCode::LeftControl, KeyCode::Mouse0}}, {"Fire2", {KeyCode::LeftAlt, KeyCode::Mouse1}},
    {"Fire3", {KeyCode::LeftShift, KeyCode::Mouse2}},   {"Jump", {KeyCode::Space, KeyCode::None}},
    {"Submit", {KeyCode::Return, KeyCode::None}},       {"Cancel", {KeyCode::Escape, KeyCode::None}},
};

// The match is exact and case-sensitive, unlike key names: "jump" throws.
const Button& NamedButton(std::string_view name) {
    for (const auto& b : kButtons)
        if (b.name == name) return b;
    throw std::invalid_argument("Input Button " + std::string(name) + " is not setup");
}

enum class Axis { Horizontal, Vertical, MouseX, MouseY, Scroll };

Axis NamedAxis(std::string_view name) {
    if (name == "Horizontal") return Axis::Horizontal;
    if (name == "Vertical") return Axis::Vertical;
    if (name == "Mouse X") return Axis::MouseX;
    if (name == "Mouse Y") return Axis::MouseY;
    if (name == "Mouse ScrollWheel") return Axis::Scroll;
    throw std::invalid_argument("Input Axis " + std::string(name) + " is not setup");
}

constexpr float kMouseSensitivity = 0.1f;

}  // namespace

bool Input::GetKey(KeyCode key) { return State().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return State().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return State().GetKeyUp(key); }
bool Input::GetKey(std::string_view name) { return GetKey(NamedKey(name)); }
bool Input::GetKeyDown(std::string_view name) { return GetKeyDown(NamedKey(name)); }
bool Input::GetKeyUp(std::string_view name) { return GetKeyUp(NamedKey(name)); }
bool Input::anyKey() { return State().anyKey(); }
bool Input::anyKeyDown() { return State().anyKeyDown(); }
std::string Input::inputString() { return State().inputString(); }

bool Input::GetButton(std::string_view name) {
    const Button& b = NamedButton(name);
    return GetKey(b.keys[0]) || GetKey(b.keys[1]);
}
bool Input::GetButtonDown(std::string_view name) {
    const Button& b = NamedButton(name);
    // The two keys are tested separately. With left ctrl already held, clicking mouse 0 makes
    // "Fire1" report down again.
    return GetKeyDown(b.keys[0]) || GetKeyDown(b.keys[1]);
}
bool Input::GetButtonUp(std::string_view name) {
    const Button& b = NamedButton(name);
    return GetKeyUp(b.keys[0]) || GetKeyUp(b.keys[1]);
}

float Input::GetAxis(std::string_view name) {
    const InputState& s = State();
    switch (NamedAxis(name)) {
        case Axis::Horizontal: return s.horizontal();
        case Axis::Vertical: return s.vertical();
        // Pixel movement is scaled but not multiplied by frame time, since it is already the
        // distance for this frame: 25 pixels give 2.5.
        case Axis::MouseX: return s.mouseDelta().x * kMouseSensitivity;
        case Axis::MouseY: return s.mouseDelta().y * kMouseSensitivity;
        case Axis::Scroll: return s.mouseScrollDelta().y * kMouseSensitivity;
    }
    // Not reached for a named axis: the switch covers each enumerator, and unknown names have
    // already thrown.
    return 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    const InputState& s = State();
    switch (NamedAxis(name)) {
        case Axis::Horizontal: return s.horizontalRaw();
        case Axis::Vertical: return s.verticalRaw();
        // Mouse and wheel axes have no smoothing, so their raw value is the same as GetAxis()
        // returns.
        default: return GetAxis(name);
    }
}

Vector3 Input::mousePosition() { return State().mousePosition(); }
Vector2 Input::mouseScrollDelta() { return State().mouseScrollDelta(); }
bool Input::mousePresent() { return State().mousePresent(); }

// Checked first in the && chains below, so MouseButtonKey() is called only with 0 to 4. Other
// numbers read as not pressed instead of throwing.
static bool ValidButton(int button) { return button >= 0 && button <= 4; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && GetKey(MouseButtonKey(button)); }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && GetKeyDown(MouseButtonKey(button)); }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && GetKeyUp(MouseButtonKey(button)); }

int Input::touchCount() { return State().touchCount(); }
Touch Input::GetTouch(int index) { return State().GetTouch(index); }

}  // namespace engine
