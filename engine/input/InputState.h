#pragma once
// The input of one frame, as every source fills it: key and button transitions, typed text,
// the mouse, the scroll wheel and touches. Sources (the SDL2 backend, a script) call the feed
// methods during the input step; the readers below are what Input's statics return.
//
// Screen positions are pixels with the origin at the bottom-left corner, y up, like the
// camera's screen points.
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 rawPosition;     // where the touch began
    Vector2 deltaPosition;   // movement since the previous frame
    float deltaTime = 0.0f;  // seconds since the touch last began or moved
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

class InputState {
public:
    InputState();

    // --- feed (during the input step) ---
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void SetMousePosition(Vector2 position);
    void PressMouseButton(int button);
    void ReleaseMouseButton(int button);
    void AddScroll(Vector2 delta);
    void SetMousePresent(bool present) { _mousePresent = present; }
    // Typed text in UTF-8, as the platform composed it (layout, dead keys, IME).
    void AddInputString(std::string_view utf8) { _inputString += utf8; }
    // Real touches (touch screens, scripts). A finger that ends in the frame it began is
    // reported as began in that frame and as ended in the next one.
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId, Vector2 position);
    void TouchCancel(int fingerId);
    // Clears everything held (focus lost): held keys and buttons report up in this frame.
    void ReleaseAll();

    // --- frame (called by InputSystem) ---
    void BeginFrame();
    void EndFrame(float unscaledDeltaTime, double unscaledTime);

    // --- read ---
    bool GetKey(KeyCode key) const { return valid(key) && _held[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return valid(key) && _down[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return valid(key) && _up[Index(key)]; }
    bool anyKey() const { return _held.any(); }
    bool anyKeyDown() const { return _down.any(); }

    Vector3 mousePosition() const { return Vector3(_mouse.x, _mouse.y, 0.0f); }
    Vector2 mouseDelta() const { return _mouseDelta; }
    Vector2 mouseScrollDelta() const { return _scroll; }
    bool mousePresent() const { return _mousePresent; }
    // The text typed this frame; empty once the next frame's input step begins.
    const std::string& inputString() const { return _inputString; }

    // Smoothed axis values by keyboard axis (-1..1), and the raw -1/0/1.
    float horizontal() const { return _horizontal.value; }
    float vertical() const { return _vertical.value; }
    float horizontalRaw() const { return RawAxis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow); }
    float verticalRaw() const { return RawAxis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow); }

    // Real touches when any are active; otherwise the mouse stands in for finger 0 while its
    // left button is down (and in the frame it comes up).
    int touchCount() const { return static_cast<int>(_touches.size()); }
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return _touches; }
    // Whether touches() are real fingers; false when there are none or the mouse stands in.
    bool hasRealTouches() const { return _realTouches; }

private:
    struct Track {
        int fingerId = 0;
        Vector2 position;
        Vector2 start;
        Vector2 frameStart;  // position at the start of the frame
        double lastChange = 0.0;
        float deltaTime = 0.0f;
        bool began = false;  // began this frame
        bool ended = false;  // ended this frame
        bool endPending = false;
        bool canceled = false;
        bool reported = false;  // reported in at least one frame
    };
    struct SmoothedAxis {
        float value = 0.0f;
        void Step(float raw, float deltaTime);
    };

    static bool valid(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    float RawAxis(KeyCode posA, KeyCode posB, KeyCode negA, KeyCode negB) const;
    Track* FindTrack(std::vector<Track>& tracks, int fingerId);
    static void StepTracks(std::vector<Track>& tracks);
    static void Report(std::vector<Track>& tracks, std::vector<Touch>& out, double now);

    std::bitset<kKeyCodeCount> _held, _down, _up;
    Vector2 _mouse;
    Vector2 _mouseAtFrameStart;
    Vector2 _mouseDelta;
    Vector2 _scroll;
    bool _mousePresent = true;
    bool _mouseKnown = false;
    std::string _inputString;
    SmoothedAxis _horizontal, _vertical;
    std::vector<Track> _fingers;     // real touches
    std::vector<Track> _mouseTouch;  // at most one: the mouse standing in for a finger
    std::vector<Touch> _touches;
    bool _realTouches = false;
};

}  // namespace engine
