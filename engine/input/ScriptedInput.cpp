/*
 * Turns input calls made ahead of time into queued closures, each stamped with a frame and a
 * running order number. The scheduling methods all end in At, so they leave InputState untouched.
 * Only Apply changes it, by taking out the actions that have come due and running them.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

namespace engine {

void ScriptedInput::At(long long frame, std::function<void(InputState&)> action) {
    _actions.push_back(Action{frame, _nextOrder++, std::move(action)});
}

void ScriptedInput::PressKey(KeyCode key, long long frame) {
    At(frame, [key](InputState& s) { s.PressKey(key); });
}
void ScriptedInput::ReleaseKey(KeyCode key, long long frame) {
    At(frame, [key](InputState& s) { s.ReleaseKey(key); });
}
void ScriptedInput::HoldKey(KeyCode key, long long frame, int frames) {
    PressKey(key, frame);
    // The minimum of one frame keeps press and release from falling due together. HoldKey(key, 10,
    // 3) presses in frame 10 and releases in frame 13; a count of 0 releases in frame 11.
    ReleaseKey(key, frame + std::max(frames, 1));
}
void ScriptedInput::TypeText(std::string utf8, long long frame) {
    At(frame, [utf8 = std::move(utf8)](InputState& s) { s.AddInputString(utf8); });
}

void ScriptedInput::MoveMouse(Vector2 position, long long frame) {
    At(frame, [position](InputState& s) { s.SetMousePosition(position); });
}
void ScriptedInput::PressMouseButton(int button, long long frame) {
    At(frame, [button](InputState& s) { s.PressMouseButton(button); });
}
void ScriptedInput::ReleaseMouseButton(int button, long long frame) {
    At(frame, [button](InputState& s) { s.ReleaseMouseButton(button); });
}
void ScriptedInput::Scroll(Vector2 delta, long long frame) {
    At(frame, [delta](InputState& s) { s.AddScroll(delta); });
}
void ScriptedInput::SetMousePresent(bool present, long long frame) {
    At(frame, [present](InputState& s) { s.SetMousePresent(present); });
}

void ScriptedInput::TouchDown(int fingerId, Vector2 position, long long frame) {
    At(frame, [fingerId, position](InputState& s) { s.TouchDown(fingerId, position); });
}
void ScriptedInput::TouchMove(int fingerId, Vector2 position, long long frame) {
    At(frame, [fingerId, position](InputState& s) { s.TouchMove(fingerId, position); });
}
void ScriptedInput::TouchUp(int fingerId, Vector2 position, long long frame) {
    At(frame, [fingerId, position](InputState& s) { s.TouchUp(fingerId, position); });
}

void ScriptedInput::Drag(int fingerId, Vector2 from, Vector2 to, long long frame, int frames) {
    // Keeps the division below away from zero. With 4 frames from frame 10, the finger lands at
    // 10, moves at 11 to 14 and lifts at 15.
    frames = std::max(frames, 1);
    TouchDown(fingerId, from, frame);
    for (int i = 1; i <= frames; ++i)
        TouchMove(fingerId, Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)), frame + i);
    TouchUp(fingerId, to, frame + frames + 1);
}

void ScriptedInput::Apply(long long frame, InputState& state) {
    std::vector<Action> due;
    for (auto it = _actions.begin(); it != _actions.end();) {
        if (it->frame <= frame) {
            // Due actions leave the queue before any of them runs, so one that calls At cannot
            // disturb this loop; what it adds waits for the next Apply.
            due.push_back(std::move(*it));
            it = _actions.erase(it);
        } else {
            ++it;
        }
    }
    // An overdue action for frame 3 runs before one for frame 5 even if it was added later.
    std::stable_sort(due.begin(), due.end(), [](const Action& a, const Action& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    for (auto& a : due) a.apply(state);
}

}  // namespace engine
