/*
 * Collects raw key, mouse and touch events and turns them into the values of one frame.
 * BeginFrame() clears the last frame's transitions, the feed methods then record events, and
 * EndFrame() computes mouse movement, axes and the touch list. Feeding outside that span loses
 * information, because BeginFrame() wipes the down and up flags. Touches live as Track records
 * across frames, and Report() turns them into the Touch values that readers see.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
// Keyboard axis response, per second: how fast the value follows a held key and how fast it
// falls back when released. Reversing direction snaps through zero first.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;
}  // namespace

InputState::InputState() = default;

void InputState::PressKey(KeyCode key) {
    if (!valid(key)) return;
    const std::size_t i = Index(key);
    // Only a change from released to held counts as down, so repeated press reports for a held key
    // are harmless.
    if (!_held[i]) _down[i] = true;
    _held[i] = true;
}

void InputState::ReleaseKey(KeyCode key) {
    if (!valid(key)) return;
    const std::size_t i = Index(key);
    // A key pressed and released within one frame ends with both its down and up flags set and
    // held false, so a quick tap is not lost.
    if (_held[i]) _up[i] = true;
    _held[i] = false;
}

void InputState::SetMousePosition(Vector2 position) {
    if (!_mouseKnown) {
        // The first position seen is not a movement.
        _mouseAtFrameStart = position;
        _mouseKnown = true;
    }
    _mouse = position;
    if (Track* t = FindTrack(_mouseTouch, 0)) t->position = position;
}

void InputState::PressMouseButton(int button) {
    if (button < 0 || button > 4) return;
    // Must be read before PressKey(), which sets the held flag.
    const bool wasHeld = GetKey(MouseButtonKey(button));
    PressKey(MouseButtonKey(button));
    if (button == 0 && !wasHeld && !FindTrack(_mouseTouch, 0)) {
        Track t;
        t.fingerId = 0;
        t.position = t.start = t.frameStart = _mouse;
        t.began = true;
        _mouseTouch.push_back(t);
    }
}

void InputState::ReleaseMouseButton(int button) {
    if (button < 0 || button > 4) return;
    ReleaseKey(MouseButtonKey(button));
    if (button == 0)
        if (Track* t = FindTrack(_mouseTouch, 0)) {
            t->position = _mouse;
            // A touch cannot show two phases in one frame. If it began in this one, the end is
            // parked in endPending and StepTracks() applies it at the next frame.
            if (t->began)
                t->endPending = true;
            else
                t->ended = true;
        }
}

void InputState::AddScroll(Vector2 delta) { _scroll += delta; }

void InputState::TouchDown(int fingerId, Vector2 position) {
    if (FindTrack(_fingers, fingerId)) return;  // already down: a repeated report
    Track t;
    t.fingerId = fingerId;
    t.position = t.start = t.frameStart = position;
    t.began = true;
    _fingers.push_back(t);
}

void InputState::TouchMove(int fingerId, Vector2 position) {
    if (Track* t = FindTrack(_fingers, fingerId)) t->position = position;
}

void InputState::TouchUp(int fingerId, Vector2 position) {
    if (Track* t = FindTrack(_fingers, fingerId)) {
        t->position = position;
        if (t->began)
            t->endPending = true;
        else
            t->ended = true;
    }
}

void InputState::TouchCancel(int fingerId) {
    if (Track* t = FindTrack(_fingers, fingerId)) {
        t->canceled = true;
        if (t->began)
            t->endPending = true;
        else
            t->ended = true;
    }
}

void InputState::ReleaseAll() {
    for (int k = 1; k < kKeyCodeCount; ++k) {
        const KeyCode key = static_cast<KeyCode>(k);
        if (!GetKey(key)) continue;
        // Mouse keys take the button route so that the touch made by the left button ends as well.
        // The subtraction needs the mouse codes to be consecutive.
        if (IsMouseKey(key))
            ReleaseMouseButton(k - static_cast<int>(KeyCode::Mouse0));
        else
            ReleaseKey(key);
    }
    for (auto& t : _fingers)
        if (!t.ended && !t.endPending) TouchCancel(t.fingerId);
}

// Skips tracks that have ended or are about to, so a finger id can be used again while its old
// touch still waits to be reported. The pointer holds only until the vector changes.
InputState::Track* InputState::FindTrack(std::vector<Track>& tracks, int fingerId) {
    for (auto& t : tracks)
        if (t.fingerId == fingerId && !t.ended && !t.endPending) return &t;
    return nullptr;
}

void InputState::StepTracks(std::vector<Track>& tracks) {
    // Erasing must come before pending ends are applied. A tap within frame 5 reports Began there,
    // becomes ended here in frame 6 and reports Ended, and is erased in frame 7. With the order
    // reversed, it would vanish before Ended was reported.
    std::erase_if(tracks, [](const Track& t) { return t.ended && t.reported; });
    for (auto& t : tracks) {
        if (t.endPending) {
            t.endPending = false;
            t.ended = true;
        }
        t.began = false;
        t.frameStart = t.position;
    }
}

void InputState::BeginFrame() {
    _down.reset();
    _up.reset();
    _scroll = Vector2::zero;
    _inputString.clear();
    _mouseAtFrameStart = _mouse;
    StepTracks(_fingers);
    StepTracks(_mouseTouch);
}

void InputState::Report(std::vector<Track>& tracks, std::vector<Touch>& out, double now) {
    for (auto& t : tracks) {
        Touch touch;
        touch.fingerId = t.fingerId;
        touch.position = t.position;
        touch.rawPosition = t.start;
        touch.deltaPosition = t.began ? Vector2::zero : t.position - t.frameStart;
        const bool moved = touch.deltaPosition.sqrMagnitude() > 0.0f;
        if (t.began) {
            // The time restarts at the beginning and at each movement. A touch that began at 2.0 s
            // and moves at 2.5 s reports 0.5, and keeps reporting 0.5 while it rests.
            t.lastChange = now;
            t.deltaTime = 0.0f;
        } else if (moved) {
            t.deltaTime = static_cast<float>(now - t.lastChange);
            t.lastChange = now;
        }
        touch.deltaTime = t.deltaTime;
        if (t.ended)
            touch.phase = t.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else if (t.began)
            touch.phase = TouchPhase::Began;
        else if (moved)
            touch.phase = TouchPhase::Moved;
        else
            touch.phase = TouchPhase::Stationary;
        t.reported = true;
        out.push_back(touch);
    }
}

// With a key held and frames of 0.1 s, the value goes 0.3, 0.6, 0.9, then stops at 1. Reversing at
// 0.6 resets it to 0 first, so that frame gives -0.3.
void InputState::SmoothedAxis::Step(float raw, float deltaTime) {
    if (raw != 0.0f) {
        if (value != 0.0f && Mathf::Sign(value) != Mathf::Sign(raw)) value = 0.0f;
        value = Mathf::MoveTowards(value, raw, kAxisSensitivity * deltaTime);
    } else {
        value = Mathf::MoveTowards(value, 0.0f, kAxisGravity * deltaTime);
    }
}

float InputState::RawAxis(KeyCode posA, KeyCode posB, KeyCode negA, KeyCode negB) const {
    // Two keys for the same side count once, and opposite sides cancel: D with the right arrow
    // gives 1, D with A gives 0.
    float v = 0.0f;
    if (GetKey(posA) || GetKey(posB)) v += 1.0f;
    if (GetKey(negA) || GetKey(negB)) v -= 1.0f;
    return v;
}

void InputState::EndFrame(float unscaledDeltaTime, double unscaledTime) {
    _mouseDelta = _mouse - _mouseAtFrameStart;
    _horizontal.Step(horizontalRaw(), unscaledDeltaTime);
    _vertical.Step(verticalRaw(), unscaledDeltaTime);
    _touches.clear();
    // Fingers that ended this frame are still in the list, so the mouse stays hidden until their
    // last phase has been reported.
    const bool realTouches = !_fingers.empty();
    _realTouches = realTouches;
    if (realTouches) Report(_fingers, _touches, unscaledTime);
    // The mouse track keeps its timing even while real touches hide it.
    std::vector<Touch> mouse;
    Report(_mouseTouch, mouse, unscaledTime);
    if (!realTouches) _touches = std::move(mouse);
}

const Touch& InputState::GetTouch(int index) const {
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("Index out of bounds: touch " + std::to_string(index) + " of " +
                                std::to_string(touchCount()));
    // The reference is good until the next EndFrame(), which clears the list.
    return _touches[static_cast<std::size_t>(index)];
}

}  // namespace engine
