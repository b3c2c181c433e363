#pragma once
// Input played from a script: presses, holds, moves and releases at given frames. Tests and
// the headless runner use it; it feeds the same InputState the SDL2 backend fills.
//
// Frame numbers count as Time::frameCount() does: the first Step of an engine is frame 1.
// An action takes effect in the input step of its frame; actions for frames already past
// are applied at the next input step, in the order they were added.
#include <functional>
#include <string>
#include <vector>

#include "engine/input/InputState.h"

namespace engine {

class ScriptedInput {
public:
    void PressKey(KeyCode key, long long frame);
    void ReleaseKey(KeyCode key, long long frame);
    // Down at `frame`, up at `frame + frames` (held for `frames` frames, at least one).
    void HoldKey(KeyCode key, long long frame, int frames);
    // Text (UTF-8) typed in `frame`, as the platform's text input would report it.
    void TypeText(std::string utf8, long long frame);

    void MoveMouse(Vector2 position, long long frame);
    void PressMouseButton(int button, long long frame);
    void ReleaseMouseButton(int button, long long frame);
    void Scroll(Vector2 delta, long long frame);
    void SetMousePresent(bool present, long long frame);

    void TouchDown(int fingerId, Vector2 position, long long frame);
    void TouchMove(int fingerId, Vector2 position, long long frame);
    void TouchUp(int fingerId, Vector2 position, long long frame);
    // Down at `from` in `frame`, moving in equal steps to `to` over `frames` frames, up there
    // in the frame after the last move.
    void Drag(int fingerId, Vector2 from, Vector2 to, long long frame, int frames);

    // Any other change to the state, at a frame.
    void At(long long frame, std::function<void(InputState&)> action);

    void Clear() { _actions.clear(); }
    bool finished() const { return _actions.empty(); }
    std::size_t pendingCount() const { return _actions.size(); }

    // Applies every action due by `frame` (called by InputSystem in the input step).
    void Apply(long long frame, InputState& state);

private:
    struct Action {
        long long frame;
        std::uint64_t order;
        std::function<void(InputState&)> apply;
    };
    std::vector<Action> _actions;
    std::uint64_t _nextOrder = 0;
};

}  // namespace engine
