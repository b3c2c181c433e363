#pragma once
// Input of the current engine's frame, as scripts read it. Everything reads the InputSystem
// of Engine::Current(); without one, nothing is pressed and the mouse sits at the origin.
//
// Named keys use KeyCodeFromName ("q", "left shift", "up"); named buttons and axes:
//   buttons "Fire1" (left ctrl, mouse 0), "Fire2" (left alt, mouse 1), "Fire3" (left shift,
//           mouse 2), "Jump" (space), "Submit" (return), "Cancel" (escape);
//   axes    "Horizontal" (a/d, left/right), "Vertical" (s/w, down/up), smoothed over about a
//           third of a second; "Mouse X" / "Mouse Y" (0.1 per pixel moved this frame);
//           "Mouse ScrollWheel" (0.1 per wheel notch this frame).
// Unknown names throw std::invalid_argument: they are typos in code, not outside input.
#include <string>
#include <string_view>

#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();
    // UTF-8 text typed this frame.
    static std::string inputString();

    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);

    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool mousePresent();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static int touchCount();
    // Throws std::out_of_range outside 0..touchCount()-1.
    static Touch GetTouch(int index);
};

}  // namespace engine
